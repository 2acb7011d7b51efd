/*
 * Checks the text behind the segment viewer without opening a window: how a table row becomes a
 * line in each mode, how rows are found by number or text, and how a table is laid out as dump or
 * list pages. Most expectations rest on one numbering rule, that ST is segment 1 and the envelope
 * rows before it carry no number. Page tests turn the pages back into lines of text, so an index
 * there is a printed row counted from 0.
 */
#include "viewer/segment_view.h"

#include <gtest/gtest.h>

#include "viewer/print_layout.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using test::interchange;
using test::set;

// Nine rows: ISA, GS, ST, HL, SBR, NM1, SE, GE and IEA in rows 0 to 8. The row numbers in the
// tests below follow this order.
SegmentTable small_837() {
    return load_segments(interchange({set("837", "0001", {"HL*1**20*1", "SBR*P*18", "NM1*IL*1*DOE"})}))
        .table;
}

// A row's number is its index less one, so SBR in row 4 is segment 3. Mode 5 adds two and thereby
// counts from the ISA: ST in row 2 shows 3. A segment note gives "**" and "Error", while an
// element note alone gives "*" and "Element Error".
TEST(SegmentView, LinesOfTheFiveModes) {
    SegmentTable t = small_837();
    t.set_notes(4, {"Segment has data element errors", "Mandatory element missing"});
    // An empty first note means that only the element is in error, which is the case that gives
    // the single "*".
    t.set_notes(5, {"", "Invalid code"});
    struct Case {
        std::size_t row;
        int mode;
        const char* line;
    };
    const Case cases[] = {
        {0, 2, "        - ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*P*:"},
        {2, 2, "     1> - ST*837*0001*005010X222A1"},
        {3, 1, "     2>2000B --- HL*1**20*1"},
        {4, 1, "**     3>2000B ------ SBR*P*18  Error"},
        {5, 1, "*     4>2010BA------ NM1*IL*1*DOE  Element Error"},
        {1, 1, "             -- GS*HC*S*R*20240101*1200*1*X*005010X222A1"},
        {4, 3, "     3> - SBR Segment has data element errors"},
        {4, 4, "     3> - SBR Mandatory element missing"},
        {6, 4, "     5> - SE "},
        {2, 5, "     3> - ST*837*0001*005010X222A1"},
    };
    for (const Case& c : cases) EXPECT_EQ(CTL39400A(t, c.row, c.mode), c.line) << c.row << "/" << c.mode;

    // A table that starts with ST numbers from its first row.
    SegmentTable set_only = t.slice(2, t.size());
    // Without ISA and GS in front the ST is still number 1, so the offset comes from where the ST
    // stands and is not a fixed two.
    EXPECT_EQ(CTL39400A(set_only, 0, 2), "     1> - ST*837*0001*005010X222A1");
    EXPECT_EQ(view_mode_caption(5), "Data Segment +2");
    int mode = kFirstViewMode;
    std::string steps;
    for (int i = 0; i < 5; ++i) steps += std::to_string(mode = next_view_mode(mode));
    EXPECT_EQ(steps, "34512");
    // The codes are those of "~", "*" and ":", the delimiters the fixture's ISA declares.
    EXPECT_EQ(segment_view_information(t), "9 Segments\nST=CHR(126) DS=CHR(42) SS=CHR(58)");
}

TEST(SegmentView, GoToCountsSegmentsFromTheSt) {
    SegmentTable t = small_837();
    struct Case {
        long n;
        std::optional<std::size_t> row;
    };
    // Segment n is in row n + 1. Seven leads to the last row, 8, and eight would need row 9, which
    // does not exist. Zero lands on the GS, and -2 would come before the table.
    const Case cases[] = {{1, 2}, {3, 4}, {7, 8}, {8, std::nullopt}, {-2, std::nullopt}, {0, 1}};
    for (const Case& c : cases) EXPECT_EQ(go_to_row(t, c.n), c.row) << c.n;
}

TEST(SegmentView, SearchLooksPastTheCurrentRowIgnoringCase) {
    SegmentTable t = small_837();
    EXPECT_EQ(search_rows(t, 0, "  nm1*il "), std::optional<std::size_t>(5));
    EXPECT_EQ(search_rows(t, 5, "NM1*IL"), std::nullopt);  // a hit in the current row does not count
    // Blank text is trimmed to nothing and counts as no hit, not as a match for the next row.
    EXPECT_EQ(search_rows(t, 0, "  "), std::nullopt);
    EXPECT_EQ(search_rows(t, 0, "ZZZ"), std::nullopt);
}

TEST(SegmentView, ElementLinesCountSubelements) {
    SegmentTable t = load_segments(interchange({set("837", "1", {"SV1*HC:99213:25*100**1"})})).table;
    // An empty element keeps its line, so the numbers stay true to the position in the segment.
    EXPECT_EQ(element_lines(t, 3),
              (std::vector<std::string>{"Element 1 = 3 Subelements HC:99213:25", "Element 2 = 100",
                                        "Element 3 = ", "Element 4 = 1"}));
    // ISA16 holds the component separator itself, so it is shown as a plain value and not split
    // into subelements.
    EXPECT_EQ(element_lines(t, 0).back(), "Element 16 = :");
}

// Numbers count printed lines, not segments. "MSG*" and 76 X fill the first 80 columns, the other
// 74 X and "~" go on the next line, and so MSG takes numbers 2 and 3 and SE gets 4. The ISA is cut
// at 80 too but has no number.
TEST(SegmentDump, LongSegmentsTakeSeveralNumberedLines) {
    std::string long_note(150, 'X');
    SegmentTable t = load_segments(interchange({set("864", "1", {"MSG*" + long_note})})).table;
    // The empty element note prints nothing: SE follows directly after the one segment error line.
    t.set_notes(3, {"Bad segment", ""});
    std::vector<std::string> lines = segment_dump_lines(t);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "    > " + std::string(t.raw(0).substr(0, 80)));
    EXPECT_EQ(lines[1], "    > " + std::string(t.raw(0).substr(80)) + "~");
    EXPECT_EQ(lines[2].substr(0, 9), "    > GS*");
    EXPECT_EQ(lines[3], "   1> ST*864*1*005010X222A1~");
    EXPECT_EQ(lines[4], "*   2> MSG*" + long_note.substr(0, 76));
    EXPECT_EQ(lines[5], "*   3> " + long_note.substr(76, 74) + "~");
    EXPECT_EQ(lines[6], "          - Segment Error : Bad segment");
    EXPECT_EQ(lines[7], "   4> SE*3*1~");
}

// Four heading rows are followed by up to 54 lines, so 60 lines split into 54 and 6. A full page
// ends with its rule in row 58, and the last page has the rule in row 54 with the end line below
// it.
TEST(SegmentDump, PagesCarryHeadingsBreaksAndTheEnd) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) lines.push_back("line " + std::to_string(i));
    ReportStamp stamp{"2024/01/02", "03:04:05"};
    std::vector<PrintPage> pages = segment_dump_pages(lines, "claims.x12", stamp);
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> first = page_as_lines(pages[0], kDumpGrid);
    EXPECT_EQ(first[0], "ANSI X12 837 File Printing (80 column segment dump)      Page :  1");
    EXPECT_EQ(first[1], "  File : claims.x12                                Print Time : 03:04:05");
    EXPECT_EQ(first[2], std::string(51, ' ') + "Print Date : 2024/01/02");
    EXPECT_EQ(first[3], std::string(80, '='));
    EXPECT_EQ(first[4], "line 1");
    EXPECT_EQ(first[57], "line 54");
    EXPECT_EQ(first[58], std::string(80, '='));
    EXPECT_EQ(first[59], std::string(49, ' ') + "Continued on next page.");
    std::vector<std::string> last = page_as_lines(pages[1], kDumpGrid);
    EXPECT_EQ(last[4], "line 55");
    EXPECT_EQ(last[54], std::string(80, '='));
    EXPECT_EQ(last[55], "End of X12 File Printing.");
}

TEST(ListPrinter, PortraitAndLandscapePages) {
    ReportStamp stamp{"2024/01/02", "03:04:05"};
    // A list of one empty line counts as nothing to print and gives no pages.
    EXPECT_TRUE(list_pages("Claims", {""}, false, stamp).empty());
    std::vector<std::string> lines(60, "x");
    std::vector<PrintPage> portrait = list_pages("Claims", lines, false, stamp);
    ASSERT_EQ(portrait.size(), 2u);
    std::vector<std::string> p1 = page_as_lines(portrait[0], list_grid(false));
    EXPECT_EQ(p1[0].substr(0, 7), " Claims");
    EXPECT_EQ(p1[0].substr(51), "      Page :  1");
    EXPECT_EQ(p1[55], " x");  // line 56: the last of the page
    EXPECT_EQ(p1[58], std::string(59, ' ') + "Continued.");
    std::vector<std::string> p2 = page_as_lines(portrait[1], list_grid(false));
    // The first page holds 52 lines in rows 4 to 55. The other 8 take rows 4 to 11 here, so the
    // end line comes in row 12.
    EXPECT_EQ(p2[12], std::string(35, ' ') + "End of Claims.");
    std::vector<PrintPage> landscape = list_pages("Claims", lines, true, stamp);
    ASSERT_EQ(landscape.size(), 2u);
    std::vector<std::string> l1 = page_as_lines(landscape[0], list_grid(true));
    EXPECT_EQ(l1[0].substr(137), "Page :  1");
    EXPECT_EQ(l1[3], std::string(148, '='));
    EXPECT_EQ(l1[48], std::string(59, ' ') + "Continued.");
}

}  // namespace
}  // namespace zk::viewer
