// The transaction table, the header block, the overwrite-confirmed write and
// automatic generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapgen/mapgen.h"
#include "platform/ui.h"
#include "support/test_support.h"
#include "test_helpers.h"

namespace zk {
namespace {

using test::crlf_lines;
using test::read_file;
using test::TempDir;
using test::write_file;

// Checks the file name of each transaction under the three version options, then the lookups that
// must find nothing.
TEST(MapTransactions, DefaultFileNames) {
    struct Case {
        int transaction;
        const char* v4010;
        const char* v5010;
        const char* based;
    };
    // Where a request and its response share one version code, a final A or B tells them apart:
    // 276 and 277 both build on 004010X093A1 and become 004010X093A1A and 004010X093A1B. The
    // automatic generation tests below depend on this difference.
    const Case cases[] = {
        {kMap837I, "004010X096A1.cfg", "005010X223A2.cfg", "837I.cfg"},
        {kMap835, "004010X091A1.cfg", "005010X221.cfg", "835.cfg"},
        {kMap276, "004010X093A1A.cfg", "005010X212A.cfg", "276.cfg"},
        {kMap277, "004010X093A1B.cfg", "005010X212B.cfg", "277.cfg"},
        {kMap270, "004010X092A1A.cfg", "005010X279A.cfg", "270.cfg"},
        {kMap271, "004010X092A1B.cfg", "005010X279B.cfg", "271.cfg"},
        {kMap278Request, "004010X094A1A.cfg", "005010X217A.cfg", "278a.cfg"},
        {kMap278Response, "004010X094A1B.cfg", "005010X217B.cfg", "278b.cfg"},
        {kMap834, "004010X095A1.cfg", "005010X220.cfg", "834.cfg"},
        {kMap837P, "004010X098A1.cfg", "005010X222A2.cfg", "837p.cfg"},
        {kMap837D, "004010X097A1.cfg", "005010X224A2.cfg", "837d.cfg"},
        {kMap820, "004010X061A1.cfg", "005010X218.cfg", "820.cfg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(default_map_file(c.transaction, kVersion4010), c.v4010);
        EXPECT_EQ(default_map_file(c.transaction, kVersion5010), c.v5010);
        EXPECT_EQ(default_map_file(c.transaction, kVersionTransactionBased), c.based);
        // A valid transaction without a chosen version has no file name, and the answer is an
        // empty string.
        EXPECT_EQ(default_map_file(c.transaction, kVersionNotChosen), "");
        // Must be an ASSERT, because the next line reads through the pointer.
        ASSERT_NE(map_transaction(c.transaction), nullptr);
        // The entry found must carry the number it was looked up by, so a table entry in the wrong
        // place is noticed.
        EXPECT_EQ(map_transaction(c.transaction)->index, c.transaction);
    }
    // 0 and 13 are no transaction numbers, and the lookup answers with null. Callers have to check
    // for that before using the entry.
    EXPECT_EQ(map_transaction(0), nullptr);
    EXPECT_EQ(map_transaction(13), nullptr);
    // The file name lookup accepts the same bad numbers and answers with an empty string, as it
    // does for an unknown version such as 4.
    EXPECT_EQ(default_map_file(13, kVersion5010), "");
    EXPECT_EQ(default_map_file(kMap835, 4), "");
}

// Builds the header for three sets of options. The time is passed in as text, so the expected
// lines can be written out in full.
TEST(MapHeader, BlockByVersionAndTransaction) {
    const std::string rule(50, '*');
    MapOptions o;
    o.transaction = kMap276;
    o.version = kVersion4010;
    EXPECT_EQ(
        crlf_lines(map_header_block(o, "12/31/2023 23:59:59")),
        (std::vector<std::string>{
            "********** Velt Software   Parser Map", "********** Generated :12/31/2023 23:59:59",
            rule, "********* File Name : 004010X093A1A.cfg", "********* X12 Version 4010",
            "*********  276 Claim Status Inquiry Configuration", rule}));
    o.transaction = kMap837I;
    o.version = kVersionTransactionBased;
    std::vector<std::string> lines = crlf_lines(map_header_block(o, "x"));
    // The transaction based option has no "X12 Version" line. The configuration line therefore
    // moves up from index 5, its place in the 4010 block above, to index 4.
    EXPECT_EQ(lines[3], "********* File Name : 837I.cfg");
    EXPECT_EQ(lines[4], "********* 837I Claim Submission Configuration");

    // The review response has no comment line; an unchosen version names no file.
    o.transaction = kMap278Response;
    o.version = kVersionNotChosen;
    // With neither a version nor a configuration line, five lines remain. The file name label is
    // still written, with its trailing space and nothing after it.
    EXPECT_EQ(crlf_lines(map_header_block(o, "x")),
              (std::vector<std::string>{"********** Velt Software   Parser Map",
                                        "********** Generated :x", rule,
                                        "********* File Name : ", rule}));
    // Looks at the raw text, because the map body is appended directly to this block and would
    // otherwise run on from the closing rule.
    const std::string text = map_header_block(o, "x");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// The settings used when a map is made without asking anyone: the optional groups checked here are
// all switched on.
TEST(MapHeader, AutomaticOptions) {
    MapOptions o = automatic_map_options(kMap835, kVersion4010);
    EXPECT_EQ(o.transaction, kMap835);
    EXPECT_EQ(o.version, kVersion4010);
    EXPECT_EQ(o.service_lines, 10);
    EXPECT_TRUE(o.billing_provider && o.billing_provider_batch && o.subscriber && o.patient &&
                o.coverage && o.service_provider && o.provider_adjustments);
    // The flag and the count are separate settings: provider adjustments are switched on above
    // while their count stays 0.
    EXPECT_EQ(o.provider_adjustment_count, 0);
    EXPECT_EQ(o.message_count, 1);
    EXPECT_EQ(o.other_diagnosis + o.visit_reason + o.admitting_diagnosis, 3);
    EXPECT_TRUE(o.include_text.empty());
    // Interactive defaults before any answer.
    MapOptions interactive;
    // A fresh MapOptions has no transaction and has these groups switched off, so code that fills
    // one by hand must set whatever it wants included. Only the ten service lines agree with the
    // automatic options.
    EXPECT_EQ(interactive.transaction, kMapNone);
    EXPECT_EQ(interactive.service_lines, 10);
    EXPECT_FALSE(interactive.subscriber || interactive.billing_provider || interactive.coverage);
}

// Shared setup for the tests that may ask a question. The member order matters: scope_ refers to
// ui_ and is destroyed before it, so the installed interface never outlives its object.
class OverwriteWrite : public testing::Test {
  protected:
    // The tests pass bare file names and then look for them in this folder, so it has to be the
    // working directory while they run.
    TempDir dir_{true};
    platform::ScriptedUi ui_;
    platform::ScopedUi scope_{ui_};
};

TEST_F(OverwriteWrite, NewFileIsWrittenWithoutQuestion) {
    // The blanks around the name are dropped before the file is created, and the CRLF line ends
    // reach the disk unchanged.
    EXPECT_TRUE(CTLD48600I("  new.cfg  ", "A\r\nB\r\n"));
    EXPECT_EQ(read_file(dir_ / "new.cfg"), "A\r\nB\r\n");
    EXPECT_TRUE(ui_.shown.empty());
}

// Runs both answers against the same file. A refusal returns false and leaves the old content,
// while consent returns true and replaces it.
TEST_F(OverwriteWrite, ExistingFileAsksOnceAndHonoursTheAnswer) {
    write_file(dir_ / "old.cfg", "OLD");
    ui_.answers = {false};
    EXPECT_FALSE(CTLD48600I("old.cfg ", "NEW"));
    EXPECT_EQ(read_file(dir_ / "old.cfg"), "OLD");
    // Exactly one question is expected, and the ASSERT protects the index used in the next lines.
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, "question");
    // The name was passed with a trailing blank, but the question shows it trimmed, with only the
    // single space of the message before the question mark.
    EXPECT_EQ(ui_.shown[0].text, "Replace old.cfg ?");
    EXPECT_EQ(ui_.shown[0].title, "OVERWRITE?");

    ui_.answers = {true};
    EXPECT_TRUE(CTLD48600I("old.cfg", "NEW"));
    EXPECT_EQ(read_file(dir_ / "old.cfg"), "NEW");
    // The list of shown messages keeps growing, so 2 means one question from each of the two
    // calls.
    EXPECT_EQ(ui_.shown.size(), 2u);
}

// With nobody there to answer, the overwrite question counts as a yes, so an unattended run
// replaces an existing map.
TEST(OverwriteWriteHeadless, UnattendedRunTakesTheDefaultYes) {
    TempDir dir(true);
    platform::HeadlessUi headless;
    platform::ScopedUi scope(headless);
    write_file(dir / "m.cfg", "OLD");
    EXPECT_TRUE(CTLD48600I("m.cfg", "NEW"));
    EXPECT_EQ(read_file(dir / "m.cfg"), "NEW");
}

TEST(AutomaticGeneration, NameMatchAndModes) {
    struct Case {
        const char* requested;
        const char* present;  // a file created before the call, or ""
        // Mode 1 only looks for a map that is already there. Mode 2 also writes a missing one, and
        // mode 3 does neither.
        int mode;
        const char* result;
        int transaction;  // the template written in mode 2 (0: nothing written)
        int version;
    };
    // A requested name need not be a default name. 005010X223A1.cfg is no default map, but its
    // code without the ending belongs to 837I alone, so the result is 005010X223A2.cfg: found in
    // mode 1, written in mode 2. A name with a folder, a transaction based name or an empty name
    // gives an empty result.
    const Case cases[] = {
        {"005010X222A2.cfg", "", 2, "005010X222A2.cfg", kMap837P, kVersion5010},
        {"005010X222A2.cfg", "", 1, "", 0, 0},
        {"005010X222A2.cfg", "005010X222A2.cfg", 1, "005010X222A2.cfg", 0, 0},
        {"005010X223A1.cfg", "005010X223A2.cfg", 1, "005010X223A2.cfg", 0, 0},
        {"005010X223A1.cfg", "", 2, "005010X223A2.cfg", kMap837I, kVersion5010},
        {"004010X098A1.cfg", "", 2, "004010X098A1.cfg", kMap837P, kVersion4010},
        // A response's own name gives the response's map.
        {"004010X093A1B.cfg", "", 2, "004010X093A1B.cfg", kMap277, kVersion4010},
        {"005010X212B.cfg", "", 2, "005010X212B.cfg", kMap277, kVersion5010},
        {"005010X279B.cfg", "", 2, "005010X279B.cfg", kMap271, kVersion5010},
        {"004010X094A1B.cfg", "", 2, "004010X094A1B.cfg", kMap278Response, kVersion4010},
        {"005010X279A.cfg", "", 2, "005010X279A.cfg", kMap270, kVersion5010},
        // A version code shared by a request and its response names neither.
        {"005010X279A1.cfg", "", 2, "", 0, 0},
        {"004010X093A1.cfg", "", 2, "", 0, 0},
        {"005010X220.cfg", "", 2, "005010X220.cfg", kMap834, kVersion5010},
        {"005010X221", "", 2, "005010X221.cfg", kMap835, kVersion5010},
        {"005010X224A3.cfg", "", 2, "005010X224A2.cfg", kMap837D, kVersion5010},
        {"004010X061A1.cfg", "", 2, "004010X061A1.cfg", kMap820, kVersion4010},
        {"maps/005010X222A2.cfg", "", 2, "", 0, 0},
        {"837I.cfg", "", 2, "", 0, 0},
        {"", "", 2, "", 0, 0},
        {"005010X222A2.cfg", "", 3, "", 0, 0},
    };
    // Every case gets a fresh folder, so a map written by one can't be found by the next.
    for (const Case& c : cases) {
        TempDir dir(true);
        platform::ScriptedUi ui;
        platform::ScopedUi scope(ui);
        // Tests the first character, so an empty string means that no file is prepared.
        if (*c.present) write_file(dir / c.present, "EXISTING");
        EXPECT_EQ(CTLD48600Q(c.requested, c.mode), c.result) << c.requested << " " << c.mode;
        // Automatic generation must never stop to ask, whichever mode is used.
        EXPECT_TRUE(ui.shown.empty()) << c.requested;
        // The written file must match the generated body in full, which also shows that no header
        // was put in front.
        if (c.transaction) {
            EXPECT_EQ(read_file(dir / c.result),
                      build_map_body(automatic_map_options(c.transaction, c.version)))
                << c.requested;
        } else if (*c.present) {
            EXPECT_EQ(read_file(dir / c.present), "EXISTING");
        }
        // With nothing present and nothing to write, the folder must stay empty. This catches a
        // file written under an unexpected name, which the checks above would not see.
        if (!c.transaction && !*c.present) {
            EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.requested;
        }
    }
}

TEST(AutomaticGeneration, TheTransactionSetChoosesBetweenRequestAndResponse) {
    struct Case {
        const char* requested;
        const char* st01;
        const char* bht02;
        const char* result;
    };
    // For 005010X279A1.cfg, "270" selects the A map and "271" the B map. Both sides of the review
    // carry 278, so there the third value decides: 13 gives the request and 11 the response. A
    // transaction set that doesn't belong to the code, such as 837 here, gives no map.
    const Case cases[] = {
        {"005010X279A1.cfg", "270", "", "005010X279A.cfg"},
        {"005010X279A1.cfg", "271", "", "005010X279B.cfg"},
        {"005010X212.cfg", "276", "", "005010X212A.cfg"},
        {"005010X212.cfg", "277", "", "005010X212B.cfg"},
        {"005010X217.cfg", "278", "13", "005010X217A.cfg"},
        {"005010X217.cfg", "278", "11", "005010X217B.cfg"},
        {"004010X094A1.cfg", "278", "11", "004010X094A1B.cfg"},
        {"004010X092A1.cfg", "271", "", "004010X092A1B.cfg"},
        {"005010X279A1.cfg", "837", "", ""},
        // One transaction alone: the transaction set is not asked.
        {"005010X222A1.cfg", "", "", "005010X222A2.cfg"},
        // A default map's own name wins over the transaction set.
        {"005010X279A.cfg", "271", "", "005010X279A.cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(default_map_for(c.requested, c.st01, c.bht02), c.result)
            << c.requested << " " << c.st01 << " " << c.bht02;
    // The loop above checks names only. This part passes the transaction set through the
    // generating call and checks that the response's template is what lands in the file.
    TempDir dir(true);
    ASSERT_EQ(CTLD48600Q("005010X279A1.cfg", 2, "271"), "005010X279B.cfg");
    EXPECT_EQ(read_file(dir / "005010X279B.cfg"),
              build_map_body(automatic_map_options(kMap271, kVersion5010)));
}

TEST(AutomaticGeneration, AutomaticMapHasNoHeaderAndStartsWithTheFrame) {
    TempDir dir(true);
    ASSERT_EQ(CTLD48600Q("005010X221.cfg", 2), "005010X221.cfg");
    std::vector<std::string> lines = crlf_lines(read_file(dir / "005010X221.cfg"));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "X12TRANSACTIONTYPE=835");
    EXPECT_EQ(lines[2], "VERSION=5010");
    EXPECT_EQ(lines[3], "KEYFIELD=CLP");
    // A later mode 1 call finds the written map.
    EXPECT_EQ(CTLD48600Q("005010X221.cfg", 1), "005010X221.cfg");
}

}  // namespace
}  // namespace zk
