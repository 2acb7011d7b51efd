/*
 * Turns a segment table or a list of text lines into printed pages, held as texts with a line and
 * column on a character grid. For the dump, segment_dump_lines() makes numbered 80-character lines
 * and segment_dump_pages() spreads them over pages; list_pages() does the same for lines that are
 * ready. Both start a page through heading() and then count `line` upwards, so the counter holds
 * the last line used. page_as_lines() flattens a finished page into plain strings.
 */
#include "viewer/print_layout.h"

#include <algorithm>
#include <cstdio>

#include "common/text.h"
#include "viewer/segment_view.h"

namespace zk::viewer {

namespace {

constexpr int kHeadingLines = 4;  // title, file, date, rule

// Right-aligned in three places, so 7 gives "  7"; a number above 999 simply takes more room.
std::string page_number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", n);
    return text;
}

// The heading every printed page starts with: `title` and `second` on lines
// 1 and 2, page, time and date at `column`, and a rule on line 4.
void heading(PrintPage& page, std::string_view title, std::string_view second, int title_column,
             int column, int rule, int number, const ReportStamp& stamp) {
    page.texts.push_back({1, title_column, std::string(title)});
    if (!second.empty()) page.texts.push_back({2, title_column, std::string(second)});
    page.texts.push_back({1, column, "      Page :" + page_number(number)});
    page.texts.push_back({2, column, "Print Time : " + stamp.time});
    page.texts.push_back({3, column, "Print Date : " + stamp.date});
    page.texts.push_back({kHeadingLines, 1, std::string(rule, '=')});
}

}  // namespace

std::vector<std::string> segment_dump_lines(const SegmentTable& table) {
    std::vector<std::string> lines;
    const char terminator = table.delimiters().terminator;
    std::size_t printed = 0;
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::string segment;
        // Line breaks inside the raw segment are dropped so that it can be cut into pieces of
        // exactly 80 characters.
        for (char c : table.raw(r))
            if (c != '\n' && c != '\r') segment += c;
        // A terminator that is itself a line break is left out, as it would break the printed
        // line.
        if (terminator != '\n' && terminator != '\r') segment += terminator;
        std::string marks = error_marks(table, r);
        // A segment of 170 characters gives pieces of 80, 80 and 10. The test for 0 lets an empty
        // segment still print one line.
        for (std::size_t at = 0; at < segment.size() || at == 0; at += 80) {
            // Counts printed pieces, not segments, and leaves the note lines out: the fourth piece
            // is numbered 1, even when it continues a long segment.
            ++printed;
            std::string prefix =
                printed <= 3 ? "    > " : right_aligned(static_cast<long long>(printed - 3), 4) + "> ";
            lines.push_back(marks + prefix + segment.substr(at, 80));
            if (segment.empty()) break;
        }
        if (const RowNotes* notes = table.notes(r)) {
            if (!notes->segment.empty())
                lines.push_back("          - Segment Error : " + notes->segment);
            if (!notes->element.empty())
                lines.push_back("               - Element Error : " + notes->element);
        }
    }
    return lines;
}

std::vector<PrintPage> segment_dump_pages(const std::vector<std::string>& lines,
                                          std::string_view file_name, const ReportStamp& stamp) {
    constexpr int kLastLine = 58;
    std::vector<PrintPage> pages;
    auto start_page = [&] {
        PrintPage& page = pages.emplace_back();
        heading(page, "ANSI X12 837 File Printing (80 column segment dump)",
                "  File : " + std::string(file_name), 1, 52, 80, static_cast<int>(pages.size()),
                stamp);
    };
    // Started before the loop, so an empty dump still gives one page with heading and closing
    // lines.
    start_page();
    int line = kHeadingLines;
    for (const std::string& text : lines) {
        if (line >= kLastLine) {
            pages.back().texts.push_back({59, 1, std::string(80, '=')});
            pages.back().texts.push_back({60, 50, "Continued on next page."});
            start_page();
            line = kHeadingLines;
        }
        pages.back().texts.push_back({++line, 1, text});
    }
    int rule = std::max(55, line + 1);
    pages.back().texts.push_back({rule, 1, std::string(80, '=')});
    pages.back().texts.push_back({rule + 1, 1, "End of X12 File Printing."});
    return pages;
}

PageGrid list_grid(bool landscape) {
    // The landscape heading reaches column 148, so its grid is 150 wide.
    return landscape ? PageGrid{150, 92, true} : PageGrid{80, 66, false};
}

std::vector<PrintPage> list_pages(std::string_view title, const std::vector<std::string>& lines,
                                  bool landscape, const ReportStamp& stamp) {
    std::vector<PrintPage> pages;
    if (lines.empty() || (lines.size() == 1 && lines[0].empty())) return pages;
    // Less the four heading lines, a landscape page holds 42 texts and a portrait page 52.
    const int break_after = landscape ? 46 : 56;
    const int column = landscape ? 132 : 52;
    const int rule = landscape ? 148 : 80;
    auto start_page = [&] {
        PrintPage& page = pages.emplace_back();
        heading(page, title, "", 2, column, rule, static_cast<int>(pages.size()), stamp);
    };
    start_page();
    int line = kHeadingLines;
    for (const std::string& text : lines) {
        if (line >= break_after) {
            pages.back().texts.push_back({line + 3, 60, "Continued."});
            start_page();
            line = kHeadingLines;
        }
        pages.back().texts.push_back({++line, 2, text});
    }
    pages.back().texts.push_back({line + 1, 36, "End of " + std::string(title) + "."});
    return pages;
}

std::vector<std::string> page_as_lines(const PrintPage& page, const PageGrid& grid) {
    // One string for each grid line, so blank lines between texts survive; those after the last
    // text are removed at the end.
    std::vector<std::string> out(static_cast<std::size_t>(grid.lines));
    for (const PageText& t : page.texts) {
        if (t.line < 1 || t.line > grid.lines) continue;
        std::string& line = out[static_cast<std::size_t>(t.line - 1)];
        std::size_t at = static_cast<std::size_t>(t.column - 1);
        // Blanks fill the gap up to the column. A later text overwrites an earlier one where they
        // overlap, and the grid's width does not cut a long text.
        if (line.size() < at + t.text.size()) line.resize(at + t.text.size(), ' ');
        line.replace(at, t.text.size(), t.text);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

}  // namespace zk::viewer
