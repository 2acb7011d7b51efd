#include "utilities/odbc_viewer.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "platform/ui.h"

namespace zk {

namespace {

// The one-letter type the column listing shows for an SQL type.
char type_letter(int sql_type) {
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

}  // namespace

std::string odbc_viewer_connection_string(const OdbcLoad& load) {
    int form = 0;
    bool chosen = false;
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
    auto count = connection_.query("SELECT COUNT(*) FROM " + table);
    if (!count.ok() || count->rows.empty() || count->rows[0].empty() || !count->rows[0][0]) {
        close();
        return false;
    }
    count_ = std::max<std::int64_t>(0, to_number(*count->rows[0][0]));
    select_ = "SELECT * FROM " + table;
    auto rows = connection_.prepare(select_);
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
    columns_ = declared.ok() && declared->size() == columns->size() ? std::move(*declared)
                                                                    : std::move(*columns);
    loaded_ = true;
    return true;
}

void OdbcViewerTable::close() {
    rows_ = odbc::Statement();
    connection_ = odbc::Connection();
    columns_.clear();
    row_.clear();
    count_ = fetched_ = 0;
    loaded_ = false;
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
    return kind == 1 ? static_cast<std::int64_t>(columns_.size()) : kind == 2 ? count_ : 0;
}

bool OdbcViewerTable::fetch_row(std::int64_t record) {
    if (record < fetched_) {
        if (!rows_.execute().ok) return false;
        fetched_ = 0;
        row_.clear();
    }
    while (fetched_ < record) {
        auto next = rows_.fetch();
        if (!next.ok() || !*next) return false;
        row_ = std::move(**next);
        ++fetched_;
    }
    return true;
}

std::vector<std::string> OdbcViewerTable::CTL50300F(std::int64_t record) {
    if (!loaded_) return {"Table Not Loaded"};
    if (record <= 0) return {"No Records In Table"};
    if (!fetch_row(record)) return {};
    std::vector<std::string> lines;
    for (const odbc::Value& value : row_) lines.push_back(value.value_or(""));
    return lines;
}

std::string CTLD50300B(bool loaded, std::int64_t position, std::int64_t total, int kind) {
    if (!loaded) return "";
    if (kind == 1) return "Field " + std::to_string(position) + " of " + std::to_string(total);
    if (position == 0) return std::to_string(total) + " Total Records";
    return "Record " + std::to_string(position) + " of " + std::to_string(total);
}

std::int64_t CTLD50300C(bool loaded, std::int64_t record, std::int64_t count, int direction) {
    if (!loaded) return record;
    if (direction == 1) return std::min(record + 1, count);
    return count == 0 ? 0 : std::max<std::int64_t>(record - 1, 1);
}

}  // namespace zk
