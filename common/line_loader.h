// Text-file line loader and the case-blind file look-up used for the system's
// own settings files ("zk.ini" and its viewer sections).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// Byte 26, the end-of-file mark of old text files; it ends a line like CR and LF.
inline constexpr char kEndOfFileByte = 26;

// Reads `text` byte by byte into lines. A line ends at a carriage return, a
// line feed or byte 26; two such bytes in a row that differ (CR LF, LF CR,
// CR 26 ...) count as one line end, while the same byte twice ends two lines,
// so a blank line reads the same in CR LF, LF-only and CR-only files. Every
// other control byte (0-31, 127) is dropped. Text after the last line end is
// a line when it holds anything. Each line keeps at most `width` bytes (the
// width of the field it is loaded into); the rest of a longer line is skipped.
std::vector<std::string> load_lines(std::string_view text, std::size_t width = std::string::npos);

// The path of the regular file `name` in `folder`, matched without regard to
// letter case ("zk.ini", "ZK.INI", "Zk.Ini"). The exact spelling wins when
// present, otherwise the first case-blind match in name order. Empty when
// there is none or the folder cannot be read. An empty folder means ".".
std::string find_file_any_case(const std::string& folder, std::string_view name);

}  // namespace zk
