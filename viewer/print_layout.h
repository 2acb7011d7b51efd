// The printed pages of the viewer: the 80-column segment dump (CTL394PRTA)
// and the list printer of the views (CTL394PRTC), laid out on a character
// grid. The GUI paints the pages; "File" and "Clipboard" take the lines alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/report_frame.h"
#include "viewer/segment_table.h"

namespace zk::viewer {

// One text on a page: 1-based line and column of the grid.
struct PageText {
    int line = 1;
    int column = 1;
    std::string text;
};
struct PrintPage {
    std::vector<PageText> texts;
};
// The character grid of a page: the page height divided by `lines` gives the
// line height, its width divided by `columns` the column width.
struct PageGrid {
    int columns = 80;
    int lines = 66;
    bool landscape = false;
};

// The segment dump's lines: each segment with its terminator, cut after 80
// characters, numbered ("    > " for the first three printed lines, then the
// printed line number less 3), "*" marks for rows with error notes, and the
// notes below the segment.
std::vector<std::string> segment_dump_lines(const SegmentTable& table);
// Those lines on pages of 80 by 66, under the dump's heading.
std::vector<PrintPage> segment_dump_pages(const std::vector<std::string>& lines,
                                          std::string_view file_name, const ReportStamp& stamp);
inline constexpr PageGrid kDumpGrid{80, 66, false};

// The list printer's pages: `lines` under `title`, portrait (80 by 66, break
// after line 56) or landscape (break after line 46). A list of one empty line
// prints nothing.
std::vector<PrintPage> list_pages(std::string_view title, const std::vector<std::string>& lines,
                                  bool landscape, const ReportStamp& stamp);
PageGrid list_grid(bool landscape);

// A page as text lines (for tests and the text preview): each text placed at
// its line and column.
std::vector<std::string> page_as_lines(const PrintPage& page, const PageGrid& grid);

}  // namespace zk::viewer
