// Outputs that cannot be written: a full disk (a small tmpfs) under CSV, XML
// and X12 files, DBF tables and SQLite databases, a lost PostgreSQL
// connection, a load that is killed. A failure is reported, nothing under a
// final name is cut, and what landed is said.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/text.h"
#include "parser/engine.h"
#include "parser/front_ends.h"
#include "parser/tables.h"
#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::interchange;
using test::read_file;
using test::SmallDisk;
using test::TempDir;
using test::write_file;

const std::string kMap = "KEYFIELD=CLM\r\nFIELD=ID,12,CLM,,,1\r\nFIELD=NAME,20,NM1,IL,2,3\r\n";

// `claims` claims with keys K00001, K00002 ... and a name each, padded with
// `padding` more characters.
std::string many_claims(int claims, size_t padding = 0) {
    std::string body;
    const std::string pad(padding, 'P');
    for (int i = 1; i <= claims; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "K%05d", i);
        body += std::string("CLM*") + key + "~NM1*IL*1*PATIENT NAME " + key + pad + "~";
    }
    return interchange(body);
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The files of a folder, hidden ones included.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

#define SKIP_WITHOUT(disk) \
    if (!(disk).mounted()) GTEST_SKIP() << (disk).refusal()

ParseOutcome convert(const std::string& type, const std::string& source,
                     const std::string& destination, const std::string& map, bool merge = false) {
    EngineSettings settings;
    settings.map_name = map;
    settings.progress_mode = 1;
    settings.merge = merge;
    return CTL48400A({type, source, "", "", destination}, settings);
}

TEST(FullDisk, FlatOutputsFailLoudlyAndLeaveNoCutFile) {
    struct Case {
        const char* type;
        const char* source_name;
    };
    for (const Case& c :
         {Case{"X12,CSV", "in.x12"}, Case{"X12,XML", "in.x12"}, Case{"CSV,X12", "in.csv"}}) {
        SCOPED_TRACE(c.type);
        TempDir dir(true);
        SmallDisk disk(64);
        SKIP_WITHOUT(disk);
        write_file(dir / "m.cfg", kMap + "SEGMENT=2,CLM,$ID\r\nSEGMENT=2,NM1,IL,1,$NAME\r\n");
        write_file(dir / "in.x12", many_claims(3000));
        std::string csv;
        for (int i = 0; i < 6000; ++i) csv += "K" + std::to_string(i) + ",SOME PATIENT NAME\r\n";
        write_file(dir / "in.csv", csv);
        const std::string out = disk / "out.txt";
        ParseOutcome outcome = convert(c.type, dir / c.source_name, out, dir / "m.cfg");
        EXPECT_FALSE(outcome.all_written());
        ASSERT_EQ(outcome.problems.size(), 1u) << outcome.log.text();
        EXPECT_EQ(outcome.problems[0],
                  " - Destination could not be written : " + out + " : No space left on device");
        EXPECT_NE(outcome.log.text().find(outcome.problems[0]), std::string::npos);
        // Neither the final name nor a temporary file is left on the disk.
        EXPECT_TRUE(files_in(disk.path()).empty());
    }
}

TEST(FullDisk, AFailedMergeKeepsTheFileWholeAndSaysHowFarItGot) {
    TempDir dir(true);
    SmallDisk disk(400);  // room for one piece of records, not for two
    SKIP_WITHOUT(disk);
    write_file(dir / "m.cfg", kMap);
    write_file(dir / "in.x12", many_claims(20000));
    const std::string out = disk / "merged.csv";
    const std::string before = "OLD,RECORD\r\n";
    write_file(out, before);
    ParseOutcome outcome = convert("X12,CSV", dir / "in.x12", out, dir / "m.cfg", true);
    ASSERT_EQ(outcome.problems.size(), 2u) << outcome.log.text();
    EXPECT_EQ(outcome.problems[0],
              " - Destination could not be written : " + out + " : No space left on device");
    const std::string merged = read_file(out);
    EXPECT_TRUE(merged.starts_with(before));
    EXPECT_TRUE(merged.ends_with("\r\n"));
    const size_t added = count_of(merged, "\r\n") - 1;
    EXPECT_GT(added, 0u);
    EXPECT_LT(added, 20000u);
    EXPECT_EQ(outcome.problems[1], " - Merge stopped : " + std::to_string(added) +
                                       " records of this run were added to " + out);
}

TEST(FullDisk, AConversionThatFailsKeepsItsSourceAndTheOldOutput) {
    TempDir dir(true);
    SmallDisk disk(64);
    SKIP_WITHOUT(disk);
    write_file(dir / "m.cfg", kMap);
    write_file(dir / "in.x12", many_claims(3000));
    write_file(disk / "in.csv", "EARLIER,OUTPUT\r\n");
    FrontEndCall call;
    call.type = "X12,CSV";
    call.source = dir / "in.x12";
    call.destination = disk.path();
    call.options = "OW,DS,MAP=" + (dir / "m.cfg");
    call.current_folder = dir.path();
    FrontEndResult result = CTLD48403(call);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(std::filesystem::exists(dir / "in.x12"));
    EXPECT_EQ(read_file(disk / "in.csv"), "EARLIER,OUTPUT\r\n");
    EXPECT_NE(read_file(dir / "parse.log").find(" - Destination could not be written : "),
              std::string::npos);
}

TEST(FullDisk, AParseLogThatCannotBeWrittenFailsTheCall) {
    TempDir dir(true);
    SmallDisk disk(16);
    SKIP_WITHOUT(disk);
    write_file(disk / "filler", std::string(16 * 1024, 'x'));
    FrontEndCall call;
    call.type = "X12,ODBC";
    call.source = dir / "missing.x12";
    call.current_folder = disk.path();
    FrontEndResult result = CTLD48503(call);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_EQ(result.problems.back(), " - Parse Log could not be written : " +
                                          (disk / "parse.log") + " : No space left on device");
}

// The schema of one table CLAIMS (ID, NAME) keyed on ID, with `lines` after TABLE=.
std::string claims_schema(const std::string& map, const std::string& lines) {
    return "837P=" + map +
           "\r\n[database]\r\nTABLE=CLAIMS\r\nTRANSACTIONTYPE=837P\r\n"
           "KEYFIELD=ID\r\n" +
           lines + "\r\nFIELD=ID\r\nFIELD=NAME\r\n";
}

ParseOutcome load(const TempDir& dir, const std::string& schema) {
    EngineSettings settings;
    settings.map_name = dir / "m.cfg";
    settings.schema_path = schema;
    settings.progress_mode = 1;
    return CTL48400A({"X12,ODBC", dir / "in.x12", "", "", ""}, settings);
}

TEST(FullDisk, AnSqliteTableWhoseTransactionFailedTakesNoMoreRows) {
    TempDir dir(true);
    SmallDisk disk(256);
    SKIP_WITHOUT(disk);
    write_file(dir / "m.cfg",
               "KEYFIELD=CLM\r\nFIELD=ID,12,CLM,,,1\r\nFIELD=NAME,250,NM1,IL,2,3\r\n");
    write_file(dir / "s.dbs",
               claims_schema(dir / "m", "DRIVER=SQLite3\r\nDSN=" + (disk / "db.sqlite")));
    CTL48501(dir / "s.dbs", "/", dir.path());
    // More rows than the driver's page cache holds, so the database file
    // grows (and fails) in the middle of the load.
    const int claims = 20000;
    write_file(dir / "in.x12", many_claims(claims, 220));
    ParseOutcome outcome = load(dir, dir / "s.dbs");
    ASSERT_EQ(outcome.problems.size(), 1u) << outcome.log.text().substr(0, 2000);
    EXPECT_TRUE(outcome.problems[0].starts_with("Table 1 - CLAIMS Rolled Back : "));
    EXPECT_TRUE(
        outcome.problems[0].ends_with(" : " + std::to_string(claims) + " records not written"))
        << outcome.problems[0];
    EXPECT_EQ(count_of(outcome.log.text(), "Rolled Back"), 1u);
    // It failed in the middle: one refused row, and nothing tried after it.
    EXPECT_EQ(count_of(outcome.log.text(), "Error Unable to Add Record"), 1u);
    EXPECT_LT(count_of(outcome.log.text(), "Added Record"), static_cast<size_t>(claims) - 1);
    odbc::Environment env;
    auto db = env.connect("Driver={SQLite3};Database=" + (disk / "db.sqlite") + ";");
    ASSERT_TRUE(db.ok());
    auto rows = db->query("SELECT COUNT(*) FROM CLAIMS");
    ASSERT_TRUE(rows.ok()) << rows.status().message;
    EXPECT_EQ(rows->rows[0][0], "0");
}

// The record count a DBF header gives (bytes 4 to 7), read without the engine,
// with the header and record lengths (bytes 8 to 11).
struct DbfHeader {
    std::uint32_t records = 0;
    std::uint32_t header_length = 0;
    std::uint32_t record_length = 0;
};
DbfHeader read_dbf_header(const std::string& path) {
    std::string bytes(12, '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), 12);
    auto u = [&](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
    };
    return {u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24, u(8) | u(9) << 8, u(10) | u(11) << 8};
}

// Every key K00001 .. K<records> is found through the index, the index walk
// gives exactly the table's records, and the header agrees with the file.
void expect_consistent_table(const std::string& path, dbf::IndexKind kind, std::uint32_t records) {
    const DbfHeader h = read_dbf_header(path);
    EXPECT_EQ(h.records, records);
    EXPECT_EQ(std::filesystem::file_size(path),
              h.header_length + static_cast<std::uintmax_t>(records) * h.record_length + 1);
    auto t = dbf::Table::open(path, {.access = dbf::Access::ReadOnly, .index = kind});
    ASSERT_TRUE(t.ok()) << t.status().message();
    EXPECT_EQ(t->record_count(), records);
    std::uint32_t walked = 0;
    for (t->go_top(); !t->eof(); t->skip()) ++walked;
    EXPECT_EQ(walked, records);
    char key[16];
    std::snprintf(key, sizeof key, "K%05u", records);
    EXPECT_TRUE(records == 0 || *t->seek(key));
    std::snprintf(key, sizeof key, "K%05u", records + 1);
    EXPECT_FALSE(*t->seek(key));
}

TEST(FullDisk, ADbfTableKeepsWhatLandedWholeAndSaysHowMany) {
    for (const char* index : {"INDEXNTX", "INDEXCDX"}) {
        SCOPED_TRACE(index);
        const dbf::IndexKind kind = index[5] == 'N' ? dbf::IndexKind::Ntx : dbf::IndexKind::Cdx;
        TempDir dir(true);
        SmallDisk disk(22528);  // one save of about 16 MB of records fits, two do not
        SKIP_WITHOUT(disk);
        write_file(dir / "m.cfg",
                   "KEYFIELD=CLM\r\nFIELD=ID,12,CLM,,,1\r\nFIELD=NAME,250,NM1,IL,2,3\r\n");
        write_file(dir / "s.dbs",
                   claims_schema(dir / "m", "DRIVER=DBF\r\nDIRECTORY=" + disk.path() +
                                                "\r\nOPTIONS=" + index));
        CTL48501(dir / "s.dbs", "/", dir.path());
        const int claims = 88000;
        write_file(dir / "in.x12", many_claims(claims, 220));
        ParseOutcome outcome = load(dir, dir / "s.dbs");
        ASSERT_EQ(outcome.problems.size(), 1u) << outcome.log.text().substr(0, 2000);
        const std::string& line = outcome.problems[0];
        EXPECT_TRUE(line.starts_with("Table 1 - CLAIMS Write Error : ")) << line;
        EXPECT_NE(line.find("No space left on device"), std::string::npos) << line;
        // The records that landed are those logged as added, and the table holds them whole.
        const size_t added = count_of(outcome.log.text(), " Added Record Key=");
        EXPECT_GT(added, 0u);
        EXPECT_LT(added, static_cast<size_t>(claims));
        EXPECT_TRUE(line.ends_with(" : " + std::to_string(added) + " records written, " +
                                   std::to_string(claims - added) + " records not written"))
            << line;
        expect_consistent_table(disk / "CLAIMS.dbf", kind, static_cast<std::uint32_t>(added));
    }
}

// A load killed in the middle (a forked child, killed right after its table's
// first save) leaves a table whose header, records and index agree.
TEST(KilledLoad, TheTableHoldsWhatItsHeaderCountsAndTheIndexAgrees) {
    TempDir dir(true);
    write_file(dir / "m.cfg",
               "KEYFIELD=CLM\r\nFIELD=ID,12,CLM,,,1\r\nFIELD=NAME,250,NM1,IL,2,3\r\n");
    write_file(dir / "s.dbs", claims_schema(dir / "m", "DRIVER=DBF\r\nDIRECTORY=" + dir.path()));
    CTL48501(dir / "s.dbs", "/", dir.path());
    const int claims = 150000;
    write_file(dir / "in.x12", many_claims(claims, 220));
    const std::string table = dir / "CLAIMS.dbf";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        load(dir, dir / "s.dbs");
        _exit(0);
    }
    std::uint32_t saved = 0;
    for (int tries = 0; tries < 60000 && saved == 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        saved = read_dbf_header(table).records;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the load ended before it was killed";
    ASSERT_GT(saved, 0u);
    EXPECT_LT(saved, static_cast<std::uint32_t>(claims));
    expect_consistent_table(table, dbf::IndexKind::Ntx, saved);
    auto reopened = dbf::Table::open(table, {.index = dbf::IndexKind::Ntx});
    ASSERT_TRUE(reopened.ok()) << reopened.status().message();
    EXPECT_EQ(reopened->repair_note(), "");
    EXPECT_EQ(reopened->record_count(), saved);
}

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// PostgreSQL: a connection lost in the middle of a load (its server process
// ended, as a server stop ends it) and a server that is down from the start.
// The load runs under a role of its own, so the test ends only its connection.
TEST(LostConnection, APostgresqlTableIsRolledBackAndReportedOnce) {
    const std::string admin = env_text("ZK_PG_CONNECTION");
    if (admin.empty()) GTEST_SKIP() << "ZK_PG_CONNECTION is not set";
    TempDir dir(true);
    odbc::Environment env;
    auto c = env.connect(admin);
    ASSERT_TRUE(c.ok()) << c.status().message;
    c->execute("DROP TABLE IF EXISTS \"LOST\"");
    c->execute("DROP ROLE IF EXISTS zk_lost");
    ASSERT_TRUE(c->execute("CREATE ROLE zk_lost LOGIN PASSWORD 'lost-pw'").ok());
    ASSERT_TRUE(c->execute("CREATE TABLE \"LOST\" (\"ID\" char(12), \"NAME\" char(40))").ok());
    ASSERT_TRUE(c->execute("GRANT ALL ON \"LOST\" TO zk_lost").ok());
    // Membership lets this connection see the load's activity and end it.
    ASSERT_TRUE(c->execute("GRANT zk_lost TO CURRENT_USER").ok());

    const std::string server = env_text("ZK_PG_SERVER") + ":" + env_text("ZK_PG_PORT");
    auto schema = [&](const std::string& at) {
        return "TABLE=LOST\r\nDRIVER=PostgreSQL Unicode\r\nSERVER=" + at +
               "\r\nDSN=" + env_text("ZK_PG_DATABASE") +
               "\r\nUSER=zk_lost\r\nPASSWORD=lost-pw\r\nKEYFIELD=ID\r\nFIELD=ID\r\nFIELD=NAME\r\n";
    };
    write_file(dir / "m.cfg", kMap);
    const int claims = 30000;
    write_file(dir / "in.x12", many_claims(claims));

    // Mid-load: once the load's transaction has run a moment, its server
    // process is ended.
    write_file(dir / "s.dbs", schema(server));
    std::atomic<bool> loaded = false;
    bool ended = false;
    std::thread killer([&] {
        while (!ended && !loaded) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto r = c->query(
                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                "'zk_lost' AND xact_start < now() - interval '300 milliseconds'");
            ended = r.ok() && !r->rows.empty();
        }
    });
    ParseOutcome outcome = load(dir, dir / "s.dbs");
    loaded = true;
    killer.join();
    ASSERT_TRUE(ended);
    ASSERT_EQ(outcome.problems.size(), 1u) << outcome.log.text().substr(0, 3000);
    EXPECT_TRUE(outcome.problems[0].starts_with("Table 1 - LOST Rolled Back : "))
        << outcome.problems[0];
    EXPECT_TRUE(
        outcome.problems[0].ends_with(" : " + std::to_string(claims) + " records not written"))
        << outcome.problems[0];
    EXPECT_EQ(count_of(outcome.log.text(), "Error Unable to Add Record"), 1u);
    EXPECT_EQ(c->query("SELECT COUNT(*) FROM \"LOST\"")->rows[0][0], "0");

    // Down from the start: one attempt, one line.
    write_file(dir / "s.dbs", schema("127.0.0.1:1"));
    ParseOutcome down = load(dir, dir / "s.dbs");
    ASSERT_EQ(down.problems.size(), 1u);
    EXPECT_TRUE(down.problems[0].starts_with("Table 1 - LOST Unable connect to server : "));
    EXPECT_TRUE(
        down.problems[0].ends_with(" : " + std::to_string(claims) + " records not written"));
    EXPECT_EQ(count_of(down.log.text(), "Unable connect to server \r\n"), 1u);

    c->execute("DROP TABLE \"LOST\"");
    c->execute("DROP ROLE zk_lost");
}

}  // namespace
}  // namespace zk
