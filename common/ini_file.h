// Initialization-format files (sections of KEY=VALUE lines), read and written
// the way profile files are: section and key names are matched without regard
// to letter case, values are stored trimmed, and a write leaves every other
// line of the file as it was. Files are written with CR LF line ends; lines
// ending in LF alone read the same.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

// The value of `key` in `section` of `path`, trimmed; empty when the file,
// section or key is missing.
std::string ini_read(const std::string& path, std::string_view section, std::string_view key);

// The keys and values of `section` in file order (values trimmed); empty when
// the file or section is missing. Readers that need several keys read once.
std::vector<std::pair<std::string, std::string>> ini_read_section(const std::string& path,
                                                                  std::string_view section);

// Sets `key` in `section` to `value` (trimmed), adding the section and key
// when missing; the file is created on the first write. False when the file
// cannot be written.
bool ini_write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value);

// Sets several keys of `section` in one rewrite of the file, as ini_write does
// for each.
bool ini_write(const std::string& path, std::string_view section,
               const std::vector<std::pair<std::string, std::string>>& entries);

// Removes `section` with all its keys. False when the file cannot be written;
// a missing file or section is no failure.
bool ini_delete_section(const std::string& path, std::string_view section);

}  // namespace zk
