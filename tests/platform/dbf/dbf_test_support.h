// Shared helpers of the DBF engine tests: a temporary folder per test, file
// bytes, and the independent readers (Perl XBase, Python dbfread) run as
// child processes so their view of our files can be compared with ours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/dbf.h"

namespace zk::dbf::test {

// A fresh folder under $TMPDIR (mkdtemp), removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
std::string hex(const std::string& bytes);
std::string unhex(const std::string& hex);
std::string rtrim(std::string s);

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> run(const std::string& command);

bool have_perl_xbase();
bool have_dbfread();

struct Entry {
    std::string key;  // trailing blanks removed
    std::uint32_t record = 0;
    bool operator==(const Entry&) const = default;
};

// Every entry of an index (a CDX tag) in the order the Perl reader walks it.
std::optional<std::vector<Entry>> perl_index_entries(const std::string& index_path, IndexKind kind,
                                                     const std::string& tag = "");
// For each key, the record of the first entry Perl finds equal to it, or 0.
std::optional<std::vector<std::uint32_t>> perl_find(const std::string& index_path, IndexKind kind,
                                                    const std::vector<std::string>& keys,
                                                    const std::string& tag = "");
// Tag names Perl lists for a CDX file.
std::optional<std::vector<std::string>> perl_cdx_tags(const std::string& index_path);

// Rows as the independent readers see them: the deleted flag ("*" or " ")
// and then every field as text with trailing blanks removed (memo texts for
// memo fields; numbers as the reader prints them).
using Rows = std::vector<std::vector<std::string>>;
std::optional<Rows> perl_rows(const std::string& table_path);
std::optional<Rows> dbfread_rows(const std::string& table_path);

// Our own view of the table, in the same shape (numbers trimmed).
Rows our_rows(Table& table);

}  // namespace zk::dbf::test
