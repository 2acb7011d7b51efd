// Opens the parse log or the build log in the user's text editor.
#pragma once

#include <string>

namespace zk {

inline constexpr int kParseLogMode = 8;
inline constexpr int kBuildLogMode = 11;

// Mode 8 starts the editor on "parse.log", mode 11 on "build.log"; the name
// goes to the editor without a folder, so it is found in the current folder
// (or created there by the editor). Returns empty when the editor started,
// else what went wrong; any other mode does nothing.
std::string CTLD33500(int mode);

}  // namespace zk
