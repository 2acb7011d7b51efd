// ODBC access through the unixODBC driver manager, RAII over its handles:
// connection strings, connections, prepared statements with bound text
// parameters, transactions, identifier quoting and the catalog (data sources,
// tables, columns). Failures come back as values (Status, Result<T>) carrying
// the diagnostic records of the driver manager or the driver; nothing throws.
//
// Connection strings. Attributes are written "Key=Value;". A value holding
// ';', '{' or '}', or beginning or ending with a blank, goes in braces with
// every '}' doubled ("PWD={S3cret;pw}"), so no value can add attributes. The
// Driver value is always written in braces. The three connection forms of the
// table writer, table builder and ODBC viewer build these strings:
//
//   form 0, server:      Server=host;[Port=n;]Driver={d};DSN=;UID=u;PWD=p;Database=db;
//   form 1, data source: Driver={d};DSN=name;UID=u;PWD=p;
//   form 2, file:        Driver={d};DBQ=path;Database=path;
//
// Known to work here with Debian's drivers as /etc/odbcinst.ini registers them:
//   SQLite3 (libsqliteodbc): the database file is Database=path (it ignores
//     Server, UID, PWD and DBQ, which is why form 2 also passes Database=).
//     Form 0 with SQLite3 takes the file path as its database.
//   PostgreSQL Unicode (odbc-postgresql): Server, Port, Database, UID, PWD.
//     Form 0 takes a server written "host:port" apart into Server and Port.
// A Driver attribute is left out when the driver name is empty, so that form 1
// can take the driver from the data source's own definition in odbc.ini.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk::odbc {

// Outcome of a call. When !ok: `sqlstate` and `native_error` are those of the
// first diagnostic record that is an error (not an "01" warning), else of the
// first record; `message` holds every record as "SQLSTATE text", one a line.
struct Status {
    bool ok = true;
    std::string sqlstate;
    std::int64_t native_error = 0;
    std::string message;

    explicit operator bool() const { return ok; }
    // A failure made by this layer (bad argument, closed handle).
    static Status failure(std::string_view sqlstate, std::string_view message);
};

// A value or the Status saying why there is none. `value()` of a failed
// result is a default-made T.
template <typename T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
    Result(Status status) : status_(std::move(status)) { status_.ok = false; }  // NOLINT

    bool ok() const { return status_.ok; }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return status_; }
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T&& value() && { return std::move(value_); }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& operator*() & { return value_; }
    const T& operator*() const& { return value_; }

  private:
    Status status_;
    T value_{};
};

// ---- Connection strings -------------------------------------------------

struct Attribute {
    std::string key;
    std::string value;
    bool operator==(const Attribute&) const = default;
};

// `value` as it must stand after "Key=": unchanged, or in braces with '}'
// doubled when it holds ';', '{' or '}' or begins or ends with a blank.
// `always_brace` braces it in any case.
std::string escape_value(std::string_view value, bool always_brace = false);

// "Key=Value;" for every attribute, values escaped. Keys are trimmed and lose
// the characters ODBC does not allow in a keyword ([]{}(),;?*=!@ and NUL); an
// attribute whose key is then empty is left out.
std::string connection_string(const std::vector<Attribute>& attributes);

// The attributes of a connection string, braces undone ("}}" is '}'). Keys
// are trimmed of blanks; unbraced values are kept as written.
std::vector<Attribute> parse_connection_string(std::string_view text);

// Form 0: server, driver, empty DSN, user, password, database.
std::string server_connection_string(std::string_view driver, std::string_view server,
                                     std::string_view database, std::string_view user,
                                     std::string_view password);
// Form 1: driver, data source name, user, password.
std::string data_source_connection_string(std::string_view driver, std::string_view dsn,
                                          std::string_view user, std::string_view password);
// Form 2: driver and a database file. The table writer passes server + data
// source + separator + table name as `path`; the viewer passes its server.
std::string file_connection_string(std::string_view driver, std::string_view path);

// ---- Identifiers ----------------------------------------------------------

// `name` between `quote` characters, each `quote` inside doubled and NUL
// bytes dropped: "a ""b""" for a "b".
std::string quote_identifier(std::string_view name, char quote = '"');

// ---- Data ------------------------------------------------------------------

using Value = std::optional<std::string>;  // std::nullopt is SQL NULL
using Row = std::vector<Value>;
using Params = std::vector<Value>;
// Parameter values that the statement copies into its own buffers.
using ParamViews = std::span<const std::optional<std::string_view>>;

// A column of a table (catalog) or of a result set.
struct ColumnInfo {
    std::string name;
    std::string type_name;    // the data source's own name, "varchar", "char" ...
    int sql_type = 0;         // SQL_CHAR, SQL_VARCHAR, SQL_INTEGER ... (sql.h)
    std::int64_t length = 0;  // column size: characters for text, digits for numbers
    int decimals = 0;
    bool nullable = true;
};

struct TableInfo {
    std::string catalog;
    std::string schema;
    std::string name;
    std::string type;  // "TABLE", "VIEW" ...
};

struct DataSource {
    std::string name;
    std::string description;  // usually the driver's name
};

struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<Row> rows;
};

// ---- Handles --------------------------------------------------------------

class Connection;
class Statement;

namespace detail {
struct EnvironmentState;
struct ConnectionState;
struct StatementState;
}  // namespace detail

// The ODBC environment (ODBC 3 behaviour). Connections and statements keep
// what they need alive, so any destruction order is safe.
class Environment {
  public:
    Environment();
    ~Environment();
    Environment(Environment&&) noexcept;
    Environment& operator=(Environment&&) noexcept;
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // False when the driver manager gave no environment (every call then fails).
    bool valid() const;

    // Connects without prompting, waiting at most 30 seconds for the login. A
    // string holding a NUL byte is refused.
    Result<Connection> connect(std::string_view connection_string) const;

    // User and system data sources, in the driver manager's order.
    Result<std::vector<DataSource>> data_sources() const;

  private:
    std::shared_ptr<detail::EnvironmentState> state_;
};

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool is_open() const;
    // The driver manager's handle of the connection as a number (for logs);
    // 0 when not open.
    std::uintptr_t handle() const;
    // Disconnects now (also done by the destructor). Statements made on the
    // connection are closed with it and fail afterwards.
    Status close();

    // A statement prepared for execution. SQL text holding a NUL byte is refused.
    Result<Statement> prepare(std::string_view sql);
    // An INSERT of `rows` rows into `table` (a VALUES list of `rows` groups),
    // a parameter marker for each of `columns` (names quoted) in each group,
    // prepared to be executed many times; the parameters go row after row.
    Result<Statement> prepare_insert(std::string_view table,
                                     const std::vector<std::string>& columns,
                                     std::size_t rows = 1);
    // Prepares, binds `params`, executes; the number of rows affected (-1 when
    // the driver does not say).
    Result<std::int64_t> execute(std::string_view sql, const Params& params = {});
    // Prepares, binds, executes and fetches every row.
    Result<ResultSet> query(std::string_view sql, const Params& params = {});

    // Autocommit is on after connecting; off, changes wait for commit/rollback.
    Status set_autocommit(bool on);
    Status commit();
    Status rollback();

    // The identifier quote character the driver reports ('"' when it reports
    // none), and a name quoted with it.
    char identifier_quote();
    std::string quote(std::string_view name);
    // The database product's name as the driver reports it ("PostgreSQL",
    // "SQLite" ...); empty when it does not say.
    std::string dbms_name();

    // All tables (every type the driver lists), and the columns of the table of
    // exactly this name, in table order.
    Result<std::vector<TableInfo>> tables();
    Result<std::vector<ColumnInfo>> columns(std::string_view table);

  private:
    friend class Environment;
    // A statement handle on this connection, not yet prepared.
    Result<Statement> allocate();
    std::shared_ptr<detail::ConnectionState> state_;
};

// A prepared statement. Parameters are bound as text (SQL_C_CHAR), terminated
// or, when holding a NUL byte, with their exact length, so they may hold
// quotes, semicolons and NUL bytes. They stay bound from one execution to the
// next, each value copied into its parameter's buffer. A NUL byte is stored
// where the database's text can hold it (SQLite); PostgreSQL's cannot, and a
// value holding one is refused with SQLSTATE 22021 rather than cut short.
// Character columns come back byte for byte, other types in the driver's text
// form.
class Statement {
  public:
    Statement();
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds `params` to the markers in order and executes. Any result of an
    // earlier execution is closed first.
    Status execute(const Params& params = {});
    Status execute(ParamViews params);
    // Rows affected by the last execution; -1 when unknown (always so for an
    // insert from Connection::prepare_insert on SQLite).
    std::int64_t row_count();
    // Columns of the current result set.
    Result<std::vector<ColumnInfo>> result_columns();
    // The next row as text (numbers and dates in the driver's text form), or
    // std::nullopt after the last row.
    Result<std::optional<Row>> fetch();
    // Every remaining row.
    Result<std::vector<Row>> fetch_all();

  private:
    friend class Connection;
    std::shared_ptr<detail::StatementState> state_;
};

}  // namespace zk::odbc
