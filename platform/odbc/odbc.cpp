/*
 * Runs SQL through the ODBC driver manager and hands results back as strings, with failures as
 * Status values. An Environment opens Connections, a Connection prepares Statements, and a
 * Statement is executed, then described and fetched from. These three hold shared state: a
 * statement's state keeps its connection's state alive, and that keeps the environment's, so
 * handles are freed child first. The connection knows its statements through weak pointers only;
 * closing it frees their handles, after which executing or fetching answers "Connection not open".
 * diagnose turns a failed call's return code into a Status with the driver's messages.
 */
#include "platform/odbc/odbc.h"

#include "common/text.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace zk::odbc {

namespace {

// The first two characters of an SQLSTATE are its class, and class 01 holds the warnings: "01004"
// is one, "42S02" is not.
bool is_warning_state(std::string_view sqlstate) {
    return sqlstate.substr(0, 2) == "01";
}

// The diagnostic records of `handle` after a call that returned `rc`.
Status diagnose(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
    Status status;
    status.ok = false;
    // Without a valid handle there are no records to ask for, so a fixed status is made up here.
    if (rc == SQL_INVALID_HANDLE || handle == SQL_NULL_HANDLE) {
        status.sqlstate = "HY000";
        status.message = "HY000 Invalid ODBC handle";
        return status;
    }
    bool have_error = false;
    // Records count from 1 and are read until the driver has no more; the bound ends the loop for
    // a driver that never says so.
    for (SQLSMALLINT record = 1; record < 100; ++record) {
        std::array<SQLCHAR, 6> state{};
        SQLINTEGER native = 0;
        std::string text(512, '\0');
        SQLSMALLINT length = 0;
        SQLRETURN got = SQLGetDiagRec(type, handle, record, state.data(), &native,
                                      reinterpret_cast<SQLCHAR*>(text.data()),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        // `length` leaves out the closing NUL, so a text of 512 characters or more was cut. One of
        // 700 is read again into a buffer of 701.
        if (got == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.assign(static_cast<std::size_t>(length) + 1, '\0');
            got = SQLGetDiagRec(type, handle, record, state.data(), &native,
                                reinterpret_cast<SQLCHAR*>(text.data()),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(got)) break;
        // Cuts the buffer to the text itself. The last byte is left to the closing NUL, and a
        // negative length counts as 0.
        text.resize(std::min<std::size_t>(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), text.size() - 1));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::string sqlstate(reinterpret_cast<const char*>(state.data()));
        // The first real error gives the state and native code, and a leading warning holds the
        // place only until then. With records 01000 and 42S02 the status ends as 42S02, while the
        // message keeps both lines.
        if (!have_error && (status.sqlstate.empty() || !is_warning_state(sqlstate))) {
            status.sqlstate = sqlstate;
            status.native_error = native;
            have_error = !is_warning_state(sqlstate);
        }
        if (!status.message.empty()) status.message += '\n';
        status.message += sqlstate + ' ' + text;
    }
    // A driver may fail without leaving a record; the caller still gets a state and a message.
    if (status.sqlstate.empty()) {
        status.sqlstate = "HY000";
        status.message =
            "HY000 ODBC call failed without diagnostics (return code " + std::to_string(rc) + ")";
    }
    return status;
}

Status check(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
    // SQL_NO_DATA counts as success here, since it reports an empty outcome and not an error.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return {};
    return diagnose(type, handle, rc);
}

}  // namespace

namespace detail {

// Owns the environment handle. Connections share it, so it is freed only after the last of them
// has let go.
struct EnvironmentState {
    SQLHENV env = SQL_NULL_HENV;
    ~EnvironmentState() {
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

// Owns the connection handle and what was learnt about the driver. Connection refers to it, and so
// does each statement made on it, so it can outlive the Connection object in a closed condition.
struct ConnectionState {
    // Destroyed after the destructor's body has run, so the connection handle is gone before the
    // environment handle can be freed.
    std::shared_ptr<EnvironmentState> environment;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    char quote = 0;  // 0 until asked of the driver
    // PostgreSQL text cannot hold a NUL byte, and its driver cuts a bound
    // value at the first one; such values are refused instead.
    bool refuses_nul = false;
    // The SQLite driver compiles a statement again on every execution unless
    // it reads as a query (SELECT, PRAGMA, WITH, EXPLAIN); a query stays
    // compiled from its preparation on.
    bool compiles_only_queries_once = false;
    // Statements made on this connection; their handles are freed before the
    // connection is ended, since ending it frees them in the driver manager.
    std::vector<std::weak_ptr<StatementState>> statements;

    Status close_handles();
    ~ConnectionState() { close_handles(); }
};

// Owns one statement handle with its result description and parameter buffers. The driver holds
// addresses into those buffers, so the object stays in one place on the heap while the Statement
// that refers to it may be moved.
struct StatementState {
    // Keeps the connection's state alive as long as the statement. The way back is a weak pointer,
    // as two shared ones would keep each other alive for ever.
    std::shared_ptr<ConnectionState> connection;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLSMALLINT column_count = 0;
    std::vector<SQLSMALLINT> column_types;  // SQL type of each result column
    SQLSMALLINT markers = -1;               // parameter markers, -1 until known
    // The driver counts no rows for it: an insert it takes for a query.
    bool rows_uncounted = false;
    // Parameter buffers, their lengths and the address each was bound at. They
    // stay bound from one execution to the next: a parameter is bound again
    // only when its value no longer fits its buffer.
    std::vector<std::string> param_data;
    // The driver keeps the address of each entry and reads it at execution, so this vector must
    // not be resized while parameters are bound.
    std::vector<SQLLEN> param_length;
    // Compared with the buffer's present address to tell whether the binding still holds; null
    // means not bound.
    std::vector<const char*> param_bound;

    void free_handle() {
        if (stmt != SQL_NULL_HSTMT) {
            // Closed first: the PostgreSQL driver otherwise keeps what a failed
            // prepared execution left behind.
            SQLFreeStmt(stmt, SQL_CLOSE);
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        // Cleared so that a second call does nothing: the connection may free the handle first and
        // the statement's destructor comes later.
        stmt = SQL_NULL_HSTMT;
    }
    ~StatementState() { free_handle(); }
};

// Frees in the order ODBC asks for: statements, then the disconnect, then the connection handle.
// The members are reset at the end, so the destructor's call after an explicit close finds nothing
// left to do.
Status ConnectionState::close_handles() {
    for (const auto& weak : statements) {
        // A statement already destroyed has freed its own handle and no longer locks.
        if (auto statement = weak.lock()) statement->free_handle();
    }
    statements.clear();
    Status status;
    if (dbc != SQL_NULL_HDBC) {
        // The status is taken before the handle is freed, because the diagnostic records belong to
        // the handle. A connection that never opened is only freed.
        if (connected) status = check(SQL_HANDLE_DBC, dbc, SQLDisconnect(dbc));
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    dbc = SQL_NULL_HDBC;
    connected = false;
    return status;
}

}  // namespace detail

namespace {

using detail::ConnectionState;
using detail::EnvironmentState;
using detail::StatementState;

// Characters that connection_string drops from attribute names, because they have a meaning of
// their own in the syntax: "U;ID" is written as "UID".
constexpr std::string_view kKeywordReserved = "[]{}(),;?*=!@";

// The SQLite driver loads the ODBC installer library for each connection that
// names a data source and unloads it at disconnect, losing the library's cache
// of odbc.ini every time (a few KB per connection, and the table writer
// connects once per record). Kept loaded for the whole run, the cache is reused.
void keep_installer_library_loaded() {
    // The static makes the load happen once per process. A library that is not there is no
    // failure, since nothing but the cache depends on it.
    static const bool loaded = [] {
        return dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;
    }();
    (void)loaded;
}

Status closed_connection() {
    return Status::failure("08003", "Connection not open");
}

bool holds_nul(std::string_view s) {
    return s.find('\0') != std::string_view::npos;
}

// Binary columns are read as bytes (SQL_C_BINARY); every other type in the
// driver's text form (SQL_C_CHAR), which for text is its bytes as stored.
bool is_binary_type(SQLSMALLINT type) {
    return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

// One column of the current row, read in pieces of any length.
Result<Value> read_column(SQLHSTMT stmt, SQLUSMALLINT column, bool as_bytes) {
    std::string out;
    std::array<char, 4096> buffer{};
    // SQL_C_CHAR pieces end in a NUL that is not part of the value.
    const std::size_t room = as_bytes ? buffer.size() : buffer.size() - 1;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt, column, as_bytes ? SQL_C_BINARY : SQL_C_CHAR, buffer.data(),
                                  static_cast<SQLLEN>(buffer.size()), &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_STMT, stmt, rc);
        if (indicator == SQL_NULL_DATA) return Value{};
        // The indicator tells the bytes left before this call, or SQL_NO_TOTAL when the driver
        // can't say. For a text of 10000 bytes with room for 4095, it reads 10000, 5905 and 1810;
        // the first two pieces add 4095 bytes each and the third is whole.
        const bool whole = indicator != SQL_NO_TOTAL && indicator >= 0 &&
                           static_cast<std::size_t>(indicator) <= room;
        out.append(buffer.data(), whole ? static_cast<std::size_t>(indicator) : room);
        if (rc == SQL_SUCCESS || whole) break;
    }
    return Value{std::move(out)};
}

// Column count and types of the statement's current result set.
void describe_result(StatementState& state) {
    state.column_count = 0;
    state.column_types.clear();
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(state.stmt, &columns)) || columns < 0) return;
    state.column_count = columns;
    for (SQLSMALLINT i = 1; i <= columns; ++i) {
        SQLSMALLINT type = SQL_UNKNOWN_TYPE;
        SQLDescribeCol(state.stmt, static_cast<SQLUSMALLINT>(i), nullptr, 0, nullptr, &type,
                       nullptr, nullptr, nullptr);
        // Added even when the column could not be described, so that entry i - 1 still belongs to
        // column i; an unknown type is read as text.
        state.column_types.push_back(type);
    }
}

// Catalogue numbers arrive as text like all other values; NULL and text without leading digits
// give 0.
std::int64_t to_int(const Value& v) {
    return v ? std::strtoll(v->c_str(), nullptr, 10) : 0;
}

// Types whose DECIMAL_DIGITS means something; for the others drivers leave it
// empty or fill it with unrelated numbers.
bool has_decimals(int sql_type) {
    return sql_type == SQL_DECIMAL || sql_type == SQL_NUMERIC || sql_type == SQL_TYPE_TIME ||
           sql_type == SQL_TYPE_TIMESTAMP || sql_type == SQL_TIME || sql_type == SQL_TIMESTAMP;
}

// A type name that carries its declaration, "char(10)" or "numeric(9,2)" (as
// SQLite's driver reports them), gives the length and decimals as declared:
// that driver's COLUMN_SIZE and DECIMAL_DIGITS for such columns are unreliable.
void apply_declared_size(ColumnInfo& c) {
    const auto open = c.type_name.find('(');
    const auto close = c.type_name.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return;
    const std::string inside = c.type_name.substr(open + 1, close - open - 1);
    const auto comma = inside.find(',');
    const auto number = [](std::string_view digits, std::int64_t& out) {
        while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
        // Nine digits at most keep the value within an int, so neither stoll nor the cast to int
        // below can overflow.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
            return false;
        out = std::stoll(std::string(digits));
        return true;
    };
    std::int64_t length = 0;
    std::int64_t decimals = 0;
    if (!number(std::string_view(inside).substr(0, comma), length)) return;
    if (comma != std::string::npos && !number(std::string_view(inside).substr(comma + 1), decimals))
        return;
    c.length = length;
    c.decimals = static_cast<int>(decimals);
}

// SQL NULL becomes an empty string, so the difference is lost; meant for catalogue columns, not
// for user data.
std::string text_of(const Value& v) {
    return v.value_or(std::string());
}

// "host:port" taken apart; any other server text stays whole.
std::pair<std::string_view, std::string_view> split_port(std::string_view server) {
    const auto colon = server.find(':');
    if (colon == std::string_view::npos || server.find(':', colon + 1) != std::string_view::npos)
        return {server, {}};
    const std::string_view port = server.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {server, {}};
    return {server.substr(0, colon), port};
}

// No driver given means no attribute at all; the data source then has to name the driver.
void add_driver(std::vector<Attribute>& attributes, std::string_view driver) {
    if (!driver.empty()) attributes.push_back({"Driver", std::string(driver)});
}

// User and password, unless the driver is SQLite's: a database file has no
// login, and that driver refuses a braced value (a password holding ";").
void add_login(std::vector<Attribute>& attributes, std::string_view driver,
               std::string_view user, std::string_view password) {
    // Looks for the word anywhere and in any case, so both "SQLite3" and a path such as
    // "libsqlite3odbc.so" match.
    if (to_upper(driver).find("SQLITE") != std::string::npos) return;
    attributes.push_back({"UID", std::string(user)});
    attributes.push_back({"PWD", std::string(password)});
}

}  // namespace

// ---- Status ------------------------------------------------------------------

Status Status::failure(std::string_view sqlstate, std::string_view message) {
    Status status;
    status.ok = false;
    status.sqlstate = std::string(sqlstate);
    status.message = std::string(sqlstate) + ' ' + std::string(message);
    return status;
}

// ---- Connection strings ------------------------------------------------------

std::string escape_value(std::string_view value, bool always_brace) {
    const bool needs = always_brace || value.find_first_of(";{}") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needs) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

// Writes the attributes in the order given, each ended by ";". Only the driver name is braced in
// every case, whatever it holds; other values are braced when they need it.
std::string connection_string(const std::vector<Attribute>& attributes) {
    std::string out;
    for (const Attribute& a : attributes) {
        std::string key;
        for (char c : trim(a.key)) {
            if (c != '\0' && kKeywordReserved.find(c) == std::string_view::npos) key += c;
        }
        // A name made up of nothing but blanks and dropped characters would leave "=value" behind,
        // so the whole attribute is left out.
        if (key.empty()) continue;
        const bool driver = iequals(key, "Driver");
        out += key;
        out += '=';
        out += escape_value(a.value, driver);
        out += ';';
    }
    return out;
}

// The reverse of connection_string, and lenient: malformed items are passed over and nothing is
// reported. "Driver={A}}B};UID=me" gives Driver "A}B" and UID "me". Repeated keys are all kept, in
// order.
std::vector<Attribute> parse_connection_string(std::string_view text) {
    std::vector<Attribute> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t equals = text.find('=', i);
        const std::size_t semicolon = text.find(';', i);
        // The next "=" belongs to a later item when a ";" comes before it.
        if (equals == std::string_view::npos ||
            (semicolon != std::string_view::npos && semicolon < equals)) {
            // An item without "=": skipped.
            if (semicolon == std::string_view::npos) break;
            i = semicolon + 1;
            continue;
        }
        std::string_view key = text.substr(i, equals - i);
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        std::string value;
        std::size_t j = equals + 1;
        if (j < text.size() && text[j] == '{') {
            ++j;
            while (j < text.size()) {
                if (text[j] == '}') {
                    // A doubled brace stands for one brace in the value; a single one ends it.
                    // Without a closing brace the value runs to the end of the text.
                    if (j + 1 < text.size() && text[j + 1] == '}') {
                        value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // Whatever stands between the closing brace and the next ";" is ignored.
            const std::size_t end = text.find(';', j);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = text.find(';', j);
            // Taken as it stands: unlike the key, an unbraced value keeps its outer blanks.
            value =
                std::string(text.substr(j, end == std::string_view::npos ? text.npos : end - j));
            i = end == std::string_view::npos ? text.size() : end + 1;
        }
        if (!key.empty()) out.push_back({std::string(key), std::move(value)});
    }
    return out;
}

std::string server_connection_string(std::string_view driver, std::string_view server,
                                     std::string_view database, std::string_view user,
                                     std::string_view password) {
    // The port becomes an attribute of its own and is left out when the server text has none:
    // "db1:5432" is written as "Server=db1;Port=5432;".
    const auto [host, port] = split_port(server);
    std::vector<Attribute> a;
    a.push_back({"Server", std::string(host)});
    if (!port.empty()) a.push_back({"Port", std::string(port)});
    add_driver(a, driver);
    a.push_back({"DSN", ""});
    add_login(a, driver, user, password);
    a.push_back({"Database", std::string(database)});
    return connection_string(a);
}

// With no driver, data source "sales", user "me" and password "a;b" the result is
// "DSN=sales;UID=me;PWD={a;b};".
std::string data_source_connection_string(std::string_view driver, std::string_view dsn,
                                          std::string_view user, std::string_view password) {
    std::vector<Attribute> a;
    add_driver(a, driver);
    a.push_back({"DSN", std::string(dsn)});
    add_login(a, driver, user, password);
    return connection_string(a);
}

// The path is given under two names, as drivers for database files differ in which one they read.
std::string file_connection_string(std::string_view driver, std::string_view path) {
    std::vector<Attribute> a;
    add_driver(a, driver);
    a.push_back({"DBQ", std::string(path)});
    a.push_back({"Database", std::string(path)});
    return connection_string(a);
}

// ---- Identifiers ---------------------------------------------------------------

std::string quote_identifier(std::string_view name, char quote) {
    std::string out(1, quote);
    for (char c : name) {
        if (c == '\0') continue;
        out += c;
        if (c == quote) out += c;
    }
    out += quote;
    return out;
}

// ---- Environment ------------------------------------------------------------------

Environment::Environment() : state_(std::make_shared<EnvironmentState>()) {
    keep_installer_library_loaded();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &state_->env))) {
        state_->env = SQL_NULL_HENV;
        return;
    }
    // The version must be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(state_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
}

Environment::~Environment() = default;
Environment::Environment(Environment&&) noexcept = default;
Environment& Environment::operator=(Environment&&) noexcept = default;

bool Environment::valid() const {
    // The state itself is null once the object has been moved from.
    return state_ && state_->env != SQL_NULL_HENV;
}

// Allocates a connection handle, connects with the given string and asks the database for its
// name. On each early return the local state is destroyed and frees what had been made so far; the
// diagnosis is built before that, while the handle still exists.
Result<Connection> Environment::connect(std::string_view connection_string) const {
    if (!valid()) return Status::failure("HY000", "No ODBC environment");
    if (holds_nul(connection_string))
        return Status::failure("HY090", "Connection string holds a NUL byte");
    // The length is passed to the driver manager as a 16-bit number, 32767 at most.
    if (connection_string.size() > SHRT_MAX)
        return Status::failure("HY090", "Connection string too long");
    auto state = std::make_shared<ConnectionState>();
    state->environment = state_;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, state_->env, &state->dbc);
    if (!SQL_SUCCEEDED(rc)) {
        state->dbc = SQL_NULL_HDBC;
        return diagnose(SQL_HANDLE_ENV, state_->env, rc);
    }
    // An unreachable server must not hold a run up for ever.
    SQLSetConnectAttr(state->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    std::string text(connection_string);
    rc = SQLDriverConnect(state->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                          static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                          SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_DBC, state->dbc, rc);
    // Set only now, since close_handles disconnects only when it is true and a failed attempt has
    // nothing to disconnect.
    state->connected = true;
    std::array<SQLCHAR, 64> dbms{};
    SQLSMALLINT dbms_length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(state->dbc, SQL_DBMS_NAME, dbms.data(),
                                 static_cast<SQLSMALLINT>(dbms.size()), &dbms_length))) {
        // The buffer starts zeroed, so the name is terminated. If the driver can't tell its name,
        // both flags stay false and the general behaviour applies.
        const std::string_view name(reinterpret_cast<const char*>(dbms.data()));
        state->refuses_nul = name == "PostgreSQL";
        state->compiles_only_queries_once = name == "SQLite";
    }
    Connection connection;
    connection.state_ = std::move(state);
    return connection;
}

// Walks the driver manager's list: the first call starts it, the later ones continue until
// SQL_NO_DATA. An error midway returns the failure and drops the entries already read.
Result<std::vector<DataSource>> Environment::data_sources() const {
    if (!valid()) return Status::failure("HY000", "No ODBC environment");
    std::vector<DataSource> out;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        std::array<SQLCHAR, 256> name{};
        std::array<SQLCHAR, 1024> description{};
        SQLSMALLINT name_length = 0;
        SQLSMALLINT description_length = 0;
        SQLRETURN rc =
            SQLDataSources(state_->env, direction, name.data(),
                           static_cast<SQLSMALLINT>(name.size()), &name_length, description.data(),
                           static_cast<SQLSMALLINT>(description.size()), &description_length);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_ENV, state_->env, rc);
        out.push_back({reinterpret_cast<const char*>(name.data()),
                       reinterpret_cast<const char*>(description.data())});
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

// ---- Connection ------------------------------------------------------------------

Connection::Connection() = default;
// Closes explicitly, because dropping the shared state alone would leave the connection open as
// long as a Statement still refers to it.
Connection::~Connection() {
    close();
}
Connection::Connection(Connection&&) noexcept = default;

// Closes the connection held so far before taking over the other; the status of that close is
// lost. The other object is left without state and counts as closed.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

std::uintptr_t Connection::handle() const {
    return is_open() ? reinterpret_cast<std::uintptr_t>(state_->dbc) : 0;
}

bool Connection::is_open() const {
    return state_ && state_->connected;
}

// Statements made here lose their handles even when they still exist. The returned status is that
// of the disconnect; a second call finds no state and succeeds.
Status Connection::close() {
    if (!state_) return {};
    Status status = state_->close_handles();
    state_.reset();
    return status;
}

// Makes an empty statement and registers it with the connection, so that close can free its
// handle. Both prepare and the catalogue calls start from here.
Result<Statement> Connection::allocate() {
    if (!is_open()) return closed_connection();
    auto state = std::make_shared<StatementState>();
    state->connection = state_;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, state_->dbc, &state->stmt);
    if (!SQL_SUCCEEDED(rc)) {
        state->stmt = SQL_NULL_HSTMT;
        return diagnose(SQL_HANDLE_DBC, state_->dbc, rc);
    }
    // Entries of destroyed statements are removed on each allocation, otherwise the list would
    // grow with every statement of a long-lived connection.
    std::erase_if(state_->statements, [](const auto& weak) { return weak.expired(); });
    state_->statements.push_back(state);
    Statement statement;
    statement.state_ = std::move(state);
    return statement;
}

// Returns a statement ready for execute. If the driver refuses the text, the diagnosis is read
// first and the local statement then frees its handle.
Result<Statement> Connection::prepare(std::string_view sql) {
    if (holds_nul(sql)) return Status::failure("HY090", "SQL text holds a NUL byte");
    if (sql.size() > static_cast<std::size_t>(INT_MAX))
        return Status::failure("HY090", "SQL text too long");
    auto statement = allocate();
    if (!statement) return statement;
    SQLHSTMT stmt = statement->state_->stmt;
    std::string text(sql);
    SQLRETURN rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                              static_cast<SQLINTEGER>(text.size()));
    if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_STMT, stmt, rc);
    return statement;
}

// For table t, columns a and b and 2 rows the text is INSERT INTO "t" ("a", "b") VALUES (?, ?),
// (?, ?). Execution then needs columns times rows values, row after row. A `rows` of 0 gives the
// same text as 1.
Result<Statement> Connection::prepare_insert(std::string_view table,
                                             const std::vector<std::string>& columns,
                                             std::size_t rows) {
    std::string sql = "INSERT INTO " + quote(table) + " (";
    std::string markers;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c) {
            sql += ", ";
            markers += ", ";
        }
        sql += quote(columns[c]);
        markers += "?";
    }
    sql += ") VALUES (" + markers + ")";
    for (std::size_t r = 1; r < rows; ++r) sql += ", (" + markers + ")";
    if (is_open() && state_->compiles_only_queries_once) {
        // Led by a WITH clause, the insert reads as a query to the SQLite
        // driver and is compiled once, here, instead of on every execution.
        // Refused (a missing table, a SQLite without WITH), the plain form is
        // prepared instead, and its executions report what is wrong.
        auto once = prepare("WITH " + quote("zk_row") + " AS (SELECT 1) " + sql);
        if (once) {
            // Makes row_count answer -1 for this form instead of passing on the driver's number.
            once->state_->rows_uncounted = true;
            return once;
        }
    }
    return prepare(sql);
}

// Prepares, executes and frees in one call. The value is the number of rows touched, or -1 when it
// is not known, so -1 does not mean failure.
Result<std::int64_t> Connection::execute(std::string_view sql, const Params& params) {
    auto statement = prepare(sql);
    if (!statement) return statement.status();
    if (Status s = statement->execute(params); !s) return s;
    return statement->row_count();
}

// For statements that return rows. One without a result set is still carried out, but then fails
// with state 24000 when its rows are fetched. All rows are held in memory.
Result<ResultSet> Connection::query(std::string_view sql, const Params& params) {
    auto statement = prepare(sql);
    if (!statement) return statement.status();
    if (Status s = statement->execute(params); !s) return s;
    ResultSet out;
    auto columns = statement->result_columns();
    if (!columns) return columns.status();
    out.columns = std::move(columns).value();
    auto rows = statement->fetch_all();
    if (!rows) return rows.status();
    out.rows = std::move(rows).value();
    return out;
}

Status Connection::set_autocommit(bool on) {
    if (!is_open()) return closed_connection();
    // The attribute is an integer that travels inside the pointer argument; it is not an address.
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    return check(SQL_HANDLE_DBC, state_->dbc,
                 SQLSetConnectAttr(state_->dbc, SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER));
}

// Has a purpose only after set_autocommit(false); with autocommit on, each statement is already
// its own transaction.
Status Connection::commit() {
    if (!is_open()) return closed_connection();
    return check(SQL_HANDLE_DBC, state_->dbc, SQLEndTran(SQL_HANDLE_DBC, state_->dbc, SQL_COMMIT));
}

Status Connection::rollback() {
    if (!is_open()) return closed_connection();
    return check(SQL_HANDLE_DBC, state_->dbc,
                 SQLEndTran(SQL_HANDLE_DBC, state_->dbc, SQL_ROLLBACK));
}

char Connection::identifier_quote() {
    if (!is_open()) return '"';
    // Asked once per connection and then remembered, the fallback included, so quoting many names
    // costs a single driver call.
    if (state_->quote == 0) {
        std::array<SQLCHAR, 8> buffer{};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetInfo(state_->dbc, SQL_IDENTIFIER_QUOTE_CHAR, buffer.data(),
                                  static_cast<SQLSMALLINT>(buffer.size()), &length);
        const char c = static_cast<char>(buffer[0]);
        // A blank means the driver knows no quoting; the standard quote is tried then.
        state_->quote = SQL_SUCCEEDED(rc) && length >= 1 && c != ' ' && c != '\0' ? c : '"';
    }
    return state_->quote;
}

std::string Connection::dbms_name() {
    if (!is_open()) return "";
    std::array<SQLCHAR, 256> buffer{};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(state_->dbc, SQL_DBMS_NAME, buffer.data(),
                              static_cast<SQLSMALLINT>(buffer.size()), &length);
    if (!SQL_SUCCEEDED(rc)) return "";
    // The reported length may exceed the buffer when the name was cut, so it is limited to the 255
    // characters that can be there.
    return std::string(
        reinterpret_cast<const char*>(buffer.data()),
        std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                              buffer.size() - 1));
}

// Before the connection is open the standard double quote is used, without remembering it.
std::string Connection::quote(std::string_view name) {
    return quote_identifier(name, identifier_quote());
}

Result<std::vector<TableInfo>> Connection::tables() {
    if (!is_open()) return closed_connection();
    auto statement = allocate();
    if (!statement) return statement.status();
    SQLHSTMT stmt = statement->state_->stmt;
    // All filters are null, so the driver lists every table, view and other table type it knows in
    // any catalog and schema.
    SQLRETURN rc = SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_STMT, stmt, rc);
    // The catalogue call bypasses execute, which would have described the result; without this
    // line fetch would see no columns.
    describe_result(*statement->state_);
    auto rows = statement->fetch_all();
    if (!rows) return rows.status();
    std::vector<TableInfo> out;
    for (const Row& row : *rows) {
        if (row.size() < 4) continue;
        out.push_back({text_of(row[0]), text_of(row[1]), text_of(row[2]), text_of(row[3])});
    }
    return out;
}

// Asks the driver's catalogue for the columns of one table. An unknown table gives an empty list
// and not a failure. Length and decimals come from the catalogue row, then from the declared type
// where that states them.
Result<std::vector<ColumnInfo>> Connection::columns(std::string_view table) {
    if (!is_open()) return closed_connection();
    if (holds_nul(table)) return Status::failure("HY090", "Table name holds a NUL byte");
    // The table argument is a search pattern: its '%' and '_' are escaped when
    // the driver names an escape, and the rows are checked for the exact name.
    std::array<SQLCHAR, 8> escape_buffer{};
    SQLSMALLINT escape_length = 0;
    std::string pattern;
    const bool have_escape =
        SQL_SUCCEEDED(SQLGetInfo(state_->dbc, SQL_SEARCH_PATTERN_ESCAPE, escape_buffer.data(),
                                 static_cast<SQLSMALLINT>(escape_buffer.size()), &escape_length)) &&
        escape_length == 1;
    const char escape = static_cast<char>(escape_buffer[0]);
    for (char c : table) {
        // With a backslash as escape, "order_items" is sent as "order\_items". Without an escape
        // the pattern also matches "orderXitems", whose rows the comparison below drops.
        if (have_escape && (c == '%' || c == '_' || c == escape)) pattern += escape;
        pattern += c;
    }
    if (pattern.size() > SHRT_MAX) return Status::failure("HY090", "Table name too long");

    auto statement = allocate();
    if (!statement) return statement.status();
    SQLHSTMT stmt = statement->state_->stmt;
    SQLRETURN rc =
        SQLColumns(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(pattern.data()),
                   static_cast<SQLSMALLINT>(pattern.size()), nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_STMT, stmt, rc);
    describe_result(*statement->state_);
    auto rows = statement->fetch_all();
    if (!rows) return rows.status();
    std::vector<ColumnInfo> out;
    std::optional<std::pair<std::string, std::string>> owner;  // catalog and schema
    for (const Row& row : *rows) {
        // The fields are read by the fixed positions of the ODBC column list, the last used being
        // index 10, so shorter rows are passed over. The comparison is exact, upper and lower case
        // included.
        if (row.size() < 11 || text_of(row[2]) != table) continue;
        // The first catalog and schema holding the table win, when several do.
        std::pair<std::string, std::string> this_owner{text_of(row[0]), text_of(row[1])};
        if (!owner) owner = this_owner;
        if (*owner != this_owner) continue;
        ColumnInfo c;
        c.name = text_of(row[3]);
        c.sql_type = static_cast<int>(to_int(row[4]));
        c.type_name = text_of(row[5]);
        c.length = to_int(row[6]);
        c.decimals = has_decimals(c.sql_type) ? static_cast<int>(to_int(row[8])) : 0;
        // A driver that doesn't know reports a third value, and such a column counts as nullable.
        c.nullable = to_int(row[10]) != SQL_NO_NULLS;
        apply_declared_size(c);
        out.push_back(std::move(c));
    }
    return out;
}

// ---- Statement ------------------------------------------------------------------

Statement::Statement() = default;
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

// Views the strings without copying them and passes NULL on as an empty optional; the overload
// below copies the values into its own buffers.
Status Statement::execute(const Params& params) {
    const std::vector<std::optional<std::string_view>> views(params.begin(), params.end());
    return execute(ParamViews(views));
}

// Runs the prepared statement with one value per marker, in order. It can be called again and
// again: the earlier result set is closed, the values are copied into the bound buffers, and
// binding is repeated only where a buffer has moved. The new result is then described for fetch.
Status Statement::execute(ParamViews params) {
    if (!state_ || state_->stmt == SQL_NULL_HSTMT) return closed_connection();
    StatementState& state = *state_;
    SQLHSTMT stmt = state.stmt;
    // Ends an open cursor from the last execution, without which the driver may refuse to run
    // again. The preparation and the bound parameters are kept.
    SQLFreeStmt(stmt, SQL_CLOSE);
    state.column_count = 0;
    state.column_types.clear();

    // Asked once and remembered. If the driver can't count, the value stays -1 and the check below
    // is skipped.
    if (state.markers < 0 && !SQL_SUCCEEDED(SQLNumParams(stmt, &state.markers))) state.markers = -1;
    if (state.markers >= 0 && static_cast<std::size_t>(state.markers) != params.size()) {
        return Status::failure("07002", "The statement has " + std::to_string(state.markers) +
                                            " parameter markers but " +
                                            std::to_string(params.size()) + " values were given");
    }
    // Checked for all values before any buffer is changed, so a refused call leaves the bound
    // values as they were.
    if (state.connection->refuses_nul) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (params[i] && holds_nul(*params[i]))
                return Status::failure("22021", "Parameter " + std::to_string(i + 1) +
                                                    " holds a NUL byte, which the database "
                                                    "cannot store in text");
        }
    }
    // The old bindings are released before the vectors are refilled, since they point into storage
    // that is about to be replaced.
    if (state.param_data.size() != params.size()) {
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        state.param_data.assign(params.size(), std::string());
        state.param_length.assign(params.size(), 0);
        state.param_bound.assign(params.size(), nullptr);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        std::string& data = state.param_data[i];
        SQLLEN& length = state.param_length[i];
        if (params[i]) {
            data.assign(*params[i]);
            // A value without a NUL byte goes as a terminated string (the
            // buffer's own terminator), which the SQLite driver binds in place;
            // given a length, it copies the value on every execution.
            length = holds_nul(data) ? static_cast<SQLLEN>(data.size()) : SQL_NTS;
        } else {
            length = SQL_NULL_DATA;
        }
        // The driver reads the buffer and `length` through their addresses at execution, so
        // writing the new value was enough. A buffer at the same address needs no new binding, for
        // NULL as well.
        if (state.param_bound[i] == data.data()) continue;
        // The column size is the buffer's room, which no value bound from it exceeds.
        const SQLULEN room = std::max<SQLULEN>(data.capacity(), 1);
        SQLRETURN rc =
            SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                             SQL_VARCHAR, room, 0, data.data(), static_cast<SQLLEN>(room), &length);
        if (!SQL_SUCCEEDED(rc)) {
            // Forgets the binding, so that the next execution tries it again instead of trusting
            // the old address.
            state.param_bound[i] = nullptr;
            return diagnose(SQL_HANDLE_STMT, stmt, rc);
        }
        state.param_bound[i] = data.data();
    }
    SQLRETURN rc = SQLExecute(stmt);
    // SQL_NO_DATA: an update or delete that touched no row.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return diagnose(SQL_HANDLE_STMT, stmt, rc);
    // An insert or update has no columns, and the count of 0 makes a later fetch fail with a clear
    // state.
    describe_result(state);
    return {};
}

// Rows touched by the last execution, or -1 when there is no count to give. What a driver answers
// after a SELECT differs, so don't rely on it there.
std::int64_t Statement::row_count() {
    if (!state_ || state_->stmt == SQL_NULL_HSTMT || state_->rows_uncounted) return -1;
    SQLLEN count = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(state_->stmt, &count))) return -1;
    return count;
}

// Describes the columns of the last execution; with no result set the list is empty. Unlike
// Connection::columns, the sizes are taken as the driver describes them, with no look at the
// declared type.
Result<std::vector<ColumnInfo>> Statement::result_columns() {
    if (!state_ || state_->stmt == SQL_NULL_HSTMT) return closed_connection();
    SQLHSTMT stmt = state_->stmt;
    std::vector<ColumnInfo> out;
    for (SQLSMALLINT i = 1; i <= state_->column_count; ++i) {
        std::array<SQLCHAR, 512> name{};
        SQLSMALLINT name_length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        SQLRETURN rc = SQLDescribeCol(stmt, static_cast<SQLUSMALLINT>(i), name.data(),
                                      static_cast<SQLSMALLINT>(name.size()), &name_length, &type,
                                      &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_STMT, stmt, rc);
        std::array<SQLCHAR, 256> type_name{};
        SQLSMALLINT type_name_length = 0;
        SQLColAttribute(stmt, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME, type_name.data(),
                        static_cast<SQLSMALLINT>(type_name.size()), &type_name_length, nullptr);
        ColumnInfo c;
        c.name = reinterpret_cast<const char*>(name.data());
        c.type_name = reinterpret_cast<const char*>(type_name.data());
        c.sql_type = type;
        c.length = static_cast<std::int64_t>(size);
        c.decimals = digits;
        c.nullable = nullable != SQL_NO_NULLS;
        out.push_back(std::move(c));
    }
    return out;
}

// Three outcomes: a failed Result on error, an empty optional after the last row, and a row
// otherwise. State 24000 answers a call made when the last execution opened no result set.
Result<std::optional<Row>> Statement::fetch() {
    if (!state_ || state_->stmt == SQL_NULL_HSTMT) return closed_connection();
    if (state_->column_count == 0) return Status::failure("24000", "No result set to fetch from");
    SQLHSTMT stmt = state_->stmt;
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) return std::optional<Row>{};
    if (!SQL_SUCCEEDED(rc)) return diagnose(SQL_HANDLE_STMT, stmt, rc);
    Row row;
    row.reserve(static_cast<std::size_t>(state_->column_count));
    // Columns are read from left to right, the one order every driver supports for SQLGetData.
    for (SQLSMALLINT i = 1; i <= state_->column_count; ++i) {
        const std::size_t index = static_cast<std::size_t>(i - 1);
        const bool as_bytes =
            index < state_->column_types.size() && is_binary_type(state_->column_types[index]);
        auto value = read_column(stmt, static_cast<SQLUSMALLINT>(i), as_bytes);
        if (!value) return value.status();
        row.push_back(std::move(value).value());
    }
    return std::optional<Row>{std::move(row)};
}

// Reads from the current position to the end, so rows already taken by fetch are not included. An
// error in the middle returns only the failure, without the rows read before it.
Result<std::vector<Row>> Statement::fetch_all() {
    std::vector<Row> rows;
    for (;;) {
        auto row = fetch();
        if (!row) return row.status();
        if (!*row) break;
        // The first star opens the Result and the second the optional; the row is moved, which
        // spares copying its strings.
        rows.push_back(std::move(**row));
    }
    return rows;
}

}  // namespace zk::odbc
