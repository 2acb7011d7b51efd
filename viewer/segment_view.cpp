/*
 * Turns rows of a segment table into the text lines of the segment view, and turns typed numbers
 * or search text back into row indexes. CTL39400A builds one line per row and mode, taking its
 * number from segment_number and, in mode 1, its stars from error_marks. In a table that starts
 * with ISA, numbering skips the first two rows; segment_number and go_to_row must agree on that
 * shift. Nothing here changes the table or keeps state between calls.
 */
#include "viewer/segment_view.h"

#include <algorithm>

#include "common/text.h"

namespace zk::viewer {

int next_view_mode(int mode) {
    return mode >= 5 ? 1 : mode + 1;
}

std::string_view view_mode_caption(int mode) {
    switch (mode) {
        case 1:
            return "Loop     Segment ID";
        case 3:
            return "ID   Segment Error Note";
        case 4:
            return "ID   Element Error Note";
        case 5:
            return "Data Segment +2";
        default:
            return "Data Segment";
    }
}

// With a leading ISA, rows 0 and 1 get seven blanks, the width of six digits plus ">", and row 2
// becomes number 1 (2 + 1 - 2). Without one, row 0 is number 1.
std::string segment_number(const SegmentTable& table, std::size_t r) {
    bool from_isa = !table.empty() && table.id(0) == "ISA";
    if (from_isa && r < 2) return std::string(7, ' ');
    long long number = static_cast<long long>(r) + 1 - (from_isa ? 2 : 0);
    return right_aligned(number, 6) + ">";
}

// One star means either kind of note, two mean both; the "Error" suffix in mode 1 tells which.
std::string error_marks(const SegmentTable& table, std::size_t r) {
    const RowNotes* notes = table.notes(r);
    std::string marks;
    if (notes && !notes->segment.empty()) marks += '*';
    if (notes && !notes->element.empty()) marks += '*';
    return marks;
}

std::string CTL39400A(const SegmentTable& table, std::size_t r, int mode) {
    const RowNotes* notes = table.notes(r);
    std::string line;
    switch (mode) {
        case 1: {
            line = error_marks(table, r) + segment_number(table, r);
            std::string label(table.label(r));
            // Pads short labels to six columns; the max keeps resize from cutting the nine-dash
            // unresolved label.
            label.resize(std::max<std::size_t>(label.size(), 6), ' ');
            line += label;
            line += std::string(table.row(r).level, '-');
            line += ' ';
            line += table.text(r);
            bool segment = notes && !notes->segment.empty();
            bool element = notes && !notes->element.empty();
            if (segment && element)
                line += "  Error";
            else if (segment)
                line += "  Segment Error";
            else if (element)
                line += "  Element Error";
            return line;
        }
        case 3:
        case 4:
            line = segment_number(table, r) + " - " + table.id(r) + " ";
            if (notes) line += mode == 3 ? notes->segment : notes->element;
            return line;
        case 5:
            // Counts from the table's first row, so after a leading ISA the numbers run two higher
            // than in the other modes.
            return right_aligned(static_cast<long long>(r) + 1, 6) + "> - " + table.text(r);
        default:
            return segment_number(table, r) + " - " + table.text(r);
    }
}

std::string segment_view_information(const SegmentTable& table) {
    const x12::Delimiters& d = table.delimiters();
    // The unsigned cast keeps bytes above 127 from printing as negative numbers.
    auto code = [](char c) { return std::to_string(static_cast<unsigned char>(c)); };
    return std::to_string(table.size()) + " Segments\nST=CHR(" + code(d.terminator) +
           ") DS=CHR(" + code(d.element) + ") SS=CHR(" + code(d.component) + ")";
}

std::optional<std::size_t> go_to_row(const SegmentTable& table, long n) {
    bool from_isa = !table.empty() && table.id(0) == "ISA";
    long row = n + (from_isa ? 2 : 0);  // 1-based
    // With a leading ISA, 0 is accepted and gives index 1, the unnumbered second row; 1 gives
    // index 2. Without one, the lowest number is 1.
    if (row < (from_isa ? 2 : 1) || row > static_cast<long>(table.size())) return std::nullopt;
    return static_cast<std::size_t>(row - 1);
}

// Starts after the current row and does not wrap round, so repeated calls step through the
// matches. Case is ignored, and blank search text finds nothing.
std::optional<std::size_t> search_rows(const SegmentTable& table, std::size_t current,
                                       std::string_view text) {
    std::string wanted = to_upper(trim(text));
    if (wanted.empty()) return std::nullopt;
    for (std::size_t r = current + 1; r < table.size(); ++r)
        if (to_upper(table.text(r)).find(wanted) != std::string::npos) return r;
    return std::nullopt;
}

std::optional<std::size_t> search_lines(const std::vector<std::string>& lines,
                                        std::size_t current, std::string_view text) {
    std::string wanted = to_upper(trim(text));
    if (wanted.empty()) return std::nullopt;
    for (std::size_t i = current + 1; i < lines.size(); ++i)
        if (to_upper(lines[i]).find(wanted) != std::string::npos) return i;
    return std::nullopt;
}

std::vector<std::string> element_lines(const SegmentTable& table, std::size_t r) {
    std::string text = table.text(r);
    const x12::Delimiters& d = table.delimiters();
    // Separators are counted, so empty elements keep their line: with "*", "A*B**C" gives three,
    // the second without a value.
    std::size_t elements = static_cast<std::size_t>(std::count(text.begin(), text.end(), d.element));
    std::vector<std::string> lines;
    for (std::size_t n = 1; n <= elements; ++n) {
        std::string value = CTL39400G(text, static_cast<int>(n), d.element);
        std::string line = "Element " + std::to_string(n) + " = ";
        // ISA16 is the sub-element separator itself, not a composite.
        bool composite = value.find(d.component) != std::string::npos &&
                         !(table.id(r) == "ISA" && n == 16);
        if (composite) {
            // Components are one more than their separators: with ":", "A:B:C" gives 3.
            std::size_t k = static_cast<std::size_t>(
                                std::count(value.begin(), value.end(), d.component)) +
                            1;
            line += std::to_string(k) + " Subelements ";
        }
        lines.push_back(line + value);
    }
    return lines;
}

std::vector<std::string> data_segment_lines(const SegmentTable& table) {
    std::vector<std::string> lines;
    lines.reserve(table.size());
    // Mode 2 takes the default branch; line i is row i, so an index from search_lines is also a
    // row index.
    for (std::size_t r = 0; r < table.size(); ++r) lines.push_back(CTL39400A(table, r, 2));
    return lines;
}

}  // namespace zk::viewer
