// The table writer: records into DBF tables and SQL tables through ODBC.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <unordered_set>

#include "common/clock.h"
#include "common/files.h"
#include "common/large_blocks.h"
#include "common/text.h"
#include "parser/tables.h"
#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"

namespace zk {

TableOptions TableOptions::read(const std::string& options) {
    TableOptions o;
    // Later keywords of each group win, whatever their order in the text.
    o.lookup = has_option(options, "LOOKUP");
    if (has_option(options, "INDEX0")) o.index = 0;
    if (has_option(options, "INDEX1")) o.index = 1;
    o.ntx = has_option(options, "INDEXNTX");
    o.cdx = has_option(options, "INDEXCDX");
    if (has_option(options, "CONN0")) o.connection = 0;
    if (has_option(options, "CONN1")) o.connection = 1;
    if (has_option(options, "CONN2")) o.connection = 2;
    return o;
}

namespace {

// Joins the leading path (server or drive) and a folder the way the schema
// means them: "C:" + "\data" on the original platform, "/srv" + "data" here.
std::string join_location(const std::string& server, const std::string& folder,
                          const std::string& separator) {
    std::string f = folder;
    for (char& c : f)
        if (c == '\\') c = '/';
    std::string s = server;
    for (char& c : s)
        if (c == '\\') c = '/';
    // A folder written "\name" (no drive) is name under the current folder.
    if (s.empty() && folder.starts_with("\\")) f.erase(0, 1);
    if (!s.empty() && !f.empty() && !s.ends_with(separator) && !f.starts_with(separator))
        s += separator;
    return s + f;
}

}  // namespace

bool plain_table_name(std::string_view name) {
    return name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::string dbf_table_path(const TableDef& table, const std::string& separator,
                           const std::string& extension) {
    std::string location = join_location(table.server, table.source, separator);
    if (!location.empty() && !location.ends_with(separator)) location += separator;
    return location + table.name + extension;
}

std::vector<std::string> dbf_column_names(const std::vector<std::string>& columns) {
    constexpr size_t kWidth = 10;
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;  // upper case
    for (const std::string& column : columns) {
        std::string name = column.substr(0, kWidth);
        for (int n = 1; !name.empty() && taken.count(to_upper(name)); ++n) {
            std::string number = std::to_string(n);
            name = column.substr(0, kWidth - number.size()) + number;
        }
        taken.insert(to_upper(name));
        names.push_back(std::move(name));
    }
    return names;
}

std::string table_connection_string(const TableDef& table, int form, const std::string& separator) {
    switch (form) {
        case 1:
            return odbc::data_source_connection_string(table.driver, table.source, table.user,
                                                       table.password);
        case 2:
            return odbc::file_connection_string(
                table.driver,
                join_location(table.server, table.source, separator) + separator + table.name);
        default:
            return odbc::server_connection_string(table.driver, table.server, table.source,
                                                  table.user, table.password);
    }
}

namespace {

bool is_dbf(const TableDef& table) {
    return is_dbf_driver(table.driver);
}

// For each column of a table, the field whose value it takes (-1: none).
// The whole record (line 0): every field by its exact name. A service-line
// row: fields without a service line by name; the fields of line `line` into
// the first column whose name, with its last character replaced by the line
// number, is the field's name (row 2 takes IREVCODE2 into column IREVCODE1).
// Fields of a line belong to the highest service line met so far in field order.
std::vector<int> column_sources(const Map& map, const std::vector<std::string>& columns, int line) {
    std::vector<int> sources(columns.size(), -1);
    const std::string suffix = std::to_string(line);
    int highest = 0;
    for (size_t f = 0; f < map.fields.size(); ++f) {
        const MapField& field = map.fields[f];
        if (field.service_line_n > highest) highest = field.service_line_n;
        if (line == 0 || field.service_line_n <= 0) {
            for (size_t c = 0; c < columns.size(); ++c)
                if (iequals(columns[c], field.name)) sources[c] = static_cast<int>(f);
        } else if (highest == line) {
            for (size_t c = 0; c < columns.size(); ++c) {
                const std::string& name = columns[c];
                if (name.empty()) continue;
                if (iequals(name.substr(0, name.size() - 1) + suffix, field.name)) {
                    sources[c] = static_cast<int>(f);
                    break;
                }
            }
        }
    }
    return sources;
}

// A row the database refused (a constraint or a value it does not take),
// as against a failure of the transaction or the connection, which undoes
// the rows before it. The SQLite driver reports every error as HY000 with
// SQLite's result code as the native error: CONSTRAINT, MISMATCH, RANGE and
// TOOBIG refuse one row. Any other failure counts as one of the transaction.
bool row_refused(const odbc::Status& status) {
    if (status.sqlstate.starts_with("23") || status.sqlstate.starts_with("22")) return true;
    if (status.message.find("[SQLite]") == std::string::npos) return false;
    switch (status.native_error) {
        case 18:  // SQLITE_TOOBIG
        case 19:  // SQLITE_CONSTRAINT
        case 20:  // SQLITE_MISMATCH
        case 25:  // SQLITE_RANGE
            return true;
        default:
            return false;
    }
}

// The driver's diagnostic records, one a line, joined into one log line.
std::string single_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The two alert lines of a value cut to its column's width.
void log_truncation(std::string& log, const std::string& field, int width, size_t data_width) {
    log += "** ALERT:(Truncated Data)- Field " + field + "\r\n";
    log += "** Field Width=" + std::to_string(width) + " Data Width=" + std::to_string(data_width) +
           "\r\n";
}

// The record key as an SQL table stores it: cut to the width of the first
// field, whose value it is.
std::string stored_key(const Map& map, const std::string& key) {
    const int width = map.fields.empty() ? 0 : map.fields.front().width_n;
    return width > 0 && key.size() > static_cast<size_t>(width)
               ? key.substr(0, static_cast<size_t>(width))
               : key;
}

// The pause between two tries at a table another load holds.
constexpr std::chrono::milliseconds kWaitStep(100);

// The most rows one INSERT statement of a batch carries.
constexpr size_t kBatchRows = 100;

// SQLite databases take one writer at a time: a load takes the write lock at
// the start of its transaction (and waits for it), so that two loads never
// meet half-way and one of them fail.
bool is_sqlite(const TableDef& table) {
    return table.driver.find("SQLite") != std::string::npos ||
           table.driver.find("sqlite") != std::string::npos;
}

std::string index_path_of(const std::string& dbf_path, dbf::IndexKind kind) {
    std::string stem = dbf_path.substr(0, dbf_path.size() - 4);
    return stem + (kind == dbf::IndexKind::Cdx ? ".cdx" : ".ntx");
}

}  // namespace

class TableWriter::Impl {
  public:
    Impl(std::vector<TableDef> tables, std::string separator, int wait_seconds)
        : tables_(std::move(tables)),
          separator_(std::move(separator)),
          wait_seconds_(std::max(0, wait_seconds)),
          states_(tables_.size()) {
        for (const TableDef& t : tables_) options_.push_back(TableOptions::read(t.options));
        for (size_t n = 0; n < tables_.size(); ++n) {
            State& s = states_[n];
            s.label = "Table " + std::to_string(n + 1) + " - " + tables_[n].name;
            s.refused_name = !plain_table_name(tables_[n].name);
            s.dbf = is_dbf(tables_[n]);
        }
    }

    ~Impl() {
        // A writer left without finish(): nothing half-loaded stays behind.
        for (State& s : states_)
            if (s.connected) end_transaction(s, false);
    }

    void write(Map& map, int line, int lines, std::vector<std::string>& problems, TextSpool& out);
    void finish(std::vector<std::string>& problems, TextSpool& out);

  private:
    struct State {
        bool refused_name = false;  // a table name that is a path: no row is written
        bool dbf = false;           // a DBF table, not one reached through ODBC
        // DBF
        std::optional<dbf::Table> table;
        std::string label;                                 // "Table n - NAME"
        std::vector<std::optional<std::string_view>> row;  // column values of the record
        bool has_index = false;
        bool reported = false;          // the once-per-run line of this table was written
        std::uint32_t opened_with = 0;  // records the table held when opened
        long long appended = 0;         // records this file appended
        std::uint32_t saved = 0;        // after a failed save: the records the table keeps
        // SQL
        odbc::Connection connection;
        bool connected = false;
        long long connection_handle = 0;  // the one connection_line names
        std::string connection_line;      // "Connection :" and the handle, CR LF
        bool explicit_transaction = false;  // begun and ended by statements (SQLite)
        odbc::Statement insert;
        // Of the row being added: views of the map's values (the statement
        // copies them).
        std::vector<std::optional<std::string_view>> values;
        // Rows of a table without LOOKUP go in batches of `batch_rows`, one
        // statement for all: their values row after row, and their keys.
        odbc::Statement batch_insert;
        size_t batch_rows = 1;
        odbc::Params batch;
        std::vector<std::string> batch_keys;
        std::optional<odbc::Statement> select;
        std::optional<std::unordered_set<std::string>> keys;  // INDEX1
        long long added = 0;
        std::map<int, std::vector<int>> sources;  // by service line
        // Once the table's save, connection or transaction has failed, it takes
        // no more rows of this file; the failure is reported once, at the end.
        bool failed = false;
        bool never_connected = false;  // later tables of each record are skipped too
        std::string failure;           // "Rolled Back : why", "Unable connect to server : why"
        long long not_written = 0;  // rows of this file that did not land (DBF: after the failure)
    };

    // Log text held back until the DBF records it names are on disk: an
    // "Added Record" line (table >= 0) waits for its record's save.
    struct Held {
        std::string text;
        int table = -1;
        std::uint32_t record = 0;
        int batch_of = -1;  // the SQL table whose next batch gives this text
    };
    // Appends the held text whose records are saved, in order; the lines of
    // records a failed save lost are dropped.
    void release(TextSpool& out);
    // A DBF table whose save failed: it keeps what its header counts.
    void dbf_failed(State& s, const dbf::Status& why);

    const std::vector<int>& sources(State& s, const Map& map, const TableDef& t, int line) {
        auto it = s.sources.find(line);
        if (it == s.sources.end())
            it = s.sources.emplace(line, column_sources(map, t.columns, line)).first;
        return it->second;
    }

    void once(State& s, std::string& log, std::vector<std::string>& problems,
              const std::string& text) {
        if (s.reported) return;
        s.reported = true;
        log += text + "\r\n";
        problems.push_back(text);
    }

    void write_dbf(size_t n, Map& map, int line, const std::string& key, std::string& log,
                   std::vector<std::string>& problems);
    // Returns false when the connection failed (the record's later tables are skipped).
    bool write_sql(size_t n, Map& map, int line, const std::string& key, std::string& log,
                   std::vector<std::string>& problems);
    bool connect(size_t n, std::string& log);
    // Inserts one row of table `n`; returns the log line of the outcome. A
    // failed transaction fails the table.
    std::string insert_row(size_t n, odbc::ParamViews values, const std::string& key,
                           std::vector<std::string>& problems);
    // Sends the batch of table `n` and gives its rows' held lines their text;
    // a batch the database refuses goes again row by row.
    void send_batch(size_t n, std::vector<std::string>& problems);
    // Commits (`keep`) or rolls back the file's transaction of an SQL table.
    odbc::Status end_transaction(State& s, bool keep);
    // "- Database Parser : date time" with CR LF, made again when the second changes.
    const std::string& stamp();

    std::vector<TableDef> tables_;
    std::string separator_;
    int wait_seconds_;
    std::vector<TableOptions> options_;
    std::vector<State> states_;
    odbc::Environment environment_;
    std::time_t stamp_second_ = -1;
    std::string stamp_;
    std::deque<Held> held_;
};

void TableWriter::Impl::release(TextSpool& out) {
    while (!held_.empty()) {
        Held& h = held_.front();
        if (h.batch_of >= 0) break;
        if (h.table >= 0) {
            const State& s = states_[static_cast<size_t>(h.table)];
            const std::uint32_t saved = s.failed  ? s.saved
                                        : s.table ? s.table->saved_record_count()
                                                  : UINT32_MAX;
            if (h.record > saved && !s.failed) break;
            if (h.record > saved) {
                held_.pop_front();
                continue;
            }
        }
        out += h.text;
        held_.pop_front();
    }
}

void TableWriter::Impl::dbf_failed(State& s, const dbf::Status& why) {
    s.failed = true;
    s.failure = "Write Error : " + why.message();
    s.saved = s.table->saved_record_count();
    (void)s.table->close();
    s.table.reset();
}

const std::string& TableWriter::Impl::stamp() {
    const std::time_t now = std::time(nullptr);
    if (now != stamp_second_) {
        stamp_second_ = now;
        stamp_ = "- Database Parser : " + date_mdy() + " " + time_hms() + "\r\n";
    }
    return stamp_;
}

void TableWriter::Impl::write(Map& map, int line, int lines, std::vector<std::string>& problems,
                              TextSpool& out) {
    std::string log = stamp();
    const std::string key = map.fields.empty() ? std::string() : map.fields.front().value.str();
    for (size_t n = 0; n < tables_.size(); ++n) {
        if (states_[n].refused_name) {
            once(states_[n], log, problems,
                 states_[n].label + " Table Refused : " + std::string(kTableNameRefused));
        } else if (states_[n].dbf) {
            write_dbf(n, map, line, key, log, problems);
        } else if (!write_sql(n, map, line, key, log, problems)) {
            break;
        }
    }
    if (line == 0 || line >= lines) {
        clear_level(map, 0);
        map.reset_occurrence_counters();
    }
    if (held_.empty()) {
        out += log;
        return;
    }
    if (!log.empty()) held_.push_back({std::move(log), -1, 0});
    release(out);
}

void TableWriter::Impl::write_dbf(size_t n, Map& map, int line, const std::string& key,
                                  std::string& log, std::vector<std::string>& problems) {
    const TableDef& t = tables_[n];
    State& s = states_[n];
    const std::string& label = s.label;
    if (s.failed) {
        ++s.not_written;
        return;
    }
    if (!s.table) {
        const std::string path = dbf_table_path(t, separator_);
        if (!file_exists(path)) {
            once(s, log, problems, label + " Table File Not Found : " + path);
            return;
        }
        dbf::OpenOptions open;
        open.index = options_[n].cdx ? dbf::IndexKind::Cdx : dbf::IndexKind::Ntx;
        open.index_path = index_path_of(path, open.index);
        if (!file_exists(open.index_path)) open.index = dbf::IndexKind::None;
        // A table another load holds is waited for, then fails for this file.
        auto opened = dbf::Table::open(path, open);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds_);
        while (!opened.ok() && opened.status().kind() == dbf::StatusKind::Locked &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(kWaitStep);
            opened = dbf::Table::open(path, open);
        }
        if (!opened.ok()) {
            s.failed = true;
            s.failure = "Unable to Open Table : " + opened.status().message();
            if (opened.status().kind() == dbf::StatusKind::Locked)
                s.failure += " (waited " + std::to_string(wait_seconds_) + " seconds)";
            s.not_written = 1;
            return;
        }
        // The columns are written by position: they must be the schema's.
        const auto& fields = opened->fields();
        const std::vector<std::string> names = dbf_column_names(t.columns);
        bool same = fields.size() == names.size();
        for (size_t i = 0; same && i < fields.size(); ++i) same = iequals(fields[i].name, names[i]);
        if (!same) {
            once(s, log, problems, label + " Columns do not match the schema : " + path);
            return;
        }
        if (!opened->repair_note().empty())
            log += label + " Repaired : " + opened->repair_note() + "\r\n";
        s.has_index = open.index != dbf::IndexKind::None;
        s.opened_with = opened->record_count();
        s.table = std::move(*opened);
    }
    dbf::Table& table = *s.table;
    if (options_[n].lookup && s.has_index) {
        // The index holds keys cut to its key length; seek() cuts the key alike.
        auto found = table.seek(key);
        if (!found.ok() && found.status().kind() == dbf::StatusKind::IoError) {
            dbf_failed(s, found.status());
            ++s.not_written;
            return;
        }
        if (found.ok() && *found) {
            log += label + " Record Key=" + key + " Present, Not Added\r\n";
            return;
        }
    }
    if (dbf::Status added = table.append_blank(); !added.ok()) {
        if (added.kind() == dbf::StatusKind::IoError) {
            dbf_failed(s, added);
            ++s.not_written;
            return;
        }
        std::string text = label + " Unable to Add Record Key=" + key + " : " + added.message();
        log += text + "\r\n";
        problems.push_back(text);
        return;
    }
    ++s.appended;
    // Logged as added once the record is saved.
    held_.push_back({std::move(log), -1, 0});
    log.clear();
    // Made in one piece: a row's lines are its most frequent allocations.
    std::string added;
    added.reserve(label.size() + key.size() + 48);
    added.append(label).append(" Added Record Key=").append(key).append(" Record Number ");
    added.append(std::to_string(table.record_number())).append("\r\n");
    held_.push_back({std::move(added), static_cast<int>(n), table.record_number()});
    const std::vector<int>& from = sources(s, map, t, line);
    const std::vector<dbf::Field>& columns = table.fields();
    s.row.resize(from.size());
    for (size_t c = 0; c < from.size(); ++c) {
        // An empty value leaves the blanks the new record holds, whatever the
        // column's type.
        if (from[c] < 0 || map.fields[static_cast<size_t>(from[c])].value.empty()) {
            s.row[c].reset();
            continue;
        }
        const MapField& f = map.fields[static_cast<size_t>(from[c])];
        s.row[c] = f.value;
        if (columns[c].type == 'C' && f.value.size() > static_cast<size_t>(columns[c].length))
            log_truncation(log, f.name, columns[c].length, f.value.size());
    }
    if (dbf::Status set = table.set_record(s.row); !set.ok())
        once(s, log, problems, label + " " + set.message());
}

bool TableWriter::Impl::connect(size_t n, std::string& log) {
    const TableDef& t = tables_[n];
    State& s = states_[n];
    auto fail = [&](const std::string& why) {
        log += "Connection :" + right_aligned(0, 10) + "\r\n";
        log += "Unable connect to server \r\n";
        s.failed = true;
        s.never_connected = true;
        s.failure = "Unable connect to server" + (why.empty() ? "" : " : " + why);
        s.not_written = 1;
        return false;
    };
    if (!t.password_error.empty()) return fail(t.password_error);
    auto connection =
        environment_.connect(table_connection_string(t, options_[n].connection, separator_));
    if (!connection.ok()) return fail(connection.status().message);
    s.connection = std::move(*connection);
    s.connected = true;
    if (is_sqlite(t)) {
        // The write lock is taken now, waiting while another load holds it.
        s.explicit_transaction = true;
        s.connection.execute("PRAGMA busy_timeout = " + std::to_string(wait_seconds_ * 1000));
        auto begun = s.connection.execute("BEGIN IMMEDIATE");
        if (!begun.ok()) {
            s.explicit_transaction = false;
            s.failed = true;
            s.failure = "Unable to Open Table : " + begun.status().message + " (waited " +
                        std::to_string(wait_seconds_) + " seconds)";
            s.not_written = 1;
            return true;
        }
    } else {
        s.connection.set_autocommit(false);
    }

    auto insert = s.connection.prepare_insert(t.name, t.columns);
    if (insert.ok()) s.insert = std::move(*insert);
    // Without LOOKUP no row depends on the ones before it: rows for a server
    // go in batches, one statement (and one round trip) for many. SQLite,
    // in the process, gains nothing from them.
    if (!options_[n].lookup && !is_sqlite(t) && !t.columns.empty()) {
        // psqlODBC loses its way in the server's description of some 8,000
        // parameters; 4,000 keep clear of that and take a third more rows a
        // second than 2,000 (the server's cost per statement weighs).
        const size_t rows = std::min<size_t>(kBatchRows, 4000 / t.columns.size());
        if (rows > 1) {
            auto batch = s.connection.prepare_insert(t.name, t.columns, rows);
            if (batch.ok()) {
                s.batch_insert = std::move(*batch);
                s.batch_rows = rows;
            }
        }
    }
    return true;
}

odbc::Status TableWriter::Impl::end_transaction(State& s, bool keep) {
    if (!s.explicit_transaction) return keep ? s.connection.commit() : s.connection.rollback();
    odbc::Status done = s.connection.execute(keep ? "COMMIT" : "ROLLBACK").status();
    if (done.ok || !keep) s.explicit_transaction = false;
    return done;
}

bool TableWriter::Impl::write_sql(size_t n, Map& map, int line, const std::string& key,
                                  std::string& log, std::vector<std::string>& problems) {
    const TableDef& t = tables_[n];
    State& s = states_[n];
    const TableOptions& o = options_[n];
    if (s.failed) {
        ++s.not_written;
        return !s.never_connected;
    }
    log += s.label;
    log += "\r\n";
    if (o.ntx || o.cdx) {
        once(s, log, problems,
             "Table " + std::to_string(n + 1) + " - " + t.name +
                 " receives no rows : INDEXNTX and INDEXCDX are options of DBF tables");
        return true;
    }

    // The value of every column, cut to its field's width.
    const std::vector<int>& from = sources(s, map, t, line);
    auto& values = s.values;
    values.resize(t.columns.size());
    for (size_t c = 0; c < from.size(); ++c) {
        if (from[c] < 0) {
            values[c].reset();
            continue;
        }
        const MapField& f = map.fields[static_cast<size_t>(from[c])];
        std::string_view value = f.value;
        if (f.width_n > 0 && value.size() > static_cast<size_t>(f.width_n)) {
            log_truncation(log, f.name, f.width_n, value.size());
            value = value.substr(0, static_cast<size_t>(f.width_n));
        }
        values[c] = value;
    }

    if (!s.connected && !connect(n, log)) return false;
    if (s.failed) return true;
    const auto handle = static_cast<long long>(s.connection.handle());
    if (handle != s.connection_handle || s.connection_line.empty()) {
        s.connection_handle = handle;
        s.connection_line = "Connection :" + right_aligned(handle, 10) + "\r\n";
    }
    log += s.connection_line;

    if (o.lookup && !t.key_column.empty()) {
        // Looked up as it is stored: cut to the key field's width.
        const std::string key_stored = stored_key(map, key);
        const std::string column = s.connection.quote(t.key_column);
        if (o.index == 1) {
            log += "xindex(1) Select Field=" + t.key_column + "  Data=" + key_stored + "\r\n";
            if (!s.keys) {
                // The table read once and kept as an index of its keys.
                auto rows =
                    s.connection.query("SELECT " + column + " FROM " + s.connection.quote(t.name));
                s.keys.emplace();
                if (!rows.ok()) {
                    once(s, log, problems, "xindex(1) Select Error : " + rows.status().message);
                } else {
                    for (const odbc::Row& row : rows->rows)
                        if (!row.empty() && row[0])
                            s.keys->insert(std::string(trim_right_blanks(*row[0])));
                }
            }
            if (s.keys->count(std::string(trim_right_blanks(key_stored)))) {
                log += "Record Key=" + key_stored + " Present, Not Added\r\n";
                return true;
            }
        } else {
            log += "xindex(0) Select Field=" + t.key_column + "  Data=" + key_stored + "\r\n";
            if (!s.select) {
                auto select = s.connection.prepare("SELECT 1 FROM " + s.connection.quote(t.name) +
                                                   " WHERE " + column + " = ?");
                if (select.ok())
                    s.select = std::move(*select);
                else
                    once(s, log, problems, "xindex(0) Select Error : " + select.status().message);
            }
            if (s.select && s.select->execute({key_stored}).ok) {
                auto row = s.select->fetch();
                if (row.ok() && row->has_value()) {
                    log += "Record Key=" + key_stored + " Present, Not Added\r\n";
                    return true;
                }
            }
        }
    }

    if (s.batch_rows > 1) {
        // The record's lines wait for its batch, which adds the outcome's.
        s.batch.insert(s.batch.end(), values.begin(), values.end());
        s.batch_keys.push_back(key);
        held_.push_back({std::move(log), -1, 0});
        log.clear();
        held_.push_back({"", -1, 0, static_cast<int>(n)});
        if (s.batch_keys.size() == s.batch_rows) send_batch(n, problems);
        return true;
    }
    const long long added_before = s.added;
    log += insert_row(n, values, key, problems);
    if (s.added > added_before && s.keys)
        s.keys->insert(std::string(trim_right_blanks(stored_key(map, key))));
    return true;
}

std::string TableWriter::Impl::insert_row(size_t n, odbc::ParamViews values,
                                          const std::string& key,
                                          std::vector<std::string>& problems) {
    const TableDef& t = tables_[n];
    State& s = states_[n];
    if (s.failed) {
        ++s.not_written;
        return {};
    }
    odbc::Status inserted = s.insert.execute(values);
    if (inserted.ok) {
        std::string added;
        added.reserve(key.size() + 48);
        added.append("Added Record Key=").append(key).append(" Record Number ");
        added.append(std::to_string(++s.added)).append("\r\n");
        return added;
    }
    if (row_refused(inserted)) {
        problems.push_back("Error Unable to Add Record Key=" + key + " : Table " +
                           std::to_string(n + 1) + " - " + t.name + " : " + inserted.message);
    } else {
        // The transaction itself failed (a full disk, a lost connection): what
        // it held is undone, and the table takes no more rows of this file.
        end_transaction(s, false);
        s.failed = true;
        s.failure = "Rolled Back : " + inserted.message;
        s.not_written = s.added + 1;
    }
    return "Error Unable to Add Record Key=" + key + "\r\n";
}

void TableWriter::Impl::send_batch(size_t n, std::vector<std::string>& problems) {
    const TableDef& t = tables_[n];
    State& s = states_[n];
    const size_t rows = s.batch_keys.size();
    if (rows == 0) return;
    std::vector<std::string> texts(rows);
    // A short last batch gets a statement of its own size.
    std::optional<odbc::Statement> short_batch;
    odbc::Statement* statement = &s.batch_insert;
    if (rows != s.batch_rows) {
        auto prepared = s.connection.prepare_insert(t.name, t.columns, rows);
        statement = prepared.ok() ? &short_batch.emplace(std::move(*prepared)) : nullptr;
    }
    const odbc::Status sent = statement ? statement->execute(s.batch) : odbc::Status{};
    if (statement && sent.ok) {
        for (size_t r = 0; r < rows; ++r)
            texts[r] = "Added Record Key=" + s.batch_keys[r] + " Record Number " +
                       std::to_string(++s.added) + "\r\n";
    } else if (!statement || row_refused(sent)) {
        // The statement inserted none of them: row by row, each refused
        // row is reported and the others land.
        const size_t columns = t.columns.size();
        for (size_t r = 0; r < rows; ++r) {
            const auto first = s.batch.begin() + static_cast<std::ptrdiff_t>(r * columns);
            const std::vector<std::optional<std::string_view>> row(
                first, first + static_cast<std::ptrdiff_t>(columns));
            texts[r] = insert_row(n, row, s.batch_keys[r], problems);
        }
    } else {
        // The transaction failed: the rows before are undone with it, and
        // the table takes no more rows of this file.
        texts[0] = "Error Unable to Add Record Key=" + s.batch_keys[0] + "\r\n";
        end_transaction(s, false);
        s.failed = true;
        s.failure = "Rolled Back : " + sent.message;
        s.not_written = s.added + static_cast<long long>(rows);
    }
    size_t r = 0;
    for (Held& h : held_) {
        if (h.batch_of != static_cast<int>(n)) continue;
        h.text = std::move(texts[r++]);
        h.batch_of = -1;
    }
    s.batch.clear();
    s.batch_keys.clear();
}

void TableWriter::Impl::finish(std::vector<std::string>& problems, TextSpool& out) {
    std::string log;
    std::vector<std::string> failed;
    for (size_t n = 0; n < states_.size(); ++n) {
        State& s = states_[n];
        const std::string& label = s.label;
        if (s.table) {
            dbf::Status saved = s.table->flush();
            if (saved.kind() == dbf::StatusKind::IoError) {
                dbf_failed(s, saved);
            } else {
                dbf::Status closed = s.table->close();
                if (saved.ok()) saved = closed;
                if (!saved.ok()) {
                    log += label + " Unable to Close Table : " + saved.message() + "\r\n";
                    problems.push_back(label + " Unable to Close Table : " + saved.message());
                }
                s.table.reset();
            }
        }
        if (s.connected && !s.failed) send_batch(n, problems);
        if (s.connected && !s.failed) {
            odbc::Status committed = end_transaction(s, true);
            if (!committed.ok) {
                end_transaction(s, false);
                s.failed = true;
                s.failure = "Rolled Back : " + committed.message;
                s.not_written = s.added;
            }
        }
        if (s.connected) {
            s.connection.close();
            s.connected = false;
        }
        if (!s.failed) continue;
        std::string text = label + " " + single_line(s.failure) + " : ";
        if (s.dbf) {
            const long long landed = static_cast<long long>(s.saved) - s.opened_with;
            s.not_written += s.appended - landed;
            text += std::to_string(landed) + " records written, ";
        }
        failed.push_back(text + std::to_string(s.not_written) + " records not written");
    }
    // What the saves let through comes first, then the failures.
    release(out);
    out += log;
    for (const std::string& text : failed) {
        out += text + "\r\n";
        problems.push_back(text);
    }
}

TableWriter::TableWriter(std::vector<TableDef> tables, std::string separator, int wait_seconds)
    : impl_(std::make_unique<Impl>(std::move(tables), std::move(separator), wait_seconds)) {}

TableWriter::~TableWriter() = default;

void TableWriter::CTL48500A(Map& map, int line, int lines, std::vector<std::string>& problems,
                            TextSpool& log) {
    impl_->write(map, line, lines, problems, log);
}

void TableWriter::finish(std::vector<std::string>& problems, TextSpool& log) {
    impl_->finish(problems, log);
}

namespace {

class TableOutput : public RecordOutput {
  public:
    TableOutput(const ParseRequest& request, const EngineSettings& settings,
                const std::vector<TableDef>& tables)
        : by_line_(has_option(request.options, "SL") || has_option(request.options, "ML")),
          writer_(tables.empty() ? std::vector<TableDef>(1) : tables, settings.separator,
                  settings.table_wait_seconds),
          turns_(settings.write_turns),
          turn_(settings.turn),
          waiting_(turns_ != nullptr) {}

    ~TableOutput() override {
        if (turns_) turns_->pass(turn_);
    }

    void write_record(Map& map, TextSpool& log) override {
        if (waiting_ && turns_->holds(turn_)) take_turn();
        if (waiting_ && (!backlog_ || backlog_->bytes() < kBacklogLimit)) {
            // Not this source's turn yet: the record waits, and the map
            // changes as the write would change it.
            if (!backlog_) backlog_.emplace();
            backlog_->add(map, log.size());
            clear_level(map, 0);
            map.reset_occurrence_counters();
            return;
        }
        if (waiting_) take_turn();
        write_now(map, log);
    }

    void finish(TextSpool& log) override {
        if (waiting_) take_turn();
        size_t before = problems_.size();
        writer_.finish(problems_, log);
        failures_ += static_cast<long long>(problems_.size() - before);
        // Everything is committed and closed: the next source may write.
        if (turns_) turns_->pass(turn_);
        place_turn_log(log);
    }

  private:
    // Records of a source parsed before its turn came, with the log size at
    // each: the values of their filled fields one after the other in one
    // text, each with its field's index (a record fills some hundred of a
    // wide map's fields, so the empty ones are not kept). The storage is the
    // parsing thread's own and keeps its size from one source to the next:
    // growing it anew for every source cost more in copies and page faults
    // than the parse it lets run ahead.
    class Backlog {
      public:
        Backlog() : store_(thread_store()) { store_.clear(); }
        Backlog(const Backlog&) = delete;
        Backlog& operator=(const Backlog&) = delete;
        ~Backlog() { store_.clear(); }

        void add(const Map& map, size_t log_at) {
            if (!fields_) {
                fields_.emplace(map);
                for (size_t i = 0; i < fields_->fields.size(); ++i) {
                    fields_->fields[i].value.clear();
                    fields_->unmark_held(static_cast<int>(i));
                }
            }
            store_.records.push_back({log_at, store_.values.size()});
            map.for_each_held([&](int i) {
                const std::string_view value = map.fields[static_cast<size_t>(i)].value;
                if (value.empty()) return;
                store_.values.push_back({static_cast<std::uint32_t>(i),
                                         static_cast<std::uint32_t>(value.size())});
                store_.text += value;
            });
        }
        size_t bytes() const {
            return store_.text.size() + store_.values.size() * sizeof(Value) +
                   store_.records.size() * sizeof(Record);
        }
        bool empty() const { return store_.records.empty(); }
        size_t size() const { return store_.records.size(); }
        size_t log_at(size_t record) const { return store_.records[record].log_at; }
        // The map holding record `record`'s values; records are taken in order.
        Map& record(size_t record) {
            for (int i : shown_) {
                fields_->fields[static_cast<size_t>(i)].value.clear();
                fields_->unmark_held(i);
            }
            shown_.clear();
            const auto& records = store_.records;
            const size_t first = records[record].first_value;
            const size_t last = record + 1 < records.size() ? records[record + 1].first_value
                                                            : store_.values.size();
            for (size_t v = first; v < last; ++v) {
                const Value& value = store_.values[v];
                // The text stays as it is while the backlog is taken.
                fields_->fields[value.field].value.refer(
                    std::string_view(store_.text).substr(at_, value.size));
                fields_->mark_held(static_cast<int>(value.field));
                shown_.push_back(static_cast<int>(value.field));
                at_ += value.size;
            }
            return *fields_;
        }

      private:
        struct Record {
            size_t log_at;
            size_t first_value;  // index into the values
        };
        struct Value {
            std::uint32_t field;
            std::uint32_t size;
        };
        // In large blocks: a later source's records fill some 100 MB or more.
        struct Store {
            LargeVector<Record> records;
            LargeVector<Value> values;
            LargeText text;
            void clear() {
                records.clear();
                values.clear();
                text.clear();
            }
        };
        static Store& thread_store() {
            thread_local Store store;
            return store;
        }

        Store& store_;
        std::optional<Map> fields_;  // the map's fields, to put values in
        size_t at_ = 0;              // where the next record's values start in the text
        std::vector<int> shown_;     // the fields the record last taken filled
    };

    // Held-back records beyond this many bytes wait for the turn instead: a
    // later source parses up to some 60 MB of X12 while the one before it
    // writes, so that two sources keep both cores busy.
    static constexpr size_t kBacklogLimit = 256u << 20;

    void write_now(Map& map, TextSpool& log) {
        size_t before = problems_.size();
        if (by_line_) {
            int lines = count_record_lines(map);
            for (int n = 1; n <= lines; ++n) writer_.CTL48500A(map, n, lines, problems_, log);
        } else {
            writer_.CTL48500A(map, 0, 1, problems_, log);
        }
        failures_ += static_cast<long long>(problems_.size() - before);
    }

    // Waits for this source's turn, then writes the held-back records. Their
    // log text is kept apart and put in its place once the turn is passed
    // (place_turn_log): the next source need not wait for that copy.
    void take_turn() {
        turns_->wait(turn_);
        waiting_ = false;
        if (!backlog_) return;
        Backlog& backlog = *backlog_;
        for (size_t r = 0; r < backlog.size(); ++r) {
            write_now(backlog.record(r), turn_log_);
            turn_log_ends_.push_back({backlog.log_at(r), turn_log_.size()});
        }
        backlog_.reset();
    }

    // Puts the log text of each record written at the turn where the
    // record's own text would have come, had it been written as parsed. That
    // text (a few lines a record) is read whole; the log, far larger, is
    // walked in pieces.
    void place_turn_log(TextSpool& log) {
        if (turn_log_ends_.empty()) return;
        LargeText texts;
        texts.reserve(turn_log_.size());
        turn_log_.for_each_piece([&texts](std::string_view piece) {
            texts += piece;
            return true;
        });
        TextSpool placed;
        size_t at = 0;    // of the piece in hand
        size_t next = 0;  // the next record's text
        size_t from = 0;  // where it starts in texts
        auto place_due = [&](size_t upto) {
            for (; next < turn_log_ends_.size() && turn_log_ends_[next].log_at <= upto; ++next) {
                const size_t end = turn_log_ends_[next].text_end;
                placed += std::string_view(texts).substr(from, end - from);
                from = end;
            }
        };
        log.for_each_piece([&](std::string_view piece) {
            size_t offset = 0;
            while (next < turn_log_ends_.size() &&
                   turn_log_ends_[next].log_at < at + piece.size()) {
                const size_t cut = turn_log_ends_[next].log_at - at;
                placed += piece.substr(offset, cut - offset);
                offset = cut;
                place_due(at + cut);
            }
            placed += piece.substr(offset);
            at += piece.size();
            return true;
        });
        place_due(at);
        log = std::move(placed);
        turn_log_ = TextSpool();
        turn_log_ends_.clear();
    }

    bool by_line_;
    TableWriter writer_;
    WriteTurns* turns_;  // set when sources are parsed at the same time
    int turn_;
    bool waiting_;  // records wait in the backlog until the turn comes
    std::optional<Backlog> backlog_;  // made when the first record waits
    // The log text of the records written at the turn, and for each record
    // where it belongs in the parse log and where its text ends here.
    struct TurnLogEnd {
        size_t log_at;
        size_t text_end;
    };
    TextSpool turn_log_;
    std::vector<TurnLogEnd> turn_log_ends_;
};

}  // namespace

std::unique_ptr<RecordOutput> start_table_output(const ParseRequest& request,
                                                 const EngineSettings& settings,
                                                 const std::vector<TableDef>& tables) {
    return std::make_unique<TableOutput>(request, settings, tables);
}

}  // namespace zk
