// The built program, run as a user runs it: no display, unattended.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::TempDir;

struct Ran {
    int status = -1;
    std::string out;
};

// Runs the program with `arguments` in the current folder, without a display;
// stdout and stderr together.
Ran run(const std::string& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                          std::string(ZK_PROGRAM) + " " + arguments + " 2>&1";
    Ran ran;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return ran;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.out.append(buffer, n);
    int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

void copy_samples(const TempDir& dir) {
    for (const char* name : {"claims837p.x12", "claims837p.cfg", "sample.dbs"})
        std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/" + name, dir / name);
}

TEST(CommandLine, UnattendedParseFillsTheSampleTablesAndWritesTheLog) {
    TempDir dir(true);
    copy_samples(dir);
    Ran built = run("--build-tables sample.dbs");
    ASSERT_EQ(built.status, 0) << built.out;
    EXPECT_NE(built.out.find("1  Tables Created."), std::string::npos);

    Ran parsed = run("claims837p.x12 sample.dbs");
    EXPECT_EQ(parsed.status, 0) << parsed.out;
    std::string log = read_file(dir / "parse.log");
    EXPECT_NE(log.find(" - Parameter 1 and 2 are empty. Start User Interface \r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Table 2 - CLAIMS\r\n"), std::string::npos);

    auto table = dbf::Table::open(dir / "CLAIMS.dbf",
                                  {.access = dbf::Access::ReadOnly, .index = dbf::IndexKind::Ntx});
    ASSERT_TRUE(table.ok()) << table.status().message();
    EXPECT_EQ(table->record_count(), 5u);
    auto found = table->seek("LPT-23-0101");
    ASSERT_TRUE(found.ok() && *found);
    EXPECT_EQ(*table->get("PROC4"), "G0283   ");

    odbc::Environment env;
    auto db = env.connect("Driver={SQLite3};Database=" + (dir / "claims.sqlite") + ";");
    ASSERT_TRUE(db.ok());
    auto rows = db->query("SELECT CLAIMID, SUBLNAME FROM CLAIMS ORDER BY CLAIMID");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->rows.size(), 5u);
    EXPECT_EQ(*rows->rows[0][0], "LPT-23-0101");

    // LOOKUP: a second run of the same file adds nothing to either table.
    table->close();  // a load waits for a table another program holds
    run("claims837p.x12 sample.dbs");
    auto again = dbf::Table::open(dir / "CLAIMS.dbf", {.access = dbf::Access::ReadOnly});
    EXPECT_EQ(again->record_count(), 5u);
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM CLAIMS")->rows[0][0], "5");
}

TEST(CommandLine, FailuresGiveANonZeroStatusAndTheirLinesOnStderr) {
    TempDir dir(true);
    copy_samples(dir);
    // Tables never built: the DBF file is missing and SQLite has no table.
    Ran parsed = run("--parse claims837p.x12 sample.dbs");
    EXPECT_EQ(parsed.status, 1);
    EXPECT_NE(parsed.out.find("Table 1 - CLAIMS Table File Not Found"), std::string::npos);
    // The SQLite table is missing: its file fails once, with every record counted.
    EXPECT_NE(parsed.out.find("Table 2 - CLAIMS Rolled Back : "), std::string::npos);
    EXPECT_NE(parsed.out.find(" : 5 records not written"), std::string::npos);

    Ran missing = run("--convert X12,CSV absent.x12 . MAP=claims837p.cfg");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find(" - Source Not Found : absent.x12"), std::string::npos);
}

TEST(CommandLine, BuildTablesFailsWhenATableCannotBeMade) {
    struct Case {
        const char* name;
        std::string table_lines;  // after TABLE=T
        std::string map;          // FIELD= lines of the 837P map
        const char* reason;       // on stderr
    };
    std::string many_columns;
    for (int i = 0; i < 2100; ++i) many_columns += "FIELD=C" + std::to_string(i) + "\r\n";
    const std::vector<Case> cases = {
        {"missing folder", "DRIVER=DBF\r\nDIRECTORY=no/such/folder\r\nFIELD=ID\r\n", "",
         "Unable to Create Table : no/such/folder/T.dbf : "},
        {"width the DBF refuses", "DRIVER=DBF\r\nDIRECTORY=.\r\nFIELD=ID\r\n",
         "FIELD=ID,300,CLM\r\n", "with length 300 and decimals 0 is not supported"},
        {"more columns than a DBF holds", "DRIVER=DBF\r\nDIRECTORY=.\r\n" + many_columns, "", "too many fields"},
        {"refused SQL table", "DRIVER=SQLite3\r\nDSN=db.sqlite\r\nFIELD=ID\r\nFIELD=ID\r\n", "",
         "Unable to Create Table : T : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir(true);
        test::write_file(dir / "m.cfg", c.map);
        test::write_file(dir / "s.dbs",
                         "837P=m\r\nTABLE=T\r\nTRANSACTIONTYPE=837P\r\n" + c.table_lines);
        Ran built = run("--build-tables s.dbs");
        EXPECT_EQ(built.status, 1) << built.out;
        EXPECT_NE(built.out.find(c.reason), std::string::npos) << built.out;
    }

    // A build log that cannot be written.
    TempDir dir(true);
    test::SmallDisk disk(16);
    if (!disk.mounted()) GTEST_SKIP() << disk.refusal();
    test::write_file(disk / "filler", std::string(16 * 1024, 'x'));
    test::write_file(dir / "s.dbs",
                     "TABLE=T\r\nDRIVER=DBF\r\nDIRECTORY=" + dir.path() + "\r\nFIELD=ID\r\n");
    std::filesystem::current_path(disk.path());
    Ran built = run("--build-tables " + (dir / "s.dbs"));
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(built.status, 1) << built.out;
    EXPECT_NE(built.out.find("Build Log could not be written : "), std::string::npos) << built.out;
}

TEST(CommandLine, ConvertWritesCsvAndArgumentsAreChecked) {
    TempDir dir(true);
    copy_samples(dir);
    Ran converted = run("--convert X12,CSV claims837p.x12 . HO,MAP=claims837p.cfg");
    EXPECT_EQ(converted.status, 0) << converted.out;
    std::string csv = read_file(dir / "claims837p.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\r')).substr(0, 27), "Claim Number,Total Charge,P");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);

    Ran generated = run("--generate-map 005010X221.cfg");
    EXPECT_EQ(generated.status, 0) << generated.out;
    EXPECT_NE(read_file(dir / "005010X221.cfg").find("X12TRANSACTIONTYPE=835\r\n"),
              std::string::npos);
    // A version shared by the eligibility request and response names neither.
    Ran shared = run("--generate-map 005010X279A1.cfg");
    EXPECT_EQ(shared.status, 1);
    EXPECT_NE(shared.out.find("names no single transaction's default map"), std::string::npos)
        << shared.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "005010X279A.cfg"));

    EXPECT_EQ(run("--version").out, "zkx12p08 1.25C-31\n");
    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("--bogus").status, 2);
    Ran window = run("");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.out.find("no display"), std::string::npos) << window.out;
}

}  // namespace
}  // namespace zk
