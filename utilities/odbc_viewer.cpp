/*
 * Reads one database table through ODBC a row at a time and keeps a list of earlier loads.
 * OdbcViewerTable::CTL50300C() must succeed before columns, counts or rows can be had; it
 * connects, counts the rows and opens either a server cursor or a plain result. fetch_row() then
 * moves within that and keeps the current row and its number together. A remembered load is split
 * between the recent list file and the password store, joined by its entry number, and clearing
 * the list deals with both.
 */
#include "utilities/odbc_viewer.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>

#include "common/ini_file.h"
#include "common/recent_files.h"
#include "common/text.h"
#include "platform/secrets.h"
#include "platform/ui.h"

namespace zk {

namespace {

// The one-letter type the column listing shows for an SQL type.
char type_letter(int sql_type) {
    // Types not listed fall to 'C', so a time column shows as text. SQL_DATETIME has the same
    // number as the older SQL_DATE, so columns reported with that code give 'D' as well.
    switch (sql_type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
        case SQL_BIGINT:
        case SQL_TINYINT:
            return 'N';
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME:
            return 'D';
        case SQL_BIT:
            return 'L';
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            return 'M';
        default:
            return 'C';
    }
}

// Entry numbers of remembered loads: the keys the add operation visits.
constexpr int kRecentEntries = 21;

}  // namespace

OdbcLoad OdbcLoad::trimmed() const {
    auto t = [](const std::string& value) { return std::string(trim(value)); };
    return {t(driver), t(server), t(dsn), t(table), t(user), t(password), t(options)};
}

std::string odbc_password_name(std::string_view product_id, int entry) {
    return std::string(product_id) + ".ODBC." + std::to_string(entry);
}

std::string remember_odbc_load(std::string_view product_id, const OdbcLoad& load) {
    const OdbcLoad values = load.trimmed();
    const int entry = CTLD48500E(product_id, values.table, kOdbcTable);
    // Entry 0 means the table was not added, so neither the values nor the password of an existing
    // entry are touched.
    if (entry == 0) return "";
    const std::string key = std::to_string(entry);
    const std::string path = recent_list_path(product_id);
    // Writes of the list file are not checked, as for every recent list.
    ini_write(path, kOdbcDsn, key, values.dsn);
    ini_write(path, kOdbcUser, key, values.user);
    ini_write(path, kOdbcServer, key, values.server);
    ini_write(path, kOdbcOptions, key, values.options);
    ini_write(path, kOdbcDriver, key, values.driver);
    // A clear password an older file left for this entry belongs to the load
    // that held the entry before.
    if (!ini_read(path, kOdbcPassword, key).empty()) ini_write(path, kOdbcPassword, key, "");
    // recent_odbc_load() falls back on that clear key when the store has no password. Blanking it
    // first means that a failed store cannot bring back the password of the earlier load.
    std::string error;
    if (!secrets::store(odbc_password_name(product_id, entry), values.password, &error))
        return "The password of " + values.table + " could not be kept: " + error;
    return "";
}

OdbcLoad recent_odbc_load(std::string_view product_id, int entry) {
    auto value = [&](std::string_view section) { return CTLD48500I(product_id, section, entry); };
    OdbcLoad load{value(kOdbcDriver), value(kOdbcServer), value(kOdbcDsn),
                  value(kOdbcTable),  value(kOdbcUser),   "",
                  value(kOdbcOptions)};
    secrets::Stored stored = secrets::fetch(odbc_password_name(product_id, entry));
    // A password found in the store wins even when it is empty; the list file is asked only when
    // the store has no item of that name.
    load.password = stored.found ? std::string(trim(stored.value)) : value(kOdbcPassword);
    return load;
}

OdbcViewerStart odbc_viewer_start(std::string_view product_id, const OdbcLoad& given) {
    OdbcViewerStart start;
    const std::string table(trim(given.table));
    if (table.empty()) return start;
    if (!trim(given.dsn).empty()) return {given, true};
    const std::vector<std::string> tables = CTLD48500H(product_id, kOdbcTable);
    // Index i is entry i + 1, so the list must keep its gaps. The first match wins: a table found
    // at index 2 loads the values and password of entry 3.
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i] == table)
            return {recent_odbc_load(product_id, static_cast<int>(i) + 1), true};
    return start;
}

bool CTLD50300D(std::string_view product_id) {
    if (!platform::ui().ask_yes_no("Are you sure?", "Clear MRU", false)) return false;
    // Writes of the list file are not checked, as for every recent list.
    keep_recent_sections(product_id, {kViewerFiles, kDatabaseFiles});
    // The names are built for every possible entry number, used or not, because the list sections
    // that told which were in use have just been dropped.
    std::vector<std::string> names;
    for (int entry = 1; entry <= kRecentEntries; ++entry)
        names.push_back(odbc_password_name(product_id, entry));
    std::string error;
    if (!secrets::forget(names, &error))
        platform::ui().message("The stored passwords could not be removed: " + error, "Clear MRU");
    return true;
}

std::string odbc_viewer_connection_string(const OdbcLoad& load) {
    int form = 0;
    bool chosen = false;
    // The keyword order decides, not the order of the options: "CONN2,CONN1" gives form 1. The
    // break comes before the increment, so form is the index of the keyword found; with "CONN2"
    // alone it has gone from 0 to 2. When none matches, form ends at 3 and chosen stays false,
    // which the test below sends to the server form.
    for (const char* keyword : {"CONN0", "CONN1", "CONN2"}) {
        for (std::string_view option : split(load.options, ','))
            if (to_upper(option).starts_with(keyword)) chosen = true;
        if (chosen) break;
        ++form;
    }
    if (!chosen || form == 0)
        return odbc::server_connection_string(load.driver, load.server, load.dsn, load.user,
                                              load.password);
    if (form == 1)
        return odbc::data_source_connection_string(load.driver, load.dsn, load.user, load.password);
    return odbc::file_connection_string(load.driver, load.server);
}

bool OdbcViewerTable::CTL50300C(const OdbcLoad& load) {
    // Closing first means that a failure at any later step leaves the object not loaded, with
    // nothing of the previous table in it.
    close();
    auto connection = environment_.connect(odbc_viewer_connection_string(load));
    if (!connection.ok()) {
        platform::ui().message("Unable connect to server\n" +
                                   std::to_string(connection.status().native_error) + "\n" +
                                   connection.status().message,
                               "SQL ODBC Viewer");
        return false;
    }
    connection_ = std::move(*connection);
    // A plain name goes as typed, so that the database folds its case as it
    // did when the table was made; any other is quoted.
    const bool plain = !load.table.empty() &&
                       std::all_of(load.table.begin(), load.table.end(),
                                   [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    const std::string table = plain ? load.table : connection_.quote(load.table);
    // The count is taken once, here, and stays fixed until the next load. It is also the first use
    // of the table, so a missing or unreadable one ends the load at this point.
    auto count = connection_.query("SELECT COUNT(*) FROM " + table);
    if (!count.ok() || count->rows.empty() || count->rows[0].empty() || !count->rows[0][0]) {
        close();
        return false;
    }
    count_ = std::max<std::int64_t>(0, to_number(*count->rows[0][0]));
    select_ = "SELECT * FROM " + table;
    // PostgreSQL's driver reads the whole result of a query into memory unless
    // told otherwise when connecting; a scroll cursor on the server gives one
    // row at a time instead, in either direction.
    cursor_ = connection_.dbms_name() == "PostgreSQL";
    // Autocommit has to go off before the DECLARE: a PostgreSQL cursor declared without WITH HOLD
    // lasts only as long as its transaction, and with autocommit on that would end with the
    // statement itself.
    if (cursor_ &&
        (!connection_.set_autocommit(false).ok ||
         !connection_.execute("DECLARE " + std::string(kCursor) + " SCROLL CURSOR FOR " + select_)
              .ok())) {
        close();
        return false;
    }
    // With a cursor, the first statement is a FETCH that only positions
    // before the first row and describes the columns.
    auto rows = connection_.prepare(cursor_ ? fetch_sql(0) : select_);
    if (!rows.ok() || !rows->execute().ok) {
        close();
        return false;
    }
    rows_ = std::move(*rows);
    auto columns = rows_.result_columns();
    if (!columns.ok()) {
        close();
        return false;
    }
    // The catalog knows a column's declared decimals, which a result set
    // does not always carry; the result's columns serve when it says nothing.
    auto declared = connection_.columns(load.table);
    // The catalog's list is taken only when it has as many columns as the result, since the
    // columns are matched with the row values by position.
    columns_ = declared.ok() && declared->size() == columns->size() ? std::move(*declared)
                                                                    : std::move(*columns);
    loaded_ = true;
    return true;
}

void OdbcViewerTable::close() {
    // The statement is dropped before the connection it was prepared on. The environment stays,
    // ready for the next connect.
    rows_ = odbc::Statement();
    connection_ = odbc::Connection();
    columns_.clear();
    row_.clear();
    count_ = fetched_ = 0;
    loaded_ = cursor_ = false;
}

std::vector<std::string> OdbcViewerTable::CTL50300D() const {
    if (!loaded_) return {"Table Not Loaded"};
    std::vector<std::string> lines;
    for (const odbc::ColumnInfo& c : columns_)
        lines.push_back("Field=" + c.name + "  Type=" + std::string(1, type_letter(c.sql_type)) +
                        " Len=" + std::to_string(c.length) + "." + std::to_string(c.decimals));
    return lines;
}

std::int64_t OdbcViewerTable::CTL50300E(int kind) const {
    if (!loaded_) return 0;
    // Any other kind gives 0, the same as when no table is loaded.
    return kind == 1 ? static_cast<std::int64_t>(columns_.size()) : kind == 2 ? count_ : 0;
}

std::string OdbcViewerTable::fetch_sql(std::int64_t record) {
    // Row 3 gives "FETCH ABSOLUTE 3 FROM zk_viewer_rows"; 0 places the cursor before the first row
    // and returns no row.
    return "FETCH ABSOLUTE " + std::to_string(record) + " FROM " + std::string(kCursor);
}

bool OdbcViewerTable::fetch_row(std::int64_t record) {
    // The row already held is served without going to the database. Row 0 is excluded because
    // fetched_ is also 0 when row_ holds nothing.
    if (record == fetched_ && record > 0) return true;
    if (cursor_) {
        auto fetch = connection_.prepare(fetch_sql(record));
        if (!fetch.ok() || !fetch->execute().ok) return false;
        auto next = fetch->fetch();
        if (!next.ok() || !*next) return false;
        row_ = std::move(**next);
        fetched_ = record;
        return true;
    }
    // A plain result only reads forward, so a step back runs the query again. From row 5 to row 4,
    // fetched_ drops to 0 and four rows are read; stepping back therefore costs more the further
    // down the table it happens.
    if (record < fetched_) {
        if (!rows_.execute().ok) return false;
        fetched_ = 0;
        row_.clear();
    }
    while (fetched_ < record) {
        auto next = rows_.fetch();
        if (!next.ok() || !*next) return false;
        row_ = std::move(**next);
        // Counted after each successful read, so that if the result ends early fetched_ still
        // names the row that row_ holds.
        ++fetched_;
    }
    return true;
}

std::vector<std::string> OdbcViewerTable::CTL50300F(std::int64_t record) {
    if (!loaded_) return {"Table Not Loaded"};
    if (record <= 0) return {"No Records In Table"};
    // A row that cannot be fetched gives no lines at all, unlike the one-line texts above.
    if (!fetch_row(record)) return {};
    std::vector<std::string> lines;
    for (const odbc::Value& value : row_) lines.push_back(value.value_or(""));
    return lines;
}

std::string CTLD50300B(bool loaded, std::int64_t position, std::int64_t total, int kind) {
    if (!loaded) return "";
    if (kind == 1) return "Field " + std::to_string(position) + " of " + std::to_string(total);
    // Position 0 is the state just after a load, before any step: a table of 120 rows shows "120
    // Total Records".
    if (position == 0) return std::to_string(total) + " Total Records";
    return "Record " + std::to_string(position) + " of " + std::to_string(total);
}

std::int64_t CTLD50300C(bool loaded, std::int64_t record, std::int64_t count, int direction) {
    if (!loaded) return record;
    // With a count of 3, next from 3 stays at 3 and previous from 1 stays at 1. Previous from 0,
    // straight after a load, goes to 1. In an empty table both directions give 0.
    if (direction == 1) return std::min(record + 1, count);
    return count == 0 ? 0 : std::max<std::int64_t>(record - 1, 1);
}

}  // namespace zk
