// The ODBC viewer's table without its window: connecting in one of three
// forms chosen by the option keywords, the column listing, the row count
// (counted by the database, not loaded) and the rows read one at a time, and
// the status texts and row stepping of the viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/odbc.h"

namespace zk {

// The seven values of one load, as the viewer's fields hold them.
struct OdbcLoad {
    std::string driver, server, dsn, table, user, password, options;

    // Every value trimmed of blanks.
    OdbcLoad trimmed() const;
};

// Remembered loads: entry n is key n of the six ODBC sections of the recent
// list file; its password is kept in the user's protected store under
// odbc_password_name(), never in the list file.
std::string odbc_password_name(std::string_view product_id, int entry);

// Remembers a load: its trimmed table goes into "ODBC-Table" by the add
// operation; when added at key n, the other trimmed values go under key n of
// their sections and the password into the store. A table already listed
// writes nothing. Returns why the password could not be kept (never the
// password itself), empty otherwise.
std::string remember_odbc_load(std::string_view product_id, const OdbcLoad& load);

// The values of entry n, trimmed (missing ones empty); the password from the
// store, else from a clear "ODBC-Password" key n of an older file.
OdbcLoad recent_odbc_load(std::string_view product_id, int entry);

// What the viewer opens with: its fields and whether it loads the table at
// once. A table with a DSN is taken as given; a table alone takes the values
// of the first recent entry of that table (blank fields when none).
struct OdbcViewerStart {
    OdbcLoad fields;
    bool load = false;
};
OdbcViewerStart odbc_viewer_start(std::string_view product_id, const OdbcLoad& given);

// CTLD50300D, "Clear MRU": after a yes to "Are you sure?", the list file keeps
// only "Viewer-Files" and "Database-Files" (keys "1" to "25", built in the
// scratch file) and the stored passwords of the ODBC entries are removed.
// Returns whether the user said yes.
bool CTLD50300D(std::string_view product_id);

// The connection string of a load: the first of "CONN0", "CONN1", "CONN2"
// that an option (upper-cased, untrimmed) begins with picks the server, data
// source or file form; none picks the server form.
std::string odbc_viewer_connection_string(const OdbcLoad& load);

class OdbcViewerTable {
  public:
    // CTL50300C: connects and opens every column of every row of the table.
    // A failed connection shows "Unable connect to server" with the driver
    // manager's error number and text; a failed open shows nothing. Returns
    // whether the table is loaded.
    bool CTL50300C(const OdbcLoad& load);
    bool loaded() const { return loaded_; }
    // Drops the table and its connection.
    void close();

    // CTL50300D: one line per column ("Field=NAME1  Type=C Len=10.0"), or
    // "Table Not Loaded".
    std::vector<std::string> CTL50300D() const;
    // CTL50300E: 1 the column count, 2 the row count; 0 when not loaded.
    std::int64_t CTL50300E(int kind) const;
    // CTL50300F: the values of row `record` (from 1) in column order, a NULL
    // as empty; "No Records In Table" for record 0, "Table Not Loaded" when
    // not loaded.
    std::vector<std::string> CTL50300F(std::int64_t record);

  private:
    // Positions on row `record`: a server-side cursor fetches that row; an
    // open result reads on to it, again from the start when it lies behind.
    bool fetch_row(std::int64_t record);
    static std::string fetch_sql(std::int64_t record);
    static constexpr std::string_view kCursor = "zk_viewer_rows";

    odbc::Environment environment_;
    odbc::Connection connection_;
    odbc::Statement rows_;
    std::vector<odbc::ColumnInfo> columns_;
    std::string select_;
    std::int64_t count_ = 0;
    std::int64_t fetched_ = 0;  // the row `row_` holds; 0 before the first
    odbc::Row row_;
    bool loaded_ = false;
    bool cursor_ = false;  // rows come from a scroll cursor on the server
};

// CTLD50300B: kind 1 "Field " position " of " total; kind 2 total
// " Total Records" at position 0, else "Record " position " of " total.
// Empty when not loaded.
std::string CTLD50300B(bool loaded, std::int64_t position, std::int64_t total, int kind);
// CTLD50300C: the record number after a step (1 next, 0 previous): next
// stops at the count, previous at 1 (0 for an empty table); no move when
// not loaded.
std::int64_t CTLD50300C(bool loaded, std::int64_t record, std::int64_t count, int direction);

}  // namespace zk
