// The data source list, the opening check and the table chooser's lines
// against data sources of a private odbc.ini: SQLite always, PostgreSQL when
// ZK_PG_CONNECTION names a server.
#include "utilities/odbc_sources.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/ui.h"
#include "support/private_odbc_ini.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::attribute;
using test::dsn;
using test::PrivateOdbcIni;
using test::TempDir;
using test::write_file;

// Checks the data source helpers from listing to table choice: CTL33500F names the sources,
// CTL33500H checks a connection and returns its table count, and table_chooser_lines turns that
// count into the lines offered. A count of 0 goes with an alert and a placeholder line. This
// registration runs before main, so the private ODBC configuration is in place before the first
// test connects; GoogleTest owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const odbc_ini =
    ::testing::AddGlobalTestEnvironment(new PrivateOdbcIni);

// CTL33500F in a child process whose ODBC files hold no data source.
std::vector<std::string> data_sources_of_an_empty_configuration() {
    TempDir empty;
    write_file(empty / "odbc.ini", "");
    write_file(empty / "user.ini", "");
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {"pipe failed"};
    // The child gets its own environment, so pointing the ODBC variables at the empty files leaves
    // the configuration of the other tests as it was.
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("ODBCINI", (empty / "user.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", empty.path().c_str(), 1);
        std::string out;
        for (const std::string& name : CTL33500F()) out += name + "\n";
        // The names travel back through the pipe because the child's memory is not shared. Leaving
        // with _exit skips destructors and exit handlers, which belong to the parent.
        ssize_t written = ::write(pipe_ends[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[256];
    // The loop ends when the last write end is closed, which is why the parent closes its own copy
    // first. Reading comes before waitpid so that the child cannot block on a full pipe.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    std::vector<std::string> names;
    // A name counts only once its line feed is found: "a\nb\n" gives a at 0 and b at 2, then the
    // search from 4 finds nothing and ends the loop.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        names.push_back(text.substr(at, end - at));
    return names;
}

TEST(DataSourceList, NamesTheDataSourcesOrSaysThereAreNone) {
    // The comparison depends on order: pg comes last, and only when a server is configured.
    std::vector<std::string> expected{dsn("empty"), dsn("sqlite")};
    if (std::getenv("ZK_PG_CONNECTION")) expected.push_back(dsn("pg"));
    EXPECT_EQ(CTL33500F(), expected);
    EXPECT_EQ(data_sources_of_an_empty_configuration(),
              std::vector<std::string>{"No Data Sets Available"});
}

TEST(OpeningCheck, AConnectionThatDidNotOpenRaisesTheOdbcErrorAlert) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    odbc::Environment environment;
    // The list's "No Data Sets Available" taken as a data source name.
    auto attempt = environment.connect(
        odbc::data_source_connection_string("", std::string(kNoDataSets), "", ""));
    ASSERT_FALSE(attempt);
    // A failed attempt still carries a connection object, one that is not open, and that is what
    // the check receives here.
    odbc::Connection& connection = attempt.value();
    EXPECT_EQ(CTL33500H(connection), 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "session not successfully initialized");
    EXPECT_EQ(ui.shown[0].title, "ODBC Error");
    EXPECT_EQ(table_chooser_lines(0, connection), std::vector<std::string>{"Table Error"});
}

TEST(OpeningCheck, ADataSourceWithoutTablesRaisesTheTableSelectionAlert) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    odbc::Environment environment;
    auto connection =
        environment.connect(odbc::data_source_connection_string("", dsn("empty"), "", ""));
    // The connection must have opened here, or the closed state checked below would prove nothing
    // about CTL33500H.
    ASSERT_TRUE(connection) << connection.status().message;
    EXPECT_EQ(CTL33500H(*connection), 0);
    // Finding no tables also closes the connection, so a caller cannot go on using it after a 0.
    EXPECT_FALSE(connection->is_open());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "There are not tables on that database.");
    EXPECT_EQ(ui.shown[0].title, "ODBC Table Selection Error");
    std::vector<std::string> lines = table_chooser_lines(0, *connection);
    EXPECT_EQ(lines, std::vector<std::string>{"Table Error"});
    // The placeholder maps to an empty name, so choosing it cannot pass for a table called "Table
    // Error".
    EXPECT_EQ(selected_table(lines[0]), "");
}

enum class Kind { kSqlite, kPostgres };

class SourceTables : public ::testing::TestWithParam<Kind> {};

TEST_P(SourceTables, TheCheckCountsTheTablesAndTheChooserListsThem) {
    const std::string name = dsn(GetParam() == Kind::kSqlite ? "sqlite" : "pg");
    std::string user, password;
    if (GetParam() == Kind::kPostgres) {
        const char* pg = std::getenv("ZK_PG_CONNECTION");
        // Skipping leaves the test body at once, before anything is created on a server.
        if (!pg) GTEST_SKIP() << "ZK_PG_CONNECTION is not set";
        user = attribute(pg, "UID");
        password = attribute(pg, "PWD");
    }
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);

    std::vector<std::string> sources = CTL33500F();
    EXPECT_NE(std::find(sources.begin(), sources.end(), name), sources.end());

    odbc::Environment environment;
    auto connection =
        environment.connect(odbc::data_source_connection_string("", name, user, password));
    ASSERT_TRUE(connection) << connection.status().message;
    // PostgreSQL's database is shared by the test programs: a table of this process.
    const std::string table = "zk claims " + std::to_string(getpid());
    // The table name contains blanks, so it must be quoted both here and in the DROP.
    ASSERT_TRUE(connection->execute("CREATE TABLE " + connection->quote(table) + " (id char(5))"));
    // Removes the table even when a later assertion leaves the test early. It is declared after
    // the connection it refers to, so it is destroyed while that connection still exists.
    struct Drop {
        odbc::Connection& c;
        std::string table;
        ~Drop() { c.execute("DROP TABLE " + c.quote(table)); }
    } drop{*connection, table};

    int count = CTL33500H(*connection);
    // Only a lower bound holds, as a shared database may contain other tables; the chooser must
    // then list exactly as many lines as were counted.
    EXPECT_GE(count, 1);
    EXPECT_TRUE(ui.shown.empty());
    std::vector<std::string> lines = table_chooser_lines(count, *connection);
    EXPECT_EQ(static_cast<int>(lines.size()), count);
    EXPECT_NE(std::find(lines.begin(), lines.end(), table), lines.end());
    EXPECT_EQ(selected_table(table), table);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SourceTables, ::testing::Values(Kind::kSqlite, Kind::kPostgres),
                         [](const ::testing::TestParamInfo<Kind>& row) {
                             // These become the last part of the test names, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return std::string(row.param == Kind::kSqlite ? "SQLite"
                                                                           : "PostgreSQL");
                         });

}  // namespace
}  // namespace zk
