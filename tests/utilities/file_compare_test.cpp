/*
 * Checks the comparison of two X12 files, segment by segment and by position. Most tests write
 * both files through the fixture's compare() and look at what CTLD51200A returns: a tree for each
 * file, a tree of the comparison, the text of the differences and the segment counts. Segments are
 * paired by their place in the file and not matched up again after an insertion, which shapes the
 * expected texts.
 */
#include "utilities/file_compare.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

// The files have bare names, so they are found relative to the current directory. compare() writes
// both anew on each call, which lets a test run several pairs in a loop.
class FileCompare : public ::testing::Test {
  protected:
    test::TempDir dir{true};
    platform::ScriptedUi ui;
    platform::ScopedUi scoped{ui};

    FileComparison compare(const std::string& base, const std::string& other) {
        test::write_file("base.x12", base);
        test::write_file("other.x12", other);
        return CTLD51200A("base.x12", "other.x12");
    }
};

// Three segments, to which the envelope adds six; hence the count of 9 in the tests. CLM has an
// element with three parts, for the sub-element level of the tree.
const std::string kBody = "NM1*IL*1*DOE*JANE~N3*1 MAIN ST~CLM*A1*10***11:B:1~";

TEST_F(FileCompare, IdenticalFilesGiveOnlyMatches) {
    FileComparison result = compare(test::interchange(kBody), test::interchange(kBody));
    EXPECT_TRUE(result.differences.empty());
    const std::string right = tree_text(result.comparison);
    EXPECT_EQ(right.find("Source"), std::string::npos);
    // The comparison counts the identifier as the first element: N31 is "N3" itself and N32 is the
    // street.
    EXPECT_NE(right.find("        N31 Match N3\n        N32 Match 1 MAIN ST\n"), std::string::npos);
    // The last segments are compared too.
    EXPECT_NE(right.find("IEA3 Match 000000001\n"), std::string::npos);
    EXPECT_EQ(result.base_segments, 9);
    EXPECT_EQ(result.compare_segments, 9);
    EXPECT_FALSE(ui.progress_open_now);
}

TEST_F(FileCompare, Utf16FileMatchesItsOneByteCopy) {
    for (bool little : {true, false}) {
        // The segment count is checked as well as the differences, because a file that could not
        // be split would also give an empty list.
        FileComparison result =
            compare(test::utf16(test::interchange(kBody), little), test::interchange(kBody));
        EXPECT_TRUE(result.differences.empty()) << result.differences.text();
        EXPECT_EQ(result.base_segments, 9);
    }
}

TEST_F(FileCompare, CappedTreesStillCompareEverySegment) {
    test::write_file("base.x12", test::interchange(kBody));
    test::write_file("other.x12", test::interchange("NM1*IL*1*ROE*JANE~N3*1 MAIN ST~CLM*A1*10***11:B:1~"));
    CompareOptions options;
    // The limit is reached before NM1, yet the difference there must still be listed: it caps what
    // the trees hold, not what is compared.
    options.tree_item_limit = 5;
    const FileComparison result = CTLD51200A("base.x12", "other.x12", options);
    EXPECT_EQ(result.differences.text(), "NM14 Source DOE Comparison ROE\r\n");
    // Each tree keeps one child and closes with a line that starts with "... " in place of the
    // rest.
    for (const TreeNode* tree : {&result.base_tree, &result.compare_tree, &result.comparison}) {
        ASSERT_EQ(tree->children.size(), 2u);
        EXPECT_EQ(tree->children.back().text.rfind("... ", 0), 0u) << tree->children.back().text;
    }
}

TEST_F(FileCompare, DifferencesAreListedByPosition) {
    struct Case {
        const char* name;
        std::string other_body;
        std::string differences;
    };
    // Counts include the identifier, so NM1*IL*1*DOE*JANE has 5 elements and an emptied one still
    // counts. In the inserted case the fifth segments are N3 and REF, and every pair after them is
    // shifted by one. The other file's tenth segment, its IEA, has no partner and is not listed.
    const std::vector<Case> cases = {
        {"emptied element", "NM1*IL*1**JANE~N3*1 MAIN ST~CLM*A1*10***11:B:1~",
         "NM14 Source DOE Comparison \r\n"},
        {"changed value and case", "NM1*IL*1*DOE*Jane~N3*1 MAIN ST~CLM*A1*11***11:B:1~",
         "NM15 Source JANE Comparison Jane\r\nCLM3 Source 10 Comparison 11\r\n"},
        {"element count", "NM1*IL*1*DOE*JANE*X~N3*1 MAIN ST~CLM*A1*10***11:B:1~",
         "NM1 Element Count is Off - Source:5 - Comparison:6\r\n"},
        // No re-alignment: every later position differs.
        {"inserted segment", "NM1*IL*1*DOE*JANE~REF*SY*1~N3*1 MAIN ST~CLM*A1*10***11:B:1~",
         "Missing Segment N3 - REF\r\nMissing Segment CLM - N3\r\nMissing Segment SE - CLM\r\n"
         "Missing Segment GE - SE\r\nMissing Segment IEA - GE\r\n"},
    };
    for (const Case& c : cases) {
        FileComparison result = compare(test::interchange(kBody), test::interchange(c.other_body));
        EXPECT_EQ(result.differences.text(), c.differences) << c.name;
    }
}

TEST_F(FileCompare, EachFileIsSplitByItsOwnDelimitersAndShownAsATree) {
    std::string base = test::interchange(kBody);
    // The header is changed along with the rest, so this file states its own delimiters: a line
    // feed ends a segment and "|" separates elements.
    for (char& c : base) c = c == '~' ? '\n' : c == '*' ? '|' : c;
    std::string other = test::interchange(kBody);
    // The search goes on 3 characters further, past the text just inserted; otherwise it would
    // find the same "~" forever.
    for (std::size_t p = other.find('~'); p != std::string::npos; p = other.find('~', p + 3))
        other.replace(p, 1, "~\r\n");
    FileComparison result = compare(base, other);
    EXPECT_EQ(result.differences.text(), "");
    const std::string left = tree_text(result.base_tree);
    EXPECT_NE(left.find("Base File:base.x12\n  Segment ISA\n"), std::string::npos);
    // In a file's own tree the elements are counted after the identifier, so NM11 is "IL"; the
    // comparison would call it NM12.
    EXPECT_NE(left.find("  Segment NM1\n    Element NM11 Value=IL\n"), std::string::npos);
    EXPECT_NE(left.find("    Element CLM5\n      Sub Element CLM5-1 Value=11\n"
                        "      Sub Element CLM5-2 Value=B\n      Sub Element CLM5-3 Value=1\n"),
              std::string::npos);
    EXPECT_TRUE(
        tree_text(result.compare_tree).starts_with("Compare File:other.x12\n  Segment ISA\n"));
}

TEST_F(FileCompare, MissingFileGivesItsRootOnly) {
    test::write_file("base.x12", test::interchange(kBody));
    // A file that cannot be read leaves its root without children and a count of 0. With no pairs
    // to compare, the differences stay empty, so an empty list alone does not mean that the files
    // match.
    FileComparison result = CTLD51200A("base.x12", "absent.x12");
    EXPECT_EQ(tree_text(result.compare_tree), "Compare File:absent.x12\n");
    EXPECT_EQ(result.compare_segments, 0);
    EXPECT_TRUE(result.differences.empty());
    EXPECT_EQ(tree_text(result.comparison), "File Segment Comparison\n  Segment Data\n");
    // This counts the separators, not the parts: three parts give 2.
    EXPECT_EQ(CTLD51200D("HC:99213:25", ':'), 2);
}

}  // namespace
}  // namespace zk
