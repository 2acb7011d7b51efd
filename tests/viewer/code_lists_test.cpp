/*
 * Checks the texts of reason and remark codes: the built-in lists, the description lines made from
 * them, and the CSV files that replace or add texts. Loaded texts stay in force between calls, so
 * the fixture reloads from an empty folder around the tests. An override test writes carc.csv,
 * rarc.csv or zk.ini to a temporary folder, calls load_code_list_files, and then looks codes up
 * with CTL00015 (reasons) or CTL00016 (remarks). The load returns its problems as strings, so an
 * empty result means that nothing was skipped or missing.
 */
#include "viewer/code_lists.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every test starts and ends with the built-in texts only.
class CodeLists : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Stays a void function because ASSERT_THAT leaves it with a bare return on failure.
    void reset() {
        // A load drops the overrides of the load before it, so loading from a folder without files
        // brings the built-in texts back. The empty result also shows that absent default files
        // are not a problem.
        ASSERT_THAT(load_code_list_files(empty_ / "zk.ini", empty_.path()), IsEmpty());
    }

    // Must stay without files: reset() relies on finding neither zk.ini nor a code list here.
    test::TempDir empty_;
    test::TempDir folder_;
};

TEST_F(CodeLists, ReasonAndRemarkLookups) {
    struct Case {
        bool remark;
        const char* code;
        const char* expected;
    };
    // A code without a text comes back as itself, as "999" and the empty code show. Blanks around
    // a code are dropped (" 45 " finds 45), but letter case counts, so "a1" is not "A1". The two
    // lists are separate: "M1" is unknown as a reason and "1" as a remark. "MA1" does not find
    // "MA01".
    const Case cases[] = {
        {false, "1", "Deductible Amount"},
        {false, "10", "The diagnosis is inconsistent with the patient gender."},
        {false, " 45 ",
         "Charge exceeds fee schedule/maximum allowable or contracted/legislated fee "
         "arrangement."},
        {false, "96", "Non-covered charge."},
        {false, "A1", "Claim/Service denied."},
        {false, "225", "Penalty or Interest Payment by Payer"},
        {false, "W1", "Workers Compensation State Fee Schedule Adjustment"},
        {false, "999", "999"},
        {false, "a1", "a1"},
        {false, "", ""},
        {false, "M1", "M1"},
        {true, "M1",
         "X-ray not taken within the past 12 months or near enough to the start of "
         "treatment."},
        {true, "M144",
         "Pre-/post-operative care payment is included in the allowance for the "
         "surgery/procedure."},
        {true, "MA134",
         "Missing/incomplete/invalid provider number of the facility where the "
         "patient resides."},
        {true, "N504", "Incomplete/invalid Work Status Report."},
        {true, "M28", "M28"},
        {true, "M14", "M14"},
        {true, "MA1", "MA1"},
        {true, "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.remark ? "remark '" : "reason '") << c.code << "'");
        EXPECT_EQ(c.remark ? CTL00016(c.code) : CTL00015(c.code), c.expected);
    }
}

TEST_F(CodeLists, BuiltInListsCarryThePublishedCodes) {
    // A code that is listed with an empty description counts as absent, so the checks below prove
    // a text as well as an entry.
    auto has = [](std::span<const CodePair> list, std::string_view code) {
        for (const CodePair& pair : list)
            if (pair.code == code) return !pair.description.empty();
        return false;
    };
    auto reasons = built_in_reason_codes();
    auto remarks = built_in_remark_codes();
    // Exact sizes catch an entry lost or added anywhere in the lists; a deliberate change to a
    // list has to change these numbers too.
    EXPECT_EQ(reasons.size(), 280u);
    EXPECT_EQ(remarks.size(), 781u);
    for (const char* code : {"1", "137", "225", "A0", "A8", "B1", "B23", "D1", "D22", "W1"})
        EXPECT_TRUE(has(reasons, code)) << code;
    // Codes just outside the ranges probed above, such as 226 after 225 and B24 after B23.
    for (const char* code : {"0", "226", "A9", "B24", "D23", "W2"})
        EXPECT_FALSE(has(reasons, code)) << code;
    for (const char* code :
         {"M1", "M144", "MA01", "MA09", "MA10", "MA134", "N1", "N366", "N368", "N504"})
        EXPECT_TRUE(has(remarks, code)) << code;
    // N367 is a gap inside the list, between N366 and N368 above. MA1 is absent because the code
    // is listed as MA01.
    for (const char* code : {"M145", "MA1", "MA135", "N367", "N505"})
        EXPECT_FALSE(has(remarks, code)) << code;
}

TEST_F(CodeLists, AcknowledgementAndErrorCodes) {
    using Lookup = std::string_view (*)(std::string_view);
    struct Case {
        Lookup lookup;
        const char* code;
        const char* expected;
    };
    // Unlike the reason and remark lookups, these give an empty text for an unknown code ("P",
    // "14", "9"). Blanks around the code are dropped here as well (" 27 "). Texts are compared
    // character for character, down to the blank that ends the text of code 23.
    const Case cases[] = {
        {acknowledgement_code_text, "A", "Accepted Advised"},
        {acknowledgement_code_text, "E", "Accepted with Errors"},
        {acknowledgement_code_text, "X", "Rejected Decryption"},
        {acknowledgement_code_text, "P", ""},
        {set_syntax_error_text, "1", "Transaction set not supported"},
        {set_syntax_error_text, "10", "Reqested service unavailable"},
        {set_syntax_error_text, "13", "aithentification failed"},
        {set_syntax_error_text, "14", ""},
        {set_syntax_error_text, "23", "Set control function unique error "},
        {set_syntax_error_text, " 27 ", "S4S segment missing"},
        {segment_syntax_error_text, "8", "Segment has data element errors"},
        {segment_syntax_error_text, "9", ""},
        {element_syntax_error_text, "1", "Mandatory data element missing"},
        {element_syntax_error_text, "10", "Exclusion condition violated"},
        {element_syntax_error_text, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.lookup(c.code), c.expected);
    }
}

TEST_F(CodeLists, BuiltInDescriptionLines) {
    // The entry already in the vector must survive, since the functions append and do not clear.
    std::vector<std::string> lines{"kept"};
    append_reason_description_lines("1", lines);
    append_reason_description_lines("45", lines);
    append_remark_description_lines("M1", lines);
    append_reason_description_lines("999", lines);
    // Code 45 shows the cut: the blank after "Charge exceeds fee" comes at 18 characters, too
    // early, so the line runs on to the blank after "maximum" at 35. Later lines are indented by
    // 21 blanks, the width of "Reason Description = ". The unknown code 999 is printed in place of
    // a text.
    EXPECT_THAT(
        lines, ElementsAre("kept", "Reason Description = Deductible Amount",
                           "Reason Description = Charge exceeds fee schedule/maximum",
                           "                     allowable or contracted/legislated",
                           "                     fee arrangement.",
                           "Remark Description = X-ray not taken within the past",
                           "                     12 months or near enough to the",
                           "                     start of treatment.", "Reason Description = 999"));
}

TEST_F(CodeLists, DescriptionLinesAreCutAtBlanks) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // As wide as "Remark Description = ", so continued text lines up under the first line's text.
    const std::string more(21, ' ');
    // The count starts again on each new line. In the last case the first line is cut at 38
    // characters, because its earlier blank comes at 26; "about the other payer of this" has
    // exactly 29 and is cut there, which leaves "claim".
    const std::vector<Case> cases = {
        {"One line of thirty characters.", {"Remark Description = One line of thirty characters."}},
        // No blank after position 29: one line, however long.
        {"Remark text reaching 35 charsABCDEF",
         {"Remark Description = Remark text reaching 35 charsABCDEF"}},
        // A blank after 28 collected characters stays on the line; after 29 it cuts.
        {"Abcdefghijklmnopqrstuvwxyzab cdef",
         {"Remark Description = Abcdefghijklmnopqrstuvwxyzab cdef"}},
        {"Abcdefghijklmnopqrstuvwxyzabc def",
         {"Remark Description = Abcdefghijklmnopqrstuvwxyzabc", more + "def"}},
        {"Missing/incomplete/invalid information about the other payer of this claim",
         {"Remark Description = Missing/incomplete/invalid information",
          more + "about the other payer of this", more + "claim"}},
    };
    std::string csv;
    // Case i becomes remark code N(i+1), so the texts reach the line cutter through an override
    // file. The loop below has to use the same numbering.
    for (std::size_t i = 0; i < cases.size(); ++i)
        csv += "N" + std::to_string(i + 1) + ",\"" + cases[i].text + "\"\n";
    test::write_file(folder_ / "rarc.csv", csv);
    // No zk.ini was written, so rarc.csv is picked up from the folder given as the second
    // argument.
    ASSERT_THAT(load_code_list_files(folder_ / "zk.ini", folder_.path()), IsEmpty());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        std::vector<std::string> lines;
        append_remark_description_lines("N" + std::to_string(i + 1), lines);
        EXPECT_EQ(lines, cases[i].lines);
    }
}

TEST_F(CodeLists, OverrideFilesReplaceAndAddTexts) {
    // The program folder's files, with a byte order mark, a heading, CR LF
    // ends and RFC 4180 quoting.
    test::write_file(folder_ / "carc.csv",
                     "\xEF\xBB\xBF"
                     "Code,Description\r\n"
                     "45,\"Charge exceeds fee schedule/maximum allowable, or contracted\"\r\n"
                     "\r\n"
                     "300,\"A \"\"new\"\" reason\"\r\n");
    // Blanks around an unquoted description are dropped, as the lookup of M28 below shows.
    test::write_file(folder_ / "rarc.csv", "M28, Current M28 text \n");
    ASSERT_THAT(load_code_list_files(folder_ / "zk.ini", folder_.path()), IsEmpty());
    EXPECT_EQ(CTL00015("45"), "Charge exceeds fee schedule/maximum allowable, or contracted");
    EXPECT_EQ(CTL00015("300"), "A \"new\" reason");
    // A code that the file does not mention keeps its built-in text.
    EXPECT_EQ(CTL00015("1"), "Deductible Amount");
    // The heading line is not loaded as a code; otherwise this lookup would give "Description".
    EXPECT_EQ(CTL00015("Code"), "Code");
    EXPECT_EQ(CTL00016(" M28"), "Current M28 text");
    // The text from rarc.csv goes to the remarks alone, so as a reason M28 is still unknown.
    EXPECT_EQ(CTL00015("M28"), "M28");

    // A file named in zk.ini takes the place of the program folder's file.
    test::TempDir lists;
    // Kept in a folder of its own, so that nothing but the entry in zk.ini can lead to it.
    test::write_file(lists / "reasons.csv", "1,Deductible (current text)\n");
    test::write_file(folder_ / "zk.ini",
                     "[X12VIEWER]\r\nCARCFILE=" + (lists / "reasons.csv") + "\r\n");
    ASSERT_THAT(load_code_list_files(folder_ / "zk.ini", folder_.path()), IsEmpty());
    EXPECT_EQ(CTL00015("1"), "Deductible (current text)");
    // The second load starts from the built-in texts again: 45 is back to its own text and 300 is
    // gone, although carc.csv still lies in the folder. M28 stays because zk.ini names no remark
    // file and rarc.csv is read once more.
    EXPECT_EQ(CTL00015("45"),
              "Charge exceeds fee schedule/maximum allowable or contracted/"
              "legislated fee arrangement.");
    EXPECT_EQ(CTL00015("300"), "300");
    EXPECT_EQ(CTL00016("M28"), "Current M28 text");
}

TEST_F(CodeLists, MalformedOverrideLinesAreSkippedAndReported) {
    const std::string path = folder_ / "carc.csv";
    test::write_file(path,
                     "1,First\n"
                     "46\n"
                     ",No code\n"
                     "47,\n"
                     "48,\"Two\r\nlines\"\n"
                     "49,a,b\n"
                     "50,Trailing empty values,,\n"
                     "51,\"never closed\n"
                     "52,lost\n");
    std::vector<std::string> problems = load_code_list_files(folder_ / "zk.ini", folder_.path());
    const std::string shape = "expected code,description (quote a description that holds commas)";
    EXPECT_THAT(problems, ElementsAre(path + " line 2 skipped : " + shape,
                                      path + " line 3 skipped : the code is empty",
                                      path + " line 4 skipped : the description is empty",
                                      path + " line 7 skipped : " + shape,
                                      path + " line 9 skipped : a quoted value is not closed"));
    EXPECT_EQ(CTL00015("1"), "First");
    EXPECT_EQ(CTL00015("46"), "46");
    // The line break inside the quotes, CR LF here, becomes a single blank.
    EXPECT_EQ(CTL00015("48"), "Two lines");
    EXPECT_EQ(CTL00015("49"), "49");
    EXPECT_EQ(CTL00015("50"), "Trailing empty values");
    EXPECT_EQ(CTL00015("52"), "52");

    // A file named in zk.ini that is missing is reported; the built-in texts stay.
    std::filesystem::remove(path);
    // The section name is accepted in lower case too. A missing file is a problem here because
    // zk.ini asks for it by name; the absent carc.csv is passed over in silence.
    test::write_file(folder_ / "zk.ini", "[x12viewer]\nRARCFILE=" + (folder_ / "none.csv") + "\n");
    EXPECT_THAT(load_code_list_files(folder_ / "zk.ini", folder_.path()),
                ElementsAre(folder_ / "none.csv" +
                            " could not be read : the file named by RARCFILE= does not exist"));
    EXPECT_EQ(CTL00015("1"), "Deductible Amount");
}

}  // namespace
}  // namespace zk
