#include "utilities/file_information.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

// The whole scan result as one text: tree, labels with values, report.
std::string information_text(const FileInformation& info) {
    return tree_text(info.tree) + information_values_text(info) + info.report.text();
}

class FileInformationScan : public ::testing::Test {
  protected:
    test::TempDir dir{true};
    platform::ScriptedUi ui;
    platform::ScopedUi scoped{ui};

    FileInformation scan_fixture(const std::string& name) {
        std::filesystem::copy_file(test::data_path("utilities/" + name), dir / name);
        return CTLD47300A(name);
    }
};

TEST_F(FileInformationScan, ClaimFileWithLineBreaksMatchesItsGoldenReport) {
    FileInformation info = scan_fixture("claims837.x12");
    EXPECT_TRUE(test::matches_golden(information_text(info), "utilities/claims837.info"));
    EXPECT_EQ(info.claims, 2);
    EXPECT_EQ(amount_text(info.claims_total), "140.50");
    EXPECT_EQ(info.service_lines, 3);
    // Every segment ends in CR LF: two report lines each.
    EXPECT_EQ(split_lines(info.report.text()).size() - 1, 2u * 24);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.front().text, "Parsing File claims837.x12");
    EXPECT_EQ(ui.shown.front().title, "Please Wait..");
    EXPECT_FALSE(ui.progress_open_now);
}

TEST_F(FileInformationScan, RemittanceFileMatchesItsGoldenReport) {
    FileInformation info = scan_fixture("remit835.x12");
    EXPECT_TRUE(test::matches_golden(information_text(info), "utilities/remit835.info"));
    EXPECT_EQ(info.remittances, 2);
    EXPECT_EQ(amount_text(info.remittance_total), "140.50");
    EXPECT_TRUE(info.report.empty());
}

TEST_F(FileInformationScan, EnvelopesAreCountedOncePerOpening) {
    // Two interchanges; a stray SE and a second ST inside an open set.
    const std::string one = test::interchange("SE*1*1~ST*837*1~ST*837*2~HL*1**22~SBR*P~CLM*X*5~",
                                              "005010X222A1", false);
    test::write_file("two.x12", one + one);
    FileInformation info = CTLD47300A("two.x12");
    EXPECT_EQ(info.batches, 2);
    EXPECT_EQ(info.claims, 2);
    std::string tree = tree_text(info.tree);
    EXPECT_NE(tree.find("INTERCHANGE CONTROL HEADER          2\n"), std::string::npos);
    EXPECT_NE(tree.find("  ST_         2\n"), std::string::npos);
    EXPECT_EQ(tree.find("ST_         3"), std::string::npos);
    std::size_t set_ends = 0;
    for (std::size_t p = tree.find("    SE\n"); p != std::string::npos;
         p = tree.find("    SE\n", p + 1))
        ++set_ends;
    EXPECT_EQ(set_ends, 2u);
}

// A UTF-16 file reads as its text: the same tree, values and report (offsets
// counting characters, the byte-order mark not among them).
TEST_F(FileInformationScan, Utf16FileReadsAsItsText) {
    for (const char* name : {"claims837.x12", "remit835.x12"}) {
        const std::string text = test::read_file(test::data_path("utilities/") + name);
        test::write_file("bytes.x12", text);
        FileInformation expected = CTLD47300A("bytes.x12");
        expected.tree.text.clear();
        for (bool little : {true, false}) {
            SCOPED_TRACE(std::string(name) + (little ? " little-endian" : " big-endian"));
            test::write_file("wide.x12", test::utf16(text, little));
            FileInformation info = CTLD47300A("wide.x12");
            info.tree.text.clear();
            EXPECT_EQ(information_text(info), information_text(expected));
        }
    }
}

// The command line's tree goes out as the scan goes; it must read exactly as
// the whole tree, also where segments stand outside their envelopes and items
// join earlier branches, and across the points where finished parts are written.
TEST_F(FileInformationScan, StreamedTreeReadsAsTheWholeTree) {
    std::string claims;
    for (int i = 0; i < 1500; ++i)
        claims += "HL*" + std::to_string(i + 2) + "*1*22~SBR*P~NM1*IL*1*DOE~CLM*C" +
                  std::to_string(i) + "*12.5~SV1*HC:99213*12.5~";
    std::string odd;
    for (int i = 0; i < 700; ++i)
        odd += "SE*1*1~CLM*Y*1~ST*837*9~HL*1**22~SBR*P~CLM*X*5~CLP*C*1*7~SVC*HC:1*3~CLM*Z*2~";
    const std::string between = "ST*837*1~CLM*Q*1~";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"claims837.x12", test::read_file(test::data_path("utilities/claims837.x12"))},
        {"remit835.x12", test::read_file(test::data_path("utilities/remit835.x12"))},
        {"many claims", test::interchange(claims)},
        {"odd envelopes", test::interchange(odd, "005010X222A1", false) + between +
                              test::interchange(claims.substr(0, 4000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_file("scan.x12", c.content);
        const FileInformation whole = CTLD47300A("scan.x12");
        std::string streamed;
        const FileInformation info =
            CTLD47300A("scan.x12", [&](std::string_view text) { streamed += text; });
        EXPECT_EQ(streamed, tree_text(whole.tree));
        EXPECT_TRUE(info.tree.children.empty());
        EXPECT_EQ(information_values_text(info), information_values_text(whole));
    }
}

// A window's tree keeps at most its limit of items and says how many it left
// out; the counts and totals still cover the whole file.
TEST_F(FileInformationScan, CappedTreeKeepsItsLimitAndCountsTheRest) {
    std::string claims;
    for (int i = 0; i < 50; ++i) claims += "HL*1**22~SBR*P~CLM*C*10~SV1*HC:1*10~";
    test::write_file("capped.x12", test::interchange(claims));
    const FileInformation whole = CTLD47300A("capped.x12");
    const FileInformation capped = CTLD47300A("capped.x12", {}, 40);
    const std::string capped_text = tree_text(capped.tree), whole_text = tree_text(whole.tree);
    const std::vector<std::string_view> lines = split_lines(capped_text);
    const std::vector<std::string_view> all = split_lines(whole_text);
    // The root, 40 items, the note, and the empty piece after the last LF.
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(std::vector<std::string_view>(lines.begin(), lines.begin() + 41),
              std::vector<std::string_view>(all.begin(), all.begin() + 41));
    EXPECT_EQ(lines[41], "  ... " + std::to_string(all.size() - 42) + " more items not shown");
    EXPECT_EQ(capped.claims, 50);
    EXPECT_EQ(amount_text(capped.service_line_total), "500.00");
}

// The text boxes take at most a bounded head of a report of any size.
TEST(FileWindowText, LongTextIsCutAtALineEndAndSaysWhatIsLeft) {
    TextSpool report(64);  // spilled to its file beyond 64 bytes
    for (int i = 0; i < 20; ++i) report += "Character(13):Position(" + std::to_string(i) + ")\r\n";
    EXPECT_EQ(shown_text(report), report.text());
    const std::string shown = shown_text(report, 100);
    const std::string whole = report.text();
    const std::size_t kept = whole.rfind('\n', 99) + 1;
    EXPECT_EQ(shown, whole.substr(0, kept) + "... " + std::to_string(whole.size() - kept) +
                         " more bytes not shown\r\n");
}

TEST(FileInformation, ValuesAndReportLines) {
    struct NumberCase {
        const char* text;
        long double value;
    };
    for (const NumberCase& c : std::vector<NumberCase>{{"123.50", 123.50L},
                                                       {" 7 ", 7},
                                                       {"-2.5", -2.5L},
                                                       {"", 0},
                                                       {"12AB", 0},
                                                       {"1e3", 0},
                                                       {"inf", 0}})
        EXPECT_EQ(numeric_value(c.text), c.value) << c.text;
    EXPECT_EQ(CTLD47300C("CLM*A*1**", '*'), 5);
    std::string report;
    CTLD47300D(report, 13, 105);
    CTLD47300D(report, 'A', 106);
    CTLD47300D(report, 0, 0);
    EXPECT_EQ(report, "Character(13):Position(105)\r\nCharacter(0):Position(0)\r\n");
}

}  // namespace
}  // namespace zk
