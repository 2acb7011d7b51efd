// Helpers shared by the map generation tests.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "mapgen/mapgen.h"

namespace zk::test {

// The lines of a generated text, cut at CR LF (the text after the last CR LF,
// normally empty, is not a line).
inline std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

inline bool has_line(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Index of the first line that equals `line`, or -1.
inline int line_index(const std::vector<std::string>& lines, std::string_view line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

// Field lines whose name starts with `prefix`.
inline std::vector<std::string> fields_named(const std::vector<std::string>& lines,
                                             std::string_view prefix) {
    std::vector<std::string> found;
    const std::string key = "FIELD=" + std::string(prefix);
    for (const std::string& line : lines)
        if (line.compare(0, key.size(), key) == 0) found.push_back(line);
    return found;
}

inline MapOptions options_for(int transaction, int version) {
    return automatic_map_options(transaction, version);
}

inline std::vector<std::string> body_lines(const MapOptions& o) {
    return crlf_lines(build_map_body(o));
}

}  // namespace zk::test
