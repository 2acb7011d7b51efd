/*
 * Cuts a text into lines in one pass, and finds a file in a folder whatever the letter case of its
 * name. The two functions are independent and keep no state.
 */
#include "common/line_loader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/text.h"

namespace zk {

namespace {

bool is_line_end(char c) {
    return c == '\r' || c == '\n' || c == kEndOfFileByte;
}

bool is_control(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

}  // namespace

std::vector<std::string> load_lines(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (is_line_end(c)) {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is cleared before the next line
            // is gathered.
            line.clear();
            // Skips the second byte of a mixed pair: "a\r\n\r\nb" gives "a", "" and "b".
            if (i + 1 < text.size() && is_line_end(text[i + 1]) && text[i + 1] != c) ++i;
            continue;
        }
        // The line-end bytes are control bytes too, so they have to be handled before this test.
        // Dropped bytes do not count towards the width.
        if (is_control(c) || line.size() >= width) continue;
        line.push_back(c);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string find_file_any_case(const std::string& folder, std::string_view name) {
    namespace fs = std::filesystem;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code ec;
    if (fs::is_regular_file(dir / name, ec)) return (dir / name).string();

    std::vector<std::string> matches;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Has its own error code, so that one entry of unreadable type does not end the scan,
        // which stops on ec.
        std::error_code type_ec;
        if (iequals(entry, name) && it->is_regular_file(type_ec)) matches.push_back(entry);
    }
    if (matches.empty()) return {};
    // Directory order is unspecified; taking the smallest name makes the choice repeatable. By
    // byte order "ZK.INI" comes before "Zk.ini".
    return (dir / *std::min_element(matches.begin(), matches.end())).string();
}

}  // namespace zk
