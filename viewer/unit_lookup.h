// What the acknowledgement, claim-status and eligibility views share: the
// row spans of a set's units, element access with the identifier counted as
// element 1, the anchor search inside one unit, and the lines built from the
// "FIELD=" settings of the claim list and claim screen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/segment_table.h"
#include "viewer/viewer_settings.h"

namespace zk::viewer {

// Rows [first, last) of a table.
struct RowSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The units of a table in order: each runs from the row where the unit
// ordinal changes to a new non-zero value up to the row before the next
// change. Taken from the rows themselves, so a set cut from a larger file
// (whose ordinals do not start at 1) and merged sets work alike.
std::vector<RowSpan> unit_spans(const SegmentTable& table);
// The whole table as one span.
RowSpan whole_table(const SegmentTable& table);

// Element e of row r with the segment identifier counted as element 1
// (NM103 is element 4); empty beyond the last.
std::string element_from_one(const SegmentTable& table, std::size_t r, int e);

// One located value: the first row of `span` whose identifier is `anchor`
// and, when `qualifier` is given, whose first data element equals it.
// Without `follow`, element e of that row; with it, element e of the first
// later row of the span with the identifier `follow` (and `follow_qualifier`
// in its first data element, when given), the search ending empty at the
// next row with the anchor's identifier or the next HL. e counts the
// identifier as 1.
struct Anchor {
    std::string_view anchor;
    std::string_view qualifier;
    std::string_view follow;
    std::string_view follow_qualifier;
};
std::string located_value(const SegmentTable& table, RowSpan span, const Anchor& where, int e);

// Component c (from 1) of an element's value.
std::string component_of(const SegmentTable& table, std::string_view value, int c);

// A field name without its trailing digits, and the number they make (0
// when it has none): "PROC12" is ("PROC", 12).
std::pair<std::string_view, long> split_number(std::string_view name);

// The rows of `span` with identifier `id`, in order.
std::vector<std::size_t> rows_with_id(const SegmentTable& table, RowSpan span, std::string_view id);

// "MM/DD/CCYY" of an 8-character CCYYMMDD value; empty for any other value.
std::string slashed_date(std::string_view value);
// A value without a decimal point gets ".00" appended (an empty one too).
std::string money(std::string_view value);
// `text` padded with blanks to `width`; a text already that long or longer
// gets one blank, so the next column never runs into it.
std::string padded(std::string text, std::size_t width);

// A field's value by name, for the configured lines below.
using FieldValue = std::function<std::string(std::string_view name)>;

// True when a "FIELD=" section gives fields (its name list is not the one
// empty text of no configuration).
bool has_fields(const FieldLists& fields);
// The list line of configured fields (part 1 the name, part 2 the width):
// each value cut to its width and followed by a blank when longer, else
// padded to the width; a field without a width is followed by one blank.
std::string configured_line(const FieldLists& fields, const FieldValue& value);
// The screen of configured fields (part 1 name, 2 width, 3 line, 4 column):
// lines 1 to 64, each field whose line is below 61 cut to its width and
// placed at its column.
std::vector<std::string> configured_screen(const FieldLists& fields, const FieldValue& value);

}  // namespace zk::viewer
