// Writing records into the tables of a schema (DBF tables through the DBF
// engine, SQL tables through ODBC) and building those tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parser/map.h"
#include "parser/output.h"
#include "parser/schema.h"

namespace zk {

// A table's options, read from its OPTIONS= text; every table starts from the
// defaults. When several index or connection keywords are given, the later
// one in the list below wins.
struct TableOptions {
    bool lookup = false;  // LOOKUP (wins over ADD)
    int index = 0;        // INDEX0 (selection) or INDEX1 (read and index the table)
    bool ntx = false;     // INDEXNTX
    bool cdx = false;     // INDEXCDX
    int connection = 0;   // CONN0, CONN1, CONN2

    static TableOptions read(const std::string& options);
};

// A table name becomes part of a file path (the DBF file, a file database):
// it must be a plain name, with no separator and no "..", so that a table
// never lands outside its folder. False for any other name.
bool plain_table_name(std::string_view name);
// The log text that refuses a table whose name is not plain.
inline constexpr std::string_view kTableNameRefused =
    "the table name must be a plain name (no folder, no \"..\")";

// The path of a DBF table: server-or-drive + folder + separator + name + ext.
// A folder written "\name" is `name` under the current folder.
std::string dbf_table_path(const TableDef& table, const std::string& separator,
                           const std::string& extension = ".dbf");

// The DBF field names of a table's columns, in column order: each name cut to
// the ten characters a DBF field name holds; a name that, letter case
// ignored, another column took already gets a number in place of its last
// characters (BILLINGPRO, then BILLINGPR1, BILLINGPR2 ...). Empty names stay.
std::vector<std::string> dbf_column_names(const std::vector<std::string>& columns);

// The ODBC connection string of a table in its connection form.
std::string table_connection_string(const TableDef& table, int form, const std::string& separator);

// The table writer, kept for one parse of one source: each table's DBF file
// or SQL connection is opened once and kept; SQL rows of the source go in
// through one prepared statement inside one transaction, committed by finish().
// A table that another load is writing (a DBF file it holds, an SQLite
// database it is writing) is waited for up to `wait_seconds`; after that the
// table takes none of the file's rows.
class TableWriter {
  public:
    TableWriter(std::vector<TableDef> tables, std::string separator, int wait_seconds = 300);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Writes the record held in `map` into every table: the whole record when
    // `line` is 0, otherwise the row of service line `line` of `lines`.
    // Appends the log text to `log`; failures are also added to `problems`.
    void CTL48500A(Map& map, int line, int lines, std::vector<std::string>& problems,
                   TextSpool& log);

    // Commits and closes everything; appends the log text of any failure.
    void finish(std::vector<std::string>& problems, TextSpool& log);

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// The record output of "X12,ODBC": the table writer, once per record or once
// per service line with "SL" or "ML".
std::unique_ptr<RecordOutput> start_table_output(const ParseRequest& request,
                                                 const EngineSettings& settings,
                                                 const std::vector<TableDef>& tables);

// The width of `column` for a table of `transaction_types` (comma-separated):
// the last field line of that name in the first listed type's map that has
// one, else 10. `maps` holds the schema's transaction lines.
int CTL48501D(const std::string& column, const std::string& transaction_types,
              const std::vector<std::pair<std::string, std::string>>& maps);

// Builds every table of the schema and writes "build.log" into
// `log_folder`; returns the summary text. Every table that could not be
// made, and a log that could not be written, adds a line with its reason to
// `problems` when given.
std::string CTL48501(const std::string& schema_path, const std::string& separator,
                     const std::string& log_folder = ".",
                     std::vector<std::string>* problems = nullptr);

}  // namespace zk
