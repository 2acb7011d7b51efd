/*
 * Covers the ODBC layer in two stages. The first tests are pure text work: escaping values,
 * building and parsing connection strings, and quoting identifiers. The later ones run against
 * real databases through a fixture that is instantiated for SQLite and PostgreSQL, opens a
 * connection before each test and drops the tables the test named afterwards. PostgreSQL tests are
 * skipped unless ZK_PG_CONNECTION holds a connection string, while SQLite uses a file in a
 * temporary folder. Several database tests reuse the string helpers to alter or take apart the
 * fixture's connection text.
 */
#include "platform/odbc/odbc.h"

#include "common/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "support/test_support.h"

namespace zk::odbc {
namespace {

// ---- Connection strings and identifiers (no database) ----------------------

TEST(EscapeValue, BracesOnlyWhatCouldEndOrOpenAnAttribute) {
    struct Case {
        std::string_view value;
        std::string_view escaped;
    };
    // A value is wrapped in braces when it holds a semicolon or a brace or has a blank at either
    // end; '=' and inner blanks need none. Inside the braces only '}' is doubled: a}b gives
    // {a}}b}, and {x} gives {{x}}}, where the first two closing braces are the value's own and the
    // third ends it.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"S3cret;pw", "{S3cret;pw}"},
        {"a}b", "{a}}b}"},
        {"{x}", "{{x}}}"},
        {"a=b", "a=b"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"in side", "in side"},
        {"}", "{}}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_value(c.value), c.escaped) << c.value;
    // The second argument forces the braces even where the value has no need of them, as the
    // Driver attribute gets in the forms below.
    EXPECT_EQ(escape_value("SQLite3", true), "{SQLite3}");
}

TEST(ConnectionString, HostileValuesComeBackAsTheyWentIn) {
    const std::vector<Attribute> attributes = {
        {"Driver", "PostgreSQL Unicode"},
        {"UID", "zk"},
        {"PWD", "S3cret;pw"},
        {"X", "}{;DSN=other;PWD={"},
        {"Y", "}}"},
        {"Z", " pad "},
        {"Empty", ""},
        {"Last", "a=b=c"},
    };
    // X is written as {}}{;DSN=other;PWD={} so its semicolons stay inside one braced value. The
    // find check below ties the first "DSN=other" to the copy inside that value. Were the text
    // absent altogether, npos + 2 would wrap round to 1 and the check would fail as well.
    const std::string text = connection_string(attributes);
    EXPECT_EQ(parse_connection_string(text), attributes) << text;
    // Nothing but the attributes above reaches the driver: no DSN or second PWD was added.
    EXPECT_EQ(text.find("DSN=other"), text.find("{;DSN=other") + 2) << text;
    EXPECT_EQ(parse_connection_string(text).size(), attributes.size());

    // Values made of the characters that matter, in every arrangement a fixed
    // random walk reaches.
    std::mt19937 random(12345);
    // The seed is fixed and the engine is used without a distribution, so the sequence is the same
    // on each run and platform and a failing round can be repeated.
    const std::string_view alphabet = ";{}= ax";
    for (int round = 0; round < 3000; ++round) {
        std::vector<Attribute> made;
        // Three attributes in a row let a value that ends too early or too late show up in its
        // neighbour. Lengths run from 0 to 6, so empty values occur too.
        for (int n = 0; n < 3; ++n) {
            std::string value(random() % 7, ' ');
            for (char& c : value) c = alphabet[random() % alphabet.size()];
            made.push_back({"K" + std::to_string(n), value});
        }
        const std::string made_text = connection_string(made);
        ASSERT_EQ(parse_connection_string(made_text), made) << made_text;
    }
}

TEST(ConnectionString, KeysCannotCarryAttributes) {
    // Semicolons and equals signs are dropped from a key and outer blanks are trimmed. "=;" has
    // nothing left, so its value y disappears with it.
    EXPECT_EQ(connection_string({{"PWD;DSN", "x"}, {"=;", "y"}, {" Port ", "1"}}),
              "PWDDSN=x;Port=1;");
    // The parser skips a piece without '=', such as junk, and ignores what stands between a
    // closing brace and the next semicolon: {b;c}d reads as b;c. The last attribute needs no
    // semicolon.
    EXPECT_EQ(parse_connection_string(" Port =1;junk;A={b;c}d;B=e"),
              (std::vector<Attribute>{{"Port", "1"}, {"A", "b;c"}, {"B", "e"}}));
}

TEST(ConnectionForms, CarryTheirItemsEscaped) {
    struct Case {
        std::string text;
        std::string_view expected;
    };
    // A server address is split at the colon only when a host and a numeric port result, so
    // host:54x stays whole under Server. An empty server marks a database file, and then UID and
    // PWD are left out. The driver is braced in each form that names one, while an empty driver in
    // the data source form leaves the attribute out.
    const Case cases[] = {
        {server_connection_string("PostgreSQL Unicode", "127.0.0.1:5432", "zkdb", "zk",
                                  "S3cret;pw"),
         "Server=127.0.0.1;Port=5432;Driver={PostgreSQL Unicode};DSN=;UID=zk;PWD={S3cret;pw};"
         "Database=zkdb;"},
        // A database file has no login.
        {server_connection_string("SQLite3", "", "/tmp/a b.sqlite", "u", "S3cret;pw"),
         "Server=;Driver={SQLite3};DSN=;Database=/tmp/a b.sqlite;"},
        // Not a host and port: kept whole.
        {server_connection_string("D", "::1", "db", "u", "p"),
         "Server=::1;Driver={D};DSN=;UID=u;PWD=p;Database=db;"},
        {server_connection_string("D", "host:54x", "db", "u", "p"),
         "Server=host:54x;Driver={D};DSN=;UID=u;PWD=p;Database=db;"},
        {data_source_connection_string("D", "claims", "u", "p}w"),
         "Driver={D};DSN=claims;UID=u;PWD={p}}w};"},
        {data_source_connection_string("", "claims", "u", "p"), "DSN=claims;UID=u;PWD=p;"},
        {file_connection_string("SQLite3", "/data/db;x/CLAIMS"),
         "Driver={SQLite3};DBQ={/data/db;x/CLAIMS};Database={/data/db;x/CLAIMS};"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(QuoteIdentifier, DoublesTheQuoteAndDropsNul) {
    EXPECT_EQ(quote_identifier("CLAIMS"), "\"CLAIMS\"");
    // Each of the two inner quotes is doubled and one more is put at each end.
    EXPECT_EQ(quote_identifier("a \"b\""), "\"a \"\"b\"\"\"");
    // The doubled quote keeps the rest of the text inside the name, so it cannot start a second
    // statement.
    EXPECT_EQ(quote_identifier("x\"; DROP TABLE y; --"), "\"x\"\"; DROP TABLE y; --\"");
    // The length is given because a view made from the bare literal would end at the NUL.
    EXPECT_EQ(quote_identifier(std::string_view("a\0b", 3)), "\"ab\"");
    EXPECT_EQ(quote_identifier("a`b", '`'), "`a``b`");
}

// ---- Both drivers ---------------------------------------------------------------

enum class Kind { kSqlite, kPostgres };

// A folder of its own for each test, removed with its content.
class TempFolder {
  public:
    // mkdtemp replaces the X's in place, so it needs a writable buffer. If it fails, path_ stays
    // empty: SetUp then stops the test and the destructor removes nothing.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk_odbc_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        // The overload with an error code does not report failures by throwing, which would end
        // the program when it happens in a destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // Two copies would both remove the same folder, the first while the other is still using it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// An unset variable and an empty one both give "", which callers take as not configured. The null
// check matters because a std::string cannot be built from a null pointer.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

using test::ScopedEnv;

// Parsing first means the value comes back unescaped, ready to be passed to a builder that escapes
// it again. A missing key gives "", and the first match wins when a key is repeated.
std::string attribute(const std::string& text, std::string_view key) {
    for (const Attribute& a : parse_connection_string(text)) {
        if (iequals(a.key, key)) return a.value;
    }
    return "";
}

// `text` with the value of `key` replaced.
std::string with_attribute(const std::string& text, std::string_view key, std::string value) {
    // The text is parsed and rebuilt, so the new value is escaped like the others. A key that is
    // not there is not added, which means the caller must start from a text that has it.
    std::vector<Attribute> attributes = parse_connection_string(text);
    for (Attribute& a : attributes) {
        if (iequals(a.key, key)) a.value = value;
    }
    return connection_string(attributes);
}

// A value as a failure message shows it: long ones by length and ends.
std::string shown(const Value& v) {
    // NULL is shown without quotes and text with them, so a null and an empty string stay apart
    // when two results of this function are compared. Above 60 bytes the result carries the length
    // and the first and last 20 bytes.
    if (!v) return "NULL";
    if (v->size() <= 60) return "\"" + *v + "\"";
    return std::to_string(v->size()) + " bytes \"" + v->substr(0, 20) + "..." +
           v->substr(v->size() - 20) + "\"";
}

// The expression is evaluated once, into a local, and the loop makes the macro act as one
// statement after an if. A failed ASSERT_TRUE returns from the enclosing function, so this can be
// used only where the function returns void.
#define ASSERT_OK(expr)                                   \
    do {                                                  \
        const Status zk_result_ = (expr);                 \
        ASSERT_TRUE(zk_result_.ok) << zk_result_.message; \
    } while (0)

// Gives each test an open connection to the database its parameter names. Tests reach their tables
// through table_name(), which also records them for TearDown.
class DriverTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        if (GetParam() == Kind::kPostgres) {
            connection_text_ = env_text("ZK_PG_CONNECTION");
            // The skip leaves SetUp at once, before anything connects, and the test body does not
            // run.
            if (connection_text_.empty()) GTEST_SKIP() << "ZK_PG_CONNECTION is not set";
        } else {
            // The file does not exist yet; SQLite makes it, and each test starts from an empty
            // database.
            database_path_ = folder_.path() + "/test.sqlite";
            connection_text_ =
                connection_string({{"Driver", "SQLite3"}, {"Database", database_path_}});
        }
        auto connection = environment_.connect(connection_text_);
        ASSERT_TRUE(connection) << connection.status().message;
        db_ = std::move(connection).value();
    }

    void TearDown() override {
        // This runs even after a skipped or failed SetUp, when created_ is still empty and db_ is
        // not touched. The results are ignored because some recorded names belong to tables that a
        // test meant to be missing.
        for (const std::string& table : created_) db_.execute("DROP TABLE " + db_.quote(table));
    }

    // A table name of this test, unique to this process, since the test
    // programs run side by side on one PostgreSQL database.
    std::string table_name(std::string_view base) {
        // The blank before the process number makes quoting necessary wherever the name is used in
        // SQL. The name is recorded before the table exists, so a test that stops halfway still
        // gets its table dropped.
        std::string name = std::string(base) + " " + std::to_string(getpid());
        created_.push_back(name);
        return name;
    }

    std::int64_t count_rows(const std::string& table) {
        // Any failure gives -1, which no real count can equal, so callers can compare the result
        // without checking a status.
        auto result = db_.query("SELECT COUNT(*) FROM " + db_.quote(table));
        if (!result || result->rows.size() != 1 || !result->rows[0][0]) return -1;
        return std::stoll(*result->rows[0][0]);
    }

    // Members are destroyed in reverse order: the connection goes before the folder that holds its
    // SQLite file, and before the environment it came from.
    Environment environment_;
    TempFolder folder_;
    std::string connection_text_;
    std::string database_path_;  // SQLite only
    Connection db_;
    std::vector<std::string> created_;
};

TEST_P(DriverTest, HostileValuesRoundTripThroughBoundParametersAndQuotedNames) {
    const std::string table = table_name("zk \"odd\" table;");
    // Both names are already quoted here and are spliced into the SQL below as they are. The
    // second contains a quote, so the doubling is tried on a real column.
    const std::string key = db_.quote("key col"), value = db_.quote("val\"ue");
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (" + key + " varchar(20), " +
                          value + " varchar(20000))")
                  .status());
    struct Case {
        std::string key;
        Value value;
    };
    // The key finds the row again and labels a failure. The question marks in "markers" must
    // arrive as text and not be counted as parameters. The long values total 4095, 4096 and 9001
    // bytes, for instance 4091 x's plus the four of "|end", and that tail shows that the last
    // piece was read.
    std::vector<Case> cases = {
        {"quote", "O'NEIL"},
        {"quotes", "say \"hi\" ''"},
        {"injection", "x'); DROP TABLE t; --"},
        {"semicolons", ";a;;b;"},
        {"keywords", "SELECT * FROM WHERE NULL OR 1=1"},
        {"markers", "? ?"},
        {"braces", "{}}{"},
        {"bytes", "caf\xc3\xa9 \x7f~"},
        {"empty", ""},
        {"null", std::nullopt},
        {"k'ey;--", "key with a quote"},
        // Around and beyond the size of one fetch piece.
        {"long 4095", std::string(4091, 'x') + "|end"},
        {"long 4096", std::string(4092, 'y') + "|end"},
        {"long 9001", std::string(8997, 'z') + "|end"},
    };
    // One prepared statement takes every row. Short, empty, null and long values follow each other
    // through it, so a length or null flag left from the row before would change what is stored.
    auto insert = db_.prepare("INSERT INTO " + db_.quote(table) + " VALUES (?, ?)");
    ASSERT_TRUE(insert) << insert.status().message;
    for (const Case& c : cases) {
        EXPECT_TRUE(insert->execute({c.key, c.value})) << c.key;
        EXPECT_EQ(insert->row_count(), 1) << c.key;
    }

    auto select =
        db_.prepare("SELECT " + value + " FROM " + db_.quote(table) + " WHERE " + key + " = ?");
    ASSERT_TRUE(select) << select.status().message;
    for (const Case& c : cases) {
        // The same statement is run again for each key, so fetch_all() has to leave it ready for
        // another execute().
        ASSERT_OK(select->execute({c.key}));
        auto rows = select->fetch_all();
        ASSERT_TRUE(rows) << rows.status().message;
        ASSERT_EQ(rows->size(), 1u) << c.key;
        ASSERT_EQ((*rows)[0].size(), 1u);
        // Going through shown() keeps the message short for the 9001-byte value and still tells
        // the null case from the empty one.
        EXPECT_EQ(shown((*rows)[0][0]), shown(c.value)) << c.key;
    }
    // The total shows that no value ran as SQL: the table is still there and has one row for each
    // case.
    EXPECT_EQ(count_rows(table), static_cast<std::int64_t>(cases.size()));

    // NUL bytes: SQLite stores them (its driver hands text back only up to the
    // first NUL, so the value is read as bytes); PostgreSQL text cannot hold
    // them, and the value is refused rather than stored cut short.
    const std::string nul("a\0b\0", 4);
    // The value is a, NUL, b, NUL. It ends in a NUL so that a loss at the very end would be
    // noticed too.
    if (GetParam() == Kind::kSqlite) {
        ASSERT_OK(insert->execute({"nul", nul}));
        auto bytes = db_.query("SELECT CAST(" + value + " AS BLOB) FROM " + db_.quote(table) +
                                   " WHERE " + key + " = ?",
                               {"nul"});
        ASSERT_TRUE(bytes) << bytes.status().message;
        EXPECT_EQ(bytes->rows, (std::vector<Row>{{nul}}));
    } else {
        // 22021 is the SQLSTATE for a character the database's encoding cannot hold.
        EXPECT_EQ(insert->execute({"nul", nul}).sqlstate, "22021");
    }
}

TEST_P(DriverTest, PreparedInsertFillsNamedColumnsAndOutlivesARefusedRow) {
    const std::string table = table_name("insert \"by\" name");
    const std::string first = db_.quote("fir;st"), second = db_.quote("sec\"ond");
    // The table's columns in the other order, so only their names place the values.
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (" + second + " varchar(10), " +
                          first + " varchar(10) UNIQUE)")
                  .status());
    // prepare_insert() takes the plain names and does the quoting itself, unlike the hand-built
    // SQL around it, where names go through quote().
    auto insert = db_.prepare_insert(table, {"fir;st", "sec\"ond"});
    ASSERT_TRUE(insert) << insert.status().message;
    ASSERT_OK(insert->execute({"1", "one"}));
    EXPECT_NE(insert->row_count(), 0);
    // The UNIQUE column refuses a second "1". The fixture's connection commits each statement by
    // itself, so this failure undoes only its own row, and the same prepared statement must accept
    // the next one.
    EXPECT_FALSE(insert->execute({"1", "again"}));
    ASSERT_OK(insert->execute({"2", std::nullopt}));
    auto rows = db_.query("SELECT " + first + ", " + second + " FROM " + db_.quote(table) +
                          " ORDER BY " + first);
    ASSERT_TRUE(rows) << rows.status().message;
    // The values were given as first, second while the table holds them as second, first. Placing
    // them by position would swap "1" and "one" here.
    EXPECT_EQ(rows->rows, (std::vector<Row>{{"1", "one"}, {"2", std::nullopt}}));

    // A missing table is the database's to report, by its name.
    const std::string missing = table_name("no such table");
    auto orphan = db_.prepare_insert(missing, {"k"});
    // One driver may notice the missing table while preparing and another only when the statement
    // runs, so the status is taken from whichever step fails.
    const Status refused = orphan ? orphan->execute({"x"}) : orphan.status();
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find(missing), std::string::npos) << refused.message;
}

TEST_P(DriverTest, RollbackLeavesNothingAndCommitKeepsTheRows) {
    const std::string table = table_name("tx");
    // The table is made while autocommit is still on. Both databases can undo a CREATE TABLE, so
    // making it inside the transaction would let the rollback remove it.
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (k varchar(10))").status());
    const std::string insert = "INSERT INTO " + db_.quote(table) + " VALUES (?)";

    ASSERT_OK(db_.set_autocommit(false));
    ASSERT_OK(db_.execute(insert, {"a"}).status());
    ASSERT_OK(db_.execute(insert, {"b"}).status());
    // A connection sees its own uncommitted rows, which proves that there was something for the
    // rollback to undo.
    EXPECT_EQ(count_rows(table), 2);
    ASSERT_OK(db_.rollback());
    EXPECT_EQ(count_rows(table), 0);

    // No call starts this transaction: with autocommit off, the first statement after a rollback
    // opens the next one.
    ASSERT_OK(db_.execute(insert, {"c"}).status());
    ASSERT_OK(db_.commit());
    // Back to autocommit before the test ends, so that the DROP TABLE in TearDown takes effect
    // without a commit of its own.
    ASSERT_OK(db_.set_autocommit(true));
    // Another connection sees what was committed.
    auto other = environment_.connect(connection_text_);
    ASSERT_TRUE(other) << other.status().message;
    auto rows = other->query("SELECT k FROM " + other->quote(table));
    ASSERT_TRUE(rows) << rows.status().message;
    // Only "c" is expected, so this also confirms from outside that "a" and "b" were never kept.
    EXPECT_EQ(rows->rows, (std::vector<Row>{{"c"}}));
}

TEST_P(DriverTest, RefusedConnectionsGiveNumberAndText) {
    struct Case {
        std::string what;
        std::string text;
        std::string_view message_part;
        bool driver_number;  // the driver's own error number; the driver manager's is 0
    };
    // An unknown driver is refused by the driver manager before any database is involved, so this
    // case applies to both parameters and promises no driver number.
    std::vector<Case> cases = {
        {"no such driver", with_attribute(connection_text_, "Driver", "zk no such driver"),
         "zk no such driver", false},
    };
    if (GetParam() == Kind::kPostgres) {
        // The semicolon is escaped by with_attribute(), so the server receives a whole wrong
        // password. The case relies on ZK_PG_CONNECTION having a PWD to replace and on a server
        // that asks for it.
        cases.push_back({"wrong password", with_attribute(connection_text_, "PWD", "wrong;pw"),
                         "password authentication failed", true});
    } else {
        // SQLite would create a missing file, but it does not create folders, so a path through a
        // missing one is sure to fail.
        cases.push_back(
            {"database in a missing folder",
             with_attribute(connection_text_, "Database", folder_.path() + "/missing/test.sqlite"),
             "connect failed", true});
    }
    for (const Case& c : cases) {
        auto connection = environment_.connect(c.text);
        ASSERT_FALSE(connection) << c.what;
        const Status& status = connection.status();
        EXPECT_EQ(status.sqlstate.size(), 5u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the message opens with the five-character SQLSTATE and a blank.
        EXPECT_EQ(status.message.rfind(status.sqlstate + " ", 0), 0u) << status.message;
        EXPECT_NE(status.message.find(c.message_part), std::string::npos) << status.message;
        if (c.driver_number) {
            EXPECT_NE(status.native_error, 0) << c.what;
        }
        // A failed result can still be asked for its connection, and what it holds is a closed
        // one.
        EXPECT_FALSE(connection->is_open());
    }
}

TEST_P(DriverTest, CatalogListsTheTableAndItsColumnsByExactName) {
    // "a_b" is also a search pattern that matches "aXb".
    const std::string table = table_name("Claim \"Hdr\" a_b");
    // An underscore stands for any single character in a catalog pattern. If the name were passed
    // on unescaped, the column OTHER of this table would be listed too, giving four columns where
    // three are expected.
    const std::string lookalike = table_name("Claim \"Hdr\" aXb");
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (" + db_.quote("NAME 1") +
                          " char(10), " + db_.quote("amt\"x") + " numeric(9,2), " +
                          db_.quote("MEMO") + " varchar(35))")
                  .status());
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(lookalike) + " (" + db_.quote("OTHER") +
                          " char(3))")
                  .status());

    auto tables = db_.tables();
    ASSERT_TRUE(tables) << tables.status().message;
    const auto listed = [&](const std::string& name) {
        return std::any_of(tables->begin(), tables->end(),
                           [&](const TableInfo& t) { return t.name == name; });
    };
    EXPECT_TRUE(listed(table));
    EXPECT_TRUE(listed(lookalike));

    auto columns = db_.columns(table);
    ASSERT_TRUE(columns) << columns.status().message;
    ASSERT_EQ(columns->size(), 3u);
    EXPECT_EQ((*columns)[0].name, "NAME 1");
    EXPECT_EQ((*columns)[0].length, 10);
    EXPECT_EQ((*columns)[1].name, "amt\"x");
    // For a numeric column the length is the precision: numeric(9,2) gives 9, with the 2 reported
    // as decimals. For the character columns it is the declared width.
    EXPECT_EQ((*columns)[1].length, 9);
    EXPECT_EQ((*columns)[1].decimals, 2);
    EXPECT_EQ((*columns)[2].name, "MEMO");
    EXPECT_EQ((*columns)[2].length, 35);
    for (const ColumnInfo& c : *columns) EXPECT_FALSE(c.type_name.empty()) << c.name;

    // An unknown table is not an error here; the call succeeds with an empty list, so callers must
    // look at the size as well as the status.
    auto none = db_.columns(table_name("no such table"));
    ASSERT_TRUE(none) << none.status().message;
    EXPECT_TRUE(none->empty());
}

TEST_P(DriverTest, ResultColumnsDescribeASelection) {
    const std::string table = table_name("described");
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (" + db_.quote("NAME1") +
                          " char(10), " + db_.quote("N") + " integer)")
                  .status());
    // The char value is bound and the number is written into the SQL; both are read back as text
    // below, the 7 as "7".
    ASSERT_OK(db_.execute("INSERT INTO " + db_.quote(table) + " VALUES (?, 7)", {"AB"}).status());
    auto result = db_.query("SELECT * FROM " + db_.quote(table));
    ASSERT_TRUE(result) << result.status().message;
    // SELECT * names no columns, so the names must come from the description of the result.
    ASSERT_EQ(result->columns.size(), 2u);
    EXPECT_EQ(result->columns[0].name, "NAME1");
    EXPECT_EQ(result->columns[1].name, "N");
    ASSERT_EQ(result->rows.size(), 1u);
    // char(10) may come back blank-padded, depending on the database.
    ASSERT_TRUE(result->rows[0][0]);
    EXPECT_EQ(result->rows[0][0]->substr(0, 2), "AB");
    EXPECT_EQ(result->rows[0][1], "7");
    EXPECT_EQ(db_.dbms_name(), GetParam() == Kind::kPostgres ? "PostgreSQL" : "SQLite");
}

TEST_P(DriverTest, MisuseFailsWithAStatusNotACrash) {
    const std::string table = table_name("misuse");
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (k varchar(10))").status());

    // Two values for one marker are refused as a count mismatch and no row is inserted.
    auto wrong_count = db_.execute("INSERT INTO " + db_.quote(table) + " VALUES (?)", {"a", "b"});
    EXPECT_FALSE(wrong_count);
    EXPECT_EQ(wrong_count.status().sqlstate, "07002");

    // The explicit length carries the string past the NUL after "SELECT 1". The call must refuse
    // such text instead of running the part before the NUL.
    auto nul_sql = db_.execute(std::string("SELECT 1\0; DROP TABLE x", 24));
    EXPECT_EQ(nul_sql.status().sqlstate, "HY090");

    auto bad_sql = db_.execute("SELEKT nothing");
    EXPECT_FALSE(bad_sql);
    EXPECT_FALSE(bad_sql.status().message.empty());

    // An INSERT produces no rows, so fetching after it is an error about the cursor state and must
    // not look like a result that has simply ended.
    auto no_result = db_.prepare("INSERT INTO " + db_.quote(table) + " VALUES ('x')");
    ASSERT_TRUE(no_result);
    ASSERT_OK(no_result->execute());
    EXPECT_EQ(no_result->fetch().status().sqlstate, "24000");

    // A statement kept past its connection's end fails cleanly.
    auto statement = db_.prepare("SELECT k FROM " + db_.quote(table));
    ASSERT_TRUE(statement);
    // handle() is nonzero while the connection is open and 0 once it is closed.
    EXPECT_NE(db_.handle(), 0u);
    ASSERT_OK(db_.close());
    EXPECT_FALSE(db_.is_open());
    EXPECT_EQ(db_.handle(), 0u);
    // The statement outlives the connection it was made from. It has to notice the close and
    // answer with 08003, connection not open, as the connection itself does.
    EXPECT_EQ(statement->execute().sqlstate, "08003");
    EXPECT_FALSE(statement->fetch());
    EXPECT_EQ(db_.execute("SELECT 1").status().sqlstate, "08003");
    EXPECT_FALSE(db_.tables());

    // Reconnect so that TearDown can drop the table.
    auto again = environment_.connect(connection_text_);
    ASSERT_TRUE(again) << again.status().message;
    // created_ still lists the table, and TearDown works through db_, so the new connection has to
    // take the old one's place.
    db_ = std::move(again).value();
}

TEST_P(DriverTest, EveryConnectionFormReachesTheSameDatabase) {
    const std::string table = table_name("forms");
    ASSERT_OK(db_.execute("CREATE TABLE " + db_.quote(table) + " (k varchar(10))").status());
    // This single row identifies the database. A form that reached another one would not find the
    // table, or not this value in it.
    ASSERT_OK(db_.execute("INSERT INTO " + db_.quote(table) + " VALUES (?)", {"seen"}).status());

    // Form 1 needs a data source: one of this test, in a user odbc.ini of its own.
    // Named after the driver too: the driver manager caches what it read of odbc.ini.
    const std::string dsn = std::string("zk_odbc_test_") +
                            (GetParam() == Kind::kSqlite ? "sqlite_" : "pg_") +
                            std::to_string(getpid());
    const std::string ini = folder_.path() + "/odbc.ini";
    const std::string driver = attribute(connection_text_, "Driver");
    std::vector<std::pair<std::string, std::string>> forms;
    {
        // The inner block closes the stream, so the data source is on disk before the driver
        // manager looks for it.
        std::ofstream out(ini);
        out << "[" << dsn << "]\nDriver=" << driver << "\n";
        if (GetParam() == Kind::kSqlite) {
            out << "Database=" << database_path_ << "\n";
        } else {
            // The PostgreSQL driver's odbc.ini entry calls the host Servername, while the
            // connection string calls it Server.
            out << "Servername=" << attribute(connection_text_, "Server")
                << "\nPort=" << attribute(connection_text_, "Port")
                << "\nDatabase=" << attribute(connection_text_, "Database") << "\n";
        }
    }
    // This has to come before the first connection by DSN and stay in scope until data_sources()
    // has been read, since both look the name up through ODBCINI.
    const ScopedEnv user_ini("ODBCINI", ini);

    if (GetParam() == Kind::kSqlite) {
        forms = {
            // A user and password (one the driver could not read) are left out.
            {"form 0", server_connection_string(driver, "", database_path_, "zk", "S3cret;pw")},
            {"form 1", data_source_connection_string(driver, dsn, "", "")},
            {"form 1, the data source's driver", data_source_connection_string("", dsn, "", "")},
            {"form 2", file_connection_string(driver, database_path_)},
        };
    } else {
        const std::string user = attribute(connection_text_, "UID");
        const std::string password = attribute(connection_text_, "PWD");
        forms = {
            {"form 0",
             server_connection_string(
                 driver,
                 attribute(connection_text_, "Server") + ":" + attribute(connection_text_, "Port"),
                 attribute(connection_text_, "Database"), user, password)},
            {"form 1", data_source_connection_string(driver, dsn, user, password)},
            {"form 1, the data source's driver",
             data_source_connection_string("", dsn, user, password)},
        };
    }
    for (const auto& [what, text] : forms) {
        auto connection = environment_.connect(text);
        // The message includes the whole connection string, so a failed form can be tried by hand.
        ASSERT_TRUE(connection) << what << ": " << text << "\n" << connection.status().message;
        auto rows = connection->query("SELECT k FROM " + connection->quote(table));
        ASSERT_TRUE(rows) << what << ": " << rows.status().message;
        EXPECT_EQ(rows->rows, (std::vector<Row>{{"seen"}})) << what;
    }

    auto sources = environment_.data_sources();
    ASSERT_TRUE(sources) << sources.status().message;
    // The source is searched for by name because the list may also hold data sources set up on the
    // machine.
    EXPECT_TRUE(std::any_of(sources->begin(), sources->end(),
                            [&](const DataSource& s) { return s.name == dsn; }));
}

// A password holding ';', '}' and '{' logs in through the escaping, and the
// same password spliced raw does not.
TEST(PostgresRole, PasswordWithSemicolonAndBracesLogsInEscaped) {
    const std::string admin_text = env_text("ZK_PG_CONNECTION");
    if (admin_text.empty()) GTEST_SKIP() << "ZK_PG_CONNECTION is not set";
    Environment environment;
    auto admin = environment.connect(admin_text);
    ASSERT_TRUE(admin) << admin.status().message;

    // The process number keeps test programs that share one server from using each other's role,
    // and the blanks make quoting necessary.
    const std::string role = "zk semi " + std::to_string(getpid());
    // The semicolon would end an unbraced value, the '}' would end a braced one, and what follows
    // looks like an attribute of its own.
    const std::string password = "S3cret;pw}{DSN=x";
    // Clears a role left by an earlier run that had the same process number. The result is ignored
    // because normally there is nothing to drop.
    admin->execute("DROP ROLE IF EXISTS " + admin->quote(role));
    // Role statements take no parameters; the literal holds no quote to double.
    auto created =
        admin->execute("CREATE ROLE " + admin->quote(role) + " LOGIN PASSWORD '" + password + "'");
    // Creating a role needs a right the configured user may lack, so this is a skip and not a
    // failure. The guard that drops the role is declared after it, once the role exists.
    if (!created) GTEST_SKIP() << "cannot create roles here: " << created.status().message;
    // Dropped however the test ends, after the role's connections below have closed.
    struct DropRole {
        // The guard refers to the admin connection, so that connection must outlive it; being
        // declared earlier, it is destroyed later.
        Connection& admin;
        std::string role;
        ~DropRole() { admin.execute("DROP ROLE " + admin.quote(role)); }
    } drop_role{*admin, role};

    const std::string driver = attribute(admin_text, "Driver");
    const std::string host = attribute(admin_text, "Server");
    const std::string port = attribute(admin_text, "Port");
    const std::string database = attribute(admin_text, "Database");

    auto connection = environment.connect(
        server_connection_string(driver, host + ":" + port, database, role, password));
    ASSERT_TRUE(connection) << connection.status().message;
    // Asking for current_user shows that the login was made as the new role and not as the
    // administrator.
    auto who = connection->query("SELECT current_user");
    ASSERT_TRUE(who) << who.status().message;
    EXPECT_EQ(who->rows, (std::vector<Row>{{role}}));
    connection->close();

    // Here PWD ends at the first semicolon, so the password given is S3cret and the remainder
    // becomes a separate, meaningless attribute. The driver is still braced by hand, which leaves
    // the password as the only part of the text that goes wrong.
    const std::string spliced = "Driver={" + driver + "};Server=" + host + ";Port=" + port +
                                ";Database=" + database + ";UID=" + role + ";PWD=" + password + ";";
    auto refused = environment.connect(spliced);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.status().message.empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverTest, ::testing::Values(Kind::kSqlite, Kind::kPostgres),
                         [](const ::testing::TestParamInfo<Kind>& param) {
                             return param.param == Kind::kSqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
}  // namespace zk::odbc
