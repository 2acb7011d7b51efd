// Outputs that cannot be written: a full disk (a small tmpfs) under CSV, XML
// and X12 files, DBF tables and SQLite databases. A failure is reported,
// nothing under a final name is cut, and what landed is said.
#include <gtest/gtest.h>

#include <filesystem>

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

// `claims` claims with keys K00001, K00002 ... and a name each.
std::string many_claims(int claims) {
    std::string body;
    for (int i = 1; i <= claims; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "K%05d", i);
        body += std::string("CLM*") + key + "~NM1*IL*1*PATIENT NAME " + key + "~";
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

}  // namespace
}  // namespace zk
