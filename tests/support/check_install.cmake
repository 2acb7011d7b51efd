# Installs the build into a scratch prefix and checks that a desktop program
# landed: the program, the claim form's artwork beside it, the sample
# collection, its menu entry, its icon and its manual page.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(path bin/zkx12p08 bin/A1585.ZKX share/applications/zkx12p08.desktop
        share/icons/hicolor/scalable/apps/zkx12p08.svg share/man/man1/zkx12p08.1
        share/zkx12p08/collection/manifest.xml share/zkx12p08/collection/qadbt8/source.x12)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/zkx12p08.desktop" entry)
foreach(line "Exec=zkx12p08" "Icon=zkx12p08" "Type=Application")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/zkx12p08" --version OUTPUT_VARIABLE version
                RESULT_VARIABLE ran)
if(NOT ran EQUAL 0 OR NOT version MATCHES "1.25C-31")
  message(FATAL_ERROR "the installed program does not run: ${version}")
endif()
find_program(MAN man)
if(MAN)
  execute_process(COMMAND "${MAN}" --warnings -l "${PREFIX}/share/man/man1/zkx12p08.1"
                  OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE shown)
  if(NOT shown EQUAL 0 OR NOT warnings STREQUAL "" OR NOT page MATCHES "EXIT STATUS")
    message(FATAL_ERROR "the manual page does not read cleanly: ${warnings}")
  endif()
endif()
