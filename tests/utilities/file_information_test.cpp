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
