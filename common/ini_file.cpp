/*
 * Loads a whole file as a vector of lines, finds the index range of one section, and either
 * collects its entries or edits the vector and writes everything back. Nothing is kept between
 * calls, so each public function works from the file's content at that moment. Reads and writes
 * share find_section and key_name, which is why they agree on the line that holds a key.
 */
#include "common/ini_file.h"

#include <optional>
#include <vector>

#include "common/files.h"
#include "common/text.h"

namespace zk {

namespace {

// The lines of a file, without their line ends; a missing file has none.
std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    if (!file_exists(path)) return lines;
    FileError unreadable;  // an unreadable file reads as an empty one
    std::string text = read_whole_file(path, unreadable);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // Steps past the line feed. Without one, end is text.size(), so start moves beyond it and
        // the loop stops. "a\nb\n" therefore gives two lines, with no empty third one.
        start = end + 1;
    }
    return lines;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // The last line gets its line end too, and a file that had LF ends is converted throughout
        // by its first rewrite.
        text += "\r\n";
    }
    FileError error;
    return write_text_file(text, path, kCreate, error);
}

// The section name of a "[name]" line.
std::optional<std::string_view> section_name(std::string_view line) {
    line = trim(line);
    // The size test guards front() and back() against an empty view and keeps size() - 2 from
    // wrapping. "[]" passes as a section with an empty name, and " [ Main ] " gives "Main".
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return trim(line.substr(1, line.size() - 2));
}

// The key of a "key=value" line.
std::optional<std::string_view> key_name(std::string_view line) {
    size_t eq = line.find('=');
    // Blank lines and other lines without '=' have no key, so callers pass over them and a rewrite
    // keeps them. The first '=' divides the line: "a=b=c" has the key "a".
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

// Where a section's lines lie: its header line and one past its last line.
struct SectionSpan {
    size_t header = 0;
    size_t end = 0;
};

// The first section of that name counts; a later one of the same name is neither read nor changed.
// For the lines "[A]", "x=1", "[B]" and the name "a" the span is header 0, end 2. The last section
// ends at lines.size().
std::optional<SectionSpan> find_section(const std::vector<std::string>& lines,
                                        std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = section_name(lines[i]);
        if (!name || !iequals(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !section_name(lines[end])) ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ini_read_section(const std::string& path,
                                                                  std::string_view section) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> lines = read_lines(path);
    auto span = find_section(lines, section);
    if (!span) return entries;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        auto name = key_name(lines[i]);
        if (!name) continue;
        // key_name has found an '=' in this line, so find cannot fail here. A key that occurs
        // twice gives two entries.
        entries.emplace_back(
            std::string(*name),
            std::string(trim(std::string_view(lines[i]).substr(lines[i].find('=') + 1))));
    }
    return entries;
}

std::string ini_read(const std::string& path, std::string_view section, std::string_view key) {
    // Of repeated keys the first one wins, which is also the line set_entry replaces.
    for (auto& [name, value] : ini_read_section(path, section))
        if (iequals(name, key)) return value;
    return {};
}

namespace {

// Sets one key in `lines`, adding the section or the key when missing.
void set_entry(std::vector<std::string>& lines, std::string_view section, std::string_view key,
               std::string_view value) {
    // This text replaces the whole line of an existing key, so the key takes the caller's spelling
    // and blanks around '=' disappear.
    std::string entry = std::string(trim(key)) + "=" + std::string(trim(value));
    auto span = find_section(lines, section);
    if (!span) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
        return;
    }
    // Starting at the header puts the first key of an empty section directly below it. Otherwise
    // the new key follows the last key line, ahead of blank lines that part the sections: with
    // "[A]", "x=1", "", "[B]" it is inserted at index 2.
    size_t last_key_line = span->header;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        auto name = key_name(lines[i]);
        if (!name) continue;
        if (iequals(*name, key)) {
            lines[i] = entry;
            return;
        }
        last_key_line = i;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last_key_line + 1), entry);
}

}  // namespace

bool ini_write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value) {
    std::vector<std::string> lines = read_lines(path);
    set_entry(lines, section, key, value);
    return write_lines(path, lines);
}

bool ini_write(const std::string& path, std::string_view section,
               const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines = read_lines(path);
    // Each entry is applied to the lines the one before it left, so the last value of a repeated
    // key stays.
    for (const auto& [key, value] : entries) set_entry(lines, section, key, value);
    return write_lines(path, lines);
}

bool ini_delete_section(const std::string& path, std::string_view section) {
    std::vector<std::string> lines = read_lines(path);
    auto span = find_section(lines, section);
    // Leaves before the write, so a missing file is not created by a deletion.
    if (!span) return true;
    // The span runs up to the next header, so blank lines and remarks inside the section go with
    // it.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(span->header),
                lines.begin() + static_cast<std::ptrdiff_t>(span->end));
    return write_lines(path, lines);
}

}  // namespace zk
