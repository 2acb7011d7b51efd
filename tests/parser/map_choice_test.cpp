/*
 * Checks how a run decides which map file to use for an interchange. CTL48400Y turns an exact
 * version code into a generic map name, and CTLD48400AE looks the name up in the transaction lines
 * of a schema. The later tests run the whole engine through CTL48400A and follow the choice in its
 * log: a name is set, the file is looked for, and a missing map is created from a known version.
 * Maps are written to and found in the temporary folder, so what an earlier run left there affects
 * the next one.
 */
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
    // 005010X222A2 has a generic map but 005010X222A1 has none, so a code is never matched by its
    // beginning. The letter case of the result matters too.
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
    // The type of the first table decides which line is read: ST 837 with type 837P reads the
    // 837P= line. The list "837I,837P" is taken as one name, which no line has. Without an ST the
    // type 835 picks "remits", although an 837P line is present.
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
        // "current" is the map name passed in, and it comes back unchanged when no schema line
        // matches.
        EXPECT_EQ(CTLD48400AE(dir / "in.x12", "current", CTLD48400AD(dir / "s.dbs"), dir / "s.dbs"),
                  c.expected)
            << c.what;
    }
    // No types and no schema file: the name passed in must survive this as well.
    EXPECT_EQ(CTLD48400AE(dir / "in.x12", "current", {}, dir / "absent.dbs"), "current");
}

TEST(MapChoice, AMissingMapIsGeneratedAndUsed) {
    TempDir dir(true);
    write_file(dir / "in.x12", interchange("005010X222A1", "ST*837*0001~"));
    // The schema names X222A2 while the interchange says X222A1, so the file name expected below
    // can be traced to the 837P= line.
    write_file(dir / "s.dbs", "TABLE=T\r\nTRANSACTIONTYPE=837P\r\n837P=005010X222A2\r\n");
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.schema_path = dir / "s.dbs";
    ParseOutcome outcome =
        CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    std::string log = test::mask_times(outcome.log.text());
    // The lines are searched as one block, so their order counts: first the name from the schema,
    // then the same name with its extension.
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
    // The map now exists, so this run logs that it is set rather than created.
    EXPECT_NE(outcome.log.text().find(" - Map File Set G to 005010X222A2.cfg"), std::string::npos);
}

// Without a schema every version name real files carry finds the default map
// of its guide, and the transaction set (BHT02 for the 278) tells a request
// from its response.
TEST(MapChoice, EveryRealVersionFindsTheDefaultMapOfItsTransaction) {
    struct Case {
        const char* gs08;
        const char* st;  // the ST and BHT segments
        const char* map;
        const char* type;
    };
    // Different releases of a guide share one map: X222A1 and X222A2 both give 005010X222A2.cfg.
    // Where a guide has an A and a B map, ST 270 or 276 takes A and ST 271 or 277 takes B, even
    // without a BHT. Both directions of the 278 have the same ST, so BHT02 decides: 13 gives A and
    // 11 gives B.
    const Case cases[] = {
        {"005010X222A1", "ST*837*1~BHT*0019*00~", "005010X222A2.cfg", "837P"},
        {"005010X222A2", "ST*837*1~", "005010X222A2.cfg", "837P"},
        {"005010X223A1", "ST*837*1~", "005010X223A2.cfg", "837I"},
        {"005010X223A3", "ST*837*1~", "005010X223A2.cfg", "837I"},
        {"005010X224A1", "ST*837*1~", "005010X224A2.cfg", "837D"},
        {"005010X224A3", "ST*837*1~", "005010X224A2.cfg", "837D"},
        {"005010X221A1", "ST*835*1~", "005010X221.cfg", "835"},
        {"005010X279A1", "ST*270*1~BHT*0022*13~", "005010X279A.cfg", "270"},
        {"005010X279A1", "ST*271*1~BHT*0022*11~", "005010X279B.cfg", "271"},
        {"005010X212", "ST*276*1~BHT*0010*13~", "005010X212A.cfg", "276"},
        {"005010X212", "ST*277*1~BHT*0010*08~", "005010X212B.cfg", "277"},
        {"005010X217", "ST*278*1~BHT*0007*13~", "005010X217A.cfg", "278"},
        {"005010X217", "ST*278*1~BHT*0007*11~", "005010X217B.cfg", "278"},
        {"005010X218", "ST*820*1~", "005010X218.cfg", "820"},
        {"005010X220A1", "ST*834*1~", "005010X220.cfg", "834"},
        {"004010X098A1", "ST*837*1~", "004010X098A1.cfg", "837P"},
        {"004010X096A1", "ST*837*1~", "004010X096A1.cfg", "837I"},
        {"004010X097A1", "ST*837*1~", "004010X097A1.cfg", "837D"},
        {"004010X091A1", "ST*835*1~", "004010X091A1.cfg", "835"},
        {"004010X092A1", "ST*270*1~", "004010X092A1A.cfg", "270"},
        {"004010X092A1", "ST*271*1~", "004010X092A1B.cfg", "271"},
        {"004010X093A1", "ST*276*1~", "004010X093A1A.cfg", "276"},
        {"004010X093A1", "ST*277*1~", "004010X093A1B.cfg", "277"},
        {"004010X094A1", "ST*278*1~BHT*0078*13~", "004010X094A1A.cfg", "278"},
        {"004010X094A1", "ST*278*1~BHT*0078*11~", "004010X094A1B.cfg", "278"},
        {"004010X095A1", "ST*834*1~", "004010X095A1.cfg", "834"},
        {"004010X061A1", "ST*820*1~", "004010X061A1.cfg", "820"},
    };
    for (const Case& c : cases) {
        // Each case needs its own folder. The first two cases create the same map, and in a shared
        // folder the second would find it and not log a creation.
        TempDir dir(true);
        write_file(dir / "in.x12", interchange(c.gs08, c.st));
        EngineSettings settings;
        settings.progress_mode = 1;
        ParseOutcome outcome =
            CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
        const std::string what = std::string(c.gs08) + " " + c.st;
        EXPECT_FALSE(outcome.map_missing) << what;
        EXPECT_NE(outcome.log.text().find(" - Created and Used Map file " + std::string(c.map)),
                  std::string::npos)
            << what;
        // The line ends on both sides make this a whole-line match, so a type that merely begins
        // with the expected one fails.
        EXPECT_NE(test::read_file(dir / c.map)
                      .find("\r\nX12TRANSACTIONTYPE=" + std::string(c.type) + "\r\n"),
                  std::string::npos)
            << what;
    }
}

TEST(MapChoice, AGenericMapByVersionIsUsedWhenPresent) {
    TempDir dir(true);
    write_file(dir / "in.x12", interchange("004010X098A1", "ST*837*0001~"));
    // 837p is the name CTL48400Y gives for 004010X098A1, so this file is found and no map has to
    // be created.
    write_file(dir / "837p.cfg", "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n");
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.debug = true;
    ParseOutcome outcome =
        CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    EXPECT_NE(outcome.log.text().find(" - Map File Set C to 837p\r\n"), std::string::npos);
    EXPECT_NE(outcome.log.text().find(" - Map File Set G to 837p.cfg\r\n"), std::string::npos);
    EXPECT_EQ(test::read_file(dir / "out.csv"), "A\r\n");
    // With a map found, the trace stays in tdebug.log; the run below must remove that file.
    EXPECT_TRUE(std::filesystem::exists(dir / "tdebug.log"));

    // A version no guide knows: the probe's trace moves into the debug log.
    write_file(dir / "in.x12", interchange("005010X999A1", "ST*837*0001~"));
    outcome = CTL48400A({"X12,CSV", dir / "in.x12", "", "", dir / "out.csv"}, settings);
    // 837p.cfg is still in the folder but must not be used for a version that does not lead to it.
    EXPECT_TRUE(outcome.map_missing);
    EXPECT_FALSE(std::filesystem::exists(dir / "tdebug.log"));
    EXPECT_NE(test::read_file(dir / "debug.log").find(" GG Version =005010X999A1\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace zk
