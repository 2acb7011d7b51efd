// The ODBC viewer's table against SQLite and PostgreSQL: the connection forms the option
// keywords pick, the column listing, the row count, stepping through rows
// forwards and back, an empty table, and the failures.
#include "utilities/odbc_viewer.h"

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "common/recent_files.h"
#include "platform/secrets.h"
#include "platform/ui.h"
#include "support/test_support.h"
#include "utilities/odbc_viewer_fixture.h"

namespace zk {
namespace {

using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// The form a connection string has: "server", "data source" or "file".
std::string form_of(const std::string& connection) {
    // The tests run in this order and the first hit decides, so a string that holds both DBQ= and
    // Server= counts as "file".
    if (connection.find("DBQ=") != std::string::npos) return "file";
    if (connection.find("Server=") != std::string::npos) return "server";
    // The data source form is recognised by the dsn value "claims", which the test below passes in
    // each load; another dsn gives "?".
    return connection.find("DSN=claims") != std::string::npos ? "data source" : "?";
}

// The order of keywords in the text does not decide: "X,CONN2,CONN1" gives the data source form
// although CONN2 is written first. "HO, CONN1" falls back to the server form, because the blank in
// front of CONN1 stays part of the option and keeps it from matching. Case does not matter
// ("conn1"), and "conn2x" still counts as CONN2.
TEST(OdbcViewer, FirstConnectionKeywordWinsAndOptionsAreNotTrimmed) {
    struct Case {
        const char* options;
        const char* form;
    };
    // With no connection keyword in the options the server form is the default, as the empty first
    // case shows.
    const Case cases[] = {
        {"", "server"},          {"conn1", "data source"},
        {"HO, CONN1", "server"}, {"CONN2,CONN0", "server"},
        {"CONN2", "file"},       {"X,CONN2,CONN1", "data source"},
        {"conn2x", "file"},
    };
    for (const Case& c : cases) {
        // Only the options differ between the cases. Server and dsn are both filled, so the form
        // found in the string comes from the keyword and not from a field left blank.
        OdbcLoad load{"SQLite3", "/data/db.sqlite", "claims", "T", "u", "p", c.options};
        std::string connection = odbc_viewer_connection_string(load);
        EXPECT_EQ(form_of(connection), c.form) << c.options << ": " << connection;
    }
}

// The last argument of CTLD50300B picks the wording, 1 for fields and 2 for records. Record 0
// means that no row has been stepped to yet and gives the total instead of a position; with
// nothing loaded the text is empty whatever the numbers are.
TEST(OdbcViewer, StatusTextsAndStepsFollowTheRecordCount) {
    EXPECT_EQ(CTLD50300B(true, 2, 7, 1), "Field 2 of 7");
    EXPECT_EQ(CTLD50300B(true, 0, 12, 2), "12 Total Records");
    EXPECT_EQ(CTLD50300B(true, 3, 12, 2), "Record 3 of 12");
    EXPECT_EQ(CTLD50300B(false, 3, 12, 2), "");
    struct Step {
        bool loaded;
        std::int64_t record, count;
        int direction;
        std::int64_t expected;
    };
    // Direction 1 goes forwards and 0 back, and the result is held between 1 and the count: 5 of 5
    // stays 5, and 1 going back stays 1. From record 0 of 5 a step back gives 1. An empty table
    // stays at 0 in both directions, and without a loaded table the record comes back unchanged,
    // as 2 does in the last case.
    const Step steps[] = {
        {true, 0, 0, 1, 0}, {true, 0, 0, 0, 0}, {true, 0, 5, 0, 1},  {true, 5, 5, 1, 5},
        {true, 1, 5, 0, 1}, {true, 2, 5, 1, 3}, {false, 2, 5, 1, 2},
    };
    for (const Step& s : steps)
        EXPECT_EQ(CTLD50300C(s.loaded, s.record, s.count, s.direction), s.expected)
            << s.record << " of " << s.count << " direction " << s.direction;
}

using test::Kind;

// The fixture's tables in SQLite or PostgreSQL (odbc_viewer_fixture.h).
class OdbcViewerDatabase : public ::testing::TestWithParam<Kind> {
  protected:
    // The skip is reached only when ZK_PG_CONNECTION is unset. A connection that fails is recorded
    // as a test failure inside odbc_viewer_tables, which still returns true, so a broken database
    // does not pass as a skipped one.
    void SetUp() override {
        // Table names of this process: the test programs share one PostgreSQL database.
        if (!test::odbc_viewer_tables(GetParam(), dir_.path(), prefix_, load_))
            GTEST_SKIP() << "ZK_PG_CONNECTION names no PostgreSQL server";
    }
    TempDir dir_;
    // The letter in front is needed because an unquoted SQL name cannot begin with a digit;
    // process 4242 works on V4242CLAIMS and V4242EMPTY. The tests of one process share these
    // names, which works because the fixture drops both tables before it creates them.
    std::string prefix_ = "V" + std::to_string(::getpid());
    // Filled by SetUp. The tests copy it and change a single field to reach another table or to
    // provoke a failure.
    OdbcLoad load_;
};

// One table object goes through a filled table and then an empty one, so the second load must
// replace the columns, count and row position of the first.
TEST_P(OdbcViewerDatabase, ListsColumnsCountsRowsAndStepsBothWays) {
    OdbcViewerTable table;
    ASSERT_TRUE(table.CTL50300C(load_));
    // Column names as the database keeps them: PostgreSQL folds them to lower case.
    const bool folded = GetParam() == Kind::kPostgres;
    EXPECT_EQ(table.CTL50300D(),
              (std::vector<std::string>{
                  folded ? "Field=name1  Type=C Len=10.0" : "Field=NAME1  Type=C Len=10.0",
                  folded ? "Field=amt  Type=N Len=8.2" : "Field=AMT  Type=N Len=8.2"}));
    // The argument picks what is counted: 1 gives the columns, 2 the rows.
    EXPECT_EQ(table.CTL50300E(1), 2);
    EXPECT_EQ(table.CTL50300E(2), 3);
    // Record 0 gives this text even though the table has three rows; it stands for "no row", not
    // for an empty table alone.
    EXPECT_EQ(table.CTL50300F(0), std::vector<std::string>{"No Records In Table"});

    const std::int64_t count = table.CTL50300E(2);
    std::int64_t record = 0;
    std::vector<std::string> names;
    // Starting at 0 the record runs 1, 2, 3, 3, 2, 1, 1: the fourth step is held at the last row
    // and the seventh at the first.
    for (int direction : {0, 1, 1, 1, 0, 0, 0}) {
        record = CTLD50300C(true, record, count, direction);
        // The first column, NAME1, is enough to tell the rows apart. at() throws when a row comes
        // back without values, so that shows up as a test failure instead of an invalid read.
        names.push_back(table.CTL50300F(record).at(0));
    }
    // Previous right after loading shows row 1; next on the last row stays.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ANNE", "BEN", "CARL", "CARL", "BEN", "ANNE", "ANNE"}));
    EXPECT_EQ(table.CTL50300F(2), (std::vector<std::string>{"BEN", ""}));  // NULL as empty

    OdbcLoad empty = load_;
    empty.table = prefix_ + "EMPTY";
    // Loading again without any closing call in between is allowed; the count drops from 3 to 0
    // with the new table.
    ASSERT_TRUE(table.CTL50300C(empty));
    EXPECT_EQ(table.CTL50300E(2), 0);
    EXPECT_EQ(CTLD50300C(true, 0, 0, 1), 0);
    EXPECT_EQ(table.CTL50300F(0), std::vector<std::string>{"No Records In Table"});
}

// Each row holds its own number, so the value that comes back shows which row was really fetched.
// This covers jumps that are longer than the single steps of the viewer.
TEST_P(OdbcViewerDatabase, FarStepsInALargerTableReachTheirRowsBothWays) {
    odbc::Environment environment;
    auto c = environment.connect(odbc_viewer_connection_string(load_));
    ASSERT_TRUE(c.ok()) << c.status().message;
    const std::string name = prefix_ + "BIG";
    // The result is ignored on purpose: normally the table does not exist yet and the statement
    // fails.
    c->execute("DROP TABLE " + name);
    ASSERT_TRUE(c->execute("CREATE TABLE " + name + " (N integer)").ok());
    // The recursion starts at 1 and adds rows while i is below 20000, so the last value is 20000.
    // One statement fills the table in both databases.
    ASSERT_TRUE(c->execute("INSERT INTO " + name +
                           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                           "i + 1 FROM n WHERE i < 20000) SELECT i FROM n")
                    .ok());
    OdbcLoad big = load_;
    big.table = name;
    OdbcViewerTable table;
    ASSERT_TRUE(table.CTL50300C(big));
    EXPECT_EQ(table.CTL50300E(2), 20000);
    // The order mixes jumps from end to end, the same row twice in a row (10000) and a plain step
    // forwards (10001), so a fetch that depends on the previous position would show a wrong
    // number.
    for (std::int64_t record : {20000, 1, 19999, 2, 10000, 10000, 10001})
        EXPECT_EQ(table.CTL50300F(record), std::vector<std::string>{std::to_string(record)});
    // A record past the end gives an empty list, not the text for record 0, and the read after it
    // must still find its row.
    EXPECT_EQ(table.CTL50300F(20001), std::vector<std::string>{});  // beyond the last row
    EXPECT_EQ(table.CTL50300F(19998), std::vector<std::string>{"19998"});
}

TEST_P(OdbcViewerDatabase, FailuresLeaveNothingLoaded) {
    platform::ScriptedUi scripted;
    // While this object lives, messages go to the scripted UI, where the test can count them.
    platform::ScopedUi installed(scripted);
    OdbcViewerTable table;
    OdbcLoad missing = load_;
    missing.table = prefix_ + "NOSUCH";
    EXPECT_FALSE(table.CTL50300C(missing));  // failed open: no message
    EXPECT_TRUE(scripted.shown.empty());

    // A good load comes first, so that the failure after it has something to clear; otherwise
    // "Table Not Loaded" below would prove nothing.
    ASSERT_TRUE(table.CTL50300C(load_));
    OdbcLoad no_driver = load_;
    no_driver.driver = "No Such Driver";
    EXPECT_FALSE(table.CTL50300C(no_driver));
    ASSERT_EQ(scripted.messages().size(), 1u);
    // Only the first line is compared; the rest of the message is printed when the check fails.
    EXPECT_TRUE(scripted.messages()[0].starts_with("Unable connect to server\n"))
        << scripted.messages()[0];
    EXPECT_FALSE(table.loaded());
    EXPECT_EQ(table.CTL50300D(), std::vector<std::string>{"Table Not Loaded"});
    EXPECT_EQ(table.CTL50300F(1), std::vector<std::string>{"Table Not Loaded"});
    EXPECT_EQ(table.CTL50300E(2), 0);
}

// Each test of the suite runs once per database, and kind_name puts "SQLite" or "PostgreSQL" at
// the end of its name.
INSTANTIATE_TEST_SUITE_P(Backends, OdbcViewerDatabase,
                         ::testing::Values(Kind::kSqlite, Kind::kPostgres), test::kind_name);

// Remembered loads in the current folder's list file, their passwords in a
// private store of the test's own.
class OdbcViewerRecent : public ::testing::Test {
  protected:
    // Names the list file, ZKX12P08.mru, and is part of the names under which passwords are
    // stored.
    static constexpr std::string_view kId = "ZKX12P08";
    TempDir dir_{true};
    // Must stay below dir_: its value is built from dir_, and members are destroyed in reverse
    // order, so the variable is released before the folder goes.
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};

    static std::string entry(std::string_view section, int n) {
        return CTLD48500I(kId, section, n);
    }
};

TEST_F(OdbcViewerRecent, LoadsAreRememberedInTheSixSectionsAndPasswordsInTheStore) {
    // The blanks around the values are deliberate: the sections and the password must come back
    // trimmed. The semicolon inside the password has to survive.
    const OdbcLoad first{" PostgreSQL ", " db.example ", " claims ", " CLAIMS ",
                         " clerk ",      " S3cret;pw ",  " CONN0 "};
    OdbcLoad second = first;
    second.table = "LINES";
    second.dsn = "";  // empty values are written as empty
    second.password = "0ther-pw";
    // The table name alone decides whether a load is listed already; a different dsn or password
    // does not make a new entry.
    OdbcLoad again = first;  // listed already: the first values stay
    again.dsn = "elsewhere";
    again.password = "changed";
    for (const OdbcLoad& load : {first, second, again})
        EXPECT_EQ(remember_odbc_load(kId, load), "");

    struct Row {
        std::string_view section;
        const char* one;
        const char* two;
    };
    // Entry n of each section belongs to the same load, so LINES at 2 pairs with the empty dsn at
    // 2. That is why empty values are written too.
    const Row rows[] = {
        {kOdbcTable, "CLAIMS", "LINES"},  {kOdbcDsn, "claims", ""},
        {kOdbcUser, "clerk", "clerk"},    {kOdbcServer, "db.example", "db.example"},
        {kOdbcOptions, "CONN0", "CONN0"}, {kOdbcDriver, "PostgreSQL", "PostgreSQL"}};
    for (const Row& row : rows) {
        EXPECT_EQ(entry(row.section, 1), row.one) << row.section;
        EXPECT_EQ(entry(row.section, 2), row.two) << row.section;
        // Entry 3 stays blank in every section, which shows that the repeated CLAIMS load added
        // nothing.
        EXPECT_EQ(entry(row.section, 3), "") << row.section;
    }
    // "Password" is searched as well, so the list file must not even have a section for passwords.
    const std::string file = read_file("ZKX12P08.mru");
    for (const char* password : {"S3cret", "0ther", "changed", "Password"})
        EXPECT_EQ(file.find(password), std::string::npos) << password << " in\n" << file;
    EXPECT_EQ(read_file(secrets::store_path()).find("S3cret"), std::string::npos);

    OdbcLoad back = recent_odbc_load(kId, 1);
    EXPECT_EQ(back.password, "S3cret;pw");
    EXPECT_EQ(back.table, "CLAIMS");
    EXPECT_EQ(back.driver, "PostgreSQL");
    EXPECT_EQ(recent_odbc_load(kId, 2).password, "0ther-pw");
    EXPECT_EQ(recent_odbc_load(kId, 3).table, "");  // a missing entry is blank
}

TEST_F(OdbcViewerRecent, AClearPasswordOfAnOlderFileServesUntilItsEntryIsReused) {
    // Entry 1 has a table, a dsn and a clear password, entry 2 only a table and a password. There
    // is no password in the store for either, so both are read from the file at first.
    write_file("ZKX12P08.mru",
               "[ODBC-Table]\n1=OLD\n2=KEEP\n[ODBC-DSN]\n1=olddb\n[ODBC-Password]\n1=old-pw\n"
               "2=keep-pw\n");
    EXPECT_EQ(recent_odbc_load(kId, 1).password, "old-pw");
    EXPECT_EQ(recent_odbc_load(kId, 2).password, "keep-pw");

    // "Clear ODBC File List" drops the tables only; a new load reuses entry 1.
    ini_delete_section(recent_list_path(kId), kOdbcTable);
    // Entry 1 is free again once the tables are gone, but its old dsn and password are still in
    // the file. The new load must overwrite or remove both, or it would open with "olddb" and
    // "old-pw".
    EXPECT_EQ(remember_odbc_load(kId, {"SQLite3", "", "new.db", "NEW", "", "", ""}), "");
    OdbcLoad reused = recent_odbc_load(kId, 1);
    EXPECT_EQ(reused.dsn, "new.db");
    EXPECT_EQ(reused.password, "");  // the store's empty password wins over the old one
    EXPECT_EQ(read_file("ZKX12P08.mru").find("old-pw"), std::string::npos);
    // Reusing entry 1 leaves the clear password of entry 2 alone.
    EXPECT_EQ(recent_odbc_load(kId, 2).password, "keep-pw");
}

TEST_F(OdbcViewerRecent, OpeningTakesTheGivenLoadOrTheRememberedOneOfItsTable) {
    remember_odbc_load(kId, {"SQLite3", "", "a.db", "CLAIMS", "u1", "pw1", ""});
    remember_odbc_load(kId, {"SQLite3", "", "b.db", "LINES", "u2", "pw2", "CONN0"});
    struct Row {
        OdbcLoad given;
        bool load;
        const char* dsn;
        const char* password;
    };
    // A table name is required in each case. With a dsn the given fields are used as they are,
    // even if the table is remembered: LINES with "given.db" does not pick up "pw2". With a blank
    // dsn the table is looked up after trimming. When nothing is to be loaded the fields stay
    // blank, and even "given.db" is dropped.
    const Row rows[] = {
        {{"", "", "given.db", "LINES", "", "", ""}, true, "given.db", ""},  // as given
        {{"", "", "", "LINES", "", "", ""}, true, "b.db", "pw2"},           // remembered
        {{"", "", "  ", " LINES ", "", "", ""}, true, "b.db", "pw2"},
        {{"", "", "", "LINE", "", "", ""}, false, "", ""},  // whole names only
        {{"", "", "", "", "", "", ""}, false, "", ""},
        {{"", "", "given.db", "", "", "", ""}, false, "", ""},
    };
    for (const Row& row : rows) {
        OdbcViewerStart start = odbc_viewer_start(kId, row.given);
        EXPECT_EQ(start.load, row.load) << row.given.table << "/" << row.given.dsn;
        EXPECT_EQ(start.fields.dsn, row.dsn) << row.given.table << "/" << row.given.dsn;
        EXPECT_EQ(start.fields.password, row.password) << row.given.table;
    }
}

TEST_F(OdbcViewerRecent, ClearMruKeepsOnlyTheParserAndViewerListsAndForgetsPasswords) {
    std::string viewer = "[Viewer-Files]\n", parser = "[Database-Files]\n";
    // The viewer list gets one key more than the 25 that survive, and the parser list only odd
    // keys, so both the limit and the handling of gaps are tested.
    for (int key = 1; key <= 26; ++key) {
        viewer += std::to_string(key) + "=/v/" + std::to_string(key) + ".x12\n";
        if (key % 2) parser += std::to_string(key) + "=/p/" + std::to_string(key) + "\n";
    }
    write_file("ZKX12P08.mru", "[Other]\nx=1\n" + viewer + parser);
    remember_odbc_load(kId, {"SQLite3", "", "a.db", "CLAIMS", "u1", "pw1", ""});
    // A password under another program's name, which clearing this program's list must not touch.
    ASSERT_TRUE(secrets::store("OTHERPROG.ODBC.1", "not ours"));
    const std::string before = read_file("ZKX12P08.mru");

    platform::ScriptedUi scripted;
    platform::ScopedUi installed(scripted);
    // The answers are used in turn: the first call is refused, the second confirmed.
    scripted.answers = {false, true};
    EXPECT_FALSE(CTLD50300D(kId));  // "no" changes nothing
    EXPECT_EQ(read_file("ZKX12P08.mru"), before);
    EXPECT_TRUE(secrets::fetch(odbc_password_name(kId, 1)).found);

    EXPECT_TRUE(CTLD50300D(kId));
    // Two prompts in all, one for each call; index 1 is the confirmed one.
    ASSERT_EQ(scripted.shown.size(), 2u);
    EXPECT_EQ(scripted.shown[1].text, "Are you sure?");
    EXPECT_EQ(scripted.shown[1].title, "Clear MRU");
    // Key 26 is cut off, and the parser's odd keys keep their numbers instead of being closed up
    // to 1, 2, 3. "[Other]" and the ODBC sections are gone, and lines now end in CR LF although
    // the input had LF alone.
    std::string expected = "[Viewer-Files]\r\n";
    for (int key = 1; key <= 25; ++key)
        expected += std::to_string(key) + "=/v/" + std::to_string(key) + ".x12\r\n";
    expected += "[Database-Files]\r\n";
    for (int key = 1; key <= 25; key += 2)
        expected += std::to_string(key) + "=/p/" + std::to_string(key) + "\r\n";
    EXPECT_EQ(read_file("ZKX12P08.mru"), expected);
    // The same content is also expected in a second file with the ending .xru.
    EXPECT_EQ(read_file("ZKX12P08.xru"), expected);
    EXPECT_FALSE(secrets::fetch(odbc_password_name(kId, 1)).found);
    EXPECT_EQ(secrets::fetch("OTHERPROG.ODBC.1").value, "not ours");
    EXPECT_EQ(recent_odbc_load(kId, 1).password, "");
}

}  // namespace
}  // namespace zk
