#include "parser/map_choice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "parser/engine.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::TempDir;
using test::write_file;

// An interchange of `version` whose ST (if any) is `st`.
std::string interchange(const std::string& version, const std::string& st) {
    return test::interchange(st + "CLM*A~", version, false);
}

TEST(MapByVersion, ExactCodesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"004010X098A1", "837p"}, {"005010X222A2", "837p"},
        {"005010X221", "835"},    {"004010X096A1", "837I"},
        {"005010X217B", "278b"},  {"005010X222A1", ""},
        {"004010X093A1", ""},     {"", ""},
    };
    for (const auto& [code, map] : cases) EXPECT_EQ(CTL48400Y(code), map) << code;
}

TEST(MapByTransaction, SchemaLinesNameTheMap) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string schema, st, expected;
    };
    const Case cases[] = {
        {"837 becomes the first table's 837P",
         "TABLE=A\r\nTRANSACTIONTYPE=837P\r\n837P=claims837p\r\n", "ST*837*1~", "claims837p"},
        {"a type list matches no transaction line",
         "TABLE=A\r\nTRANSACTIONTYPE=837I,837P\r\n837P=claims837p\r\n", "ST*837*1~", "current"},
        {"no ST takes the first table's type",
         "TABLE=A\r\nTRANSACTIONTYPE=835\r\n835=remits\r\n837P=claims\r\n", "", "remits"},
        {"letter case of the line is ignored",
         "TABLE=A\r\nTRANSACTIONTYPE=278a\r\n278A=referrals\r\n", "ST*278*1~", "referrals"},
    };
    for (const Case& c : cases) {
        write_file(dir / "s.dbs", c.schema);
        write_file(dir / "in.x12", interchange("005010X222A1", c.st));
        EXPECT_EQ(CTLD48400AE(dir / "in.x12", "current", CTLD48400AD(dir / "s.dbs"), dir / "s.dbs"),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(CTLD48400AE(dir / "in.x12", "current", {}, dir / "absent.dbs"), "current");
}

TEST(MapChoice, AMissingMapIsGeneratedAndUsed) {
    TempDir dir(true);
    write_file(dir / "in.x12", interchange("005010X222A1", "ST*837*0001~"));
    write_file(dir / "s.dbs", "TABLE=T\r\nTRANSACTIONTYPE=837P\r\n837P=005010X222A2\r\n");
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.schema_path = dir / "s.dbs";
    ParseOutcome outcome =
        CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    std::string log = test::mask_times(outcome.log.text());
    EXPECT_NE(log.find("hh:mm:ss - Map File Set B to 005010X222A2\r\n"
                       "hh:mm:ss - Map File Set E to 005010X222A2.cfg\r\n"
                       "hh:mm:ss - X12 Version/Transaction Detected  \r\n"),
              std::string::npos);
    EXPECT_NE(log.find("hh:mm:ss - X12 Detected Map File NOT Present \r\n"
                       "hh:mm:ss - Created and Used Map file 005010X222A2.cfg\r\n"),
              std::string::npos);
    EXPECT_FALSE(outcome.map_missing);
    EXPECT_TRUE(std::filesystem::exists(dir / "005010X222A2.cfg"));

    // The next run finds the map written by the first.
    outcome = CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    EXPECT_NE(outcome.log.text().find(" - Map File Set G to 005010X222A2.cfg"), std::string::npos);
}

TEST(MapChoice, AGenericNameByVersionHasNoDefaultMapToGenerate) {
    TempDir dir(true);
    write_file(dir / "in.x12", interchange("004010X098A1", "ST*837*0001~"));
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.debug = true;
    ParseOutcome outcome =
        CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    EXPECT_NE(outcome.log.text().find(" - Map File Set C to 837p\r\n"), std::string::npos);
    EXPECT_TRUE(outcome.map_missing);
    EXPECT_TRUE(std::filesystem::exists(dir / "tdebug.log"));

    // A version the table does not know: the probe's trace moves into the debug log.
    write_file(dir / "in.x12", interchange("005010X222A1", "ST*837*0001~"));
    CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    EXPECT_FALSE(std::filesystem::exists(dir / "tdebug.log"));
    EXPECT_NE(test::read_file(dir / "debug.log").find(" GG Version =005010X222A1\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace zk
