// The DBF viewer's table browser without its window: one open DBF table seen
// as a grid of one row per record (in record order) and one column per field,
// with the edits the browser's buttons make and the printed report's text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbf/dbf.h"

namespace zk {

// The alert when a record lock cannot be had.
inline constexpr const char* kDatabaseNotAvailable = "DataBase non available";

// The file the viewer opens for `argument`: the argument itself when it names
// an existing file, else the file chosen in "Select a DBF file" (filter
// "*.dbf") starting in the folder `argument` names. Empty when the chooser is
// cancelled or the chosen file does not exist.
std::string dbf_viewer_path(const std::string& argument);

class DbfBrowser {
  public:
    // Opens `path` exclusively for reading and writing with its memo file and,
    // when they lie beside it under the table's name, its NTX or CDX index, so
    // that packing keeps the index right. The engine's Status says why not.
    static dbf::Result<DbfBrowser> open(const std::string& path);

    const std::string& path() const { return table_.path(); }
    // The table's name as the report heads it: the file name without folder
    // and extension, in capitals.
    std::string alias() const;
    const std::vector<dbf::Field>& fields() const { return table_.fields(); }
    int row_count() const { return static_cast<int>(table_.record_count()); }

    // The text of a cell: character and memo fields without trailing blanks,
    // others without blanks either side. Empty for a row or column outside
    // the table or a record that cannot be read.
    std::string cell(int row, int column);

    // Appends a blank record; returns the engine's message, or empty.
    std::string append();
    // Writes `value` into a cell under the record's lock: kDatabaseNotAvailable
    // when the lock cannot be had, the engine's message when the value is
    // refused, empty when written.
    std::string set_cell(int row, int column, const std::string& value);
    // Deletes the row's record and packs the table, so that the record is
    // gone from the file. Returns the engine's message, or empty.
    std::string remove(int row);

    // Closes the table; later calls fail.
    std::string close();

  private:
    explicit DbfBrowser(dbf::Table table) : table_(std::move(table)) {}
    dbf::Table table_;
};

// The widest line of the printed report, in characters.
std::size_t dbf_report_width(const DbfBrowser& browser);

// The printed report in pages of at most `lines_per_page` lines (at least 5):
// each page starts with "Report: " and the alias, "Date: " date ", Time: "
// time, "Page: " with the number right-aligned in three characters, a blank
// line, the column heads and a rule, followed by one line per record with one
// column per field, each as wide as its field or its name.
std::vector<std::vector<std::string>> dbf_report_pages(DbfBrowser& browser, int lines_per_page,
                                                       const std::string& date,
                                                       const std::string& time);

}  // namespace zk
