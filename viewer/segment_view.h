// The generic segment view's logic: the line of a row in each of the five
// display modes, "Go To", "Search" and the element lines of one segment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_table.h"

namespace zk::viewer {

inline constexpr int kFirstViewMode = 2;
// The mode "Change View" steps to: 2, 3, 4, 5, 1, 2 ...
int next_view_mode(int mode);
// The caption of a mode ("Data Segment" ...).
std::string_view view_mode_caption(int mode);

// The line of row r in display mode 1 to 5 (CTL39400A).
std::string CTL39400A(const SegmentTable& table, std::size_t r, int mode);
// The number column of modes 1 to 4: seven blanks for the ISA and GS rows of
// a table that starts with ISA, else the segment number right-aligned in six
// characters and ">" (ST is segment 1).
std::string segment_number(const SegmentTable& table, std::size_t r);
// The "*" marks of a row with a segment and/or an element error note.
std::string error_marks(const SegmentTable& table, std::size_t r);

// The information text under the list: "<n> Segments", then the character
// codes of the three delimiters.
std::string segment_view_information(const SegmentTable& table);

// The row "Go To" moves to for the displayed segment number n; none when
// there is no such row.
std::optional<std::size_t> go_to_row(const SegmentTable& table, long n);
// The first row after `current` whose text holds `text` (trimmed, any letter
// case); none when the text is empty or nothing is found.
std::optional<std::size_t> search_rows(const SegmentTable& table, std::size_t current,
                                       std::string_view text);
// The same search over the lines of a list.
std::optional<std::size_t> search_lines(const std::vector<std::string>& lines,
                                        std::size_t current, std::string_view text);

// The segment window's lines: "Element <n> = <value>", or "Element <n> = <k>
// Subelements <value>" for a value with sub-element separators.
std::vector<std::string> element_lines(const SegmentTable& table, std::size_t r);

// The "Data Segment" lines of every row: what the report modes return.
std::vector<std::string> data_segment_lines(const SegmentTable& table);

}  // namespace zk::viewer
