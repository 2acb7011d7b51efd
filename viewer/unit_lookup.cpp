/*
 * Finds values in a segment table and builds the text lines made from them. The table is cut into
 * unit spans, and a span is what located_value and rows_with_id search; a value that is not found
 * comes back as empty text. The configured line and screen builders know nothing of segments: they
 * take the field lists and a callback that supplies a field's value by name. The functions share
 * no state, so they can be called in any order.
 */
#include "viewer/unit_lookup.h"

#include <algorithm>

#include "common/text.h"

namespace zk::viewer {

namespace {

// Rows that can open a unit: subscriber and billing-provider HL segments and
// the unit segments of the other sets (CLP, AK3/AK4, IK3/IK4, MSG).
bool opens_unit(const SegmentRow& row) {
    return (row.flags & (SegmentRow::kHl20 | SegmentRow::kHl22)) != 0 ||
           row.unit_kind() != SegmentRow::kNoUnit;
}

// Width of a configured field: none (0) when the part is missing or not a number.
std::size_t width_at(const FieldLists& fields, std::size_t i) {
    const auto& widths = fields.parts[1];
    if (i >= widths.size()) return 0;
    long width = to_number(widths[i]);
    // A negative width counts as none too; cast to the unsigned type it would become a huge
    // number.
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

long number_at(const std::vector<std::string>& list, std::size_t i) {
    // A missing entry reads as 0, which configured_screen rejects because its lines and columns
    // start at 1.
    return i < list.size() ? to_number(list[i]) : 0;
}

}  // namespace

std::vector<RowSpan> unit_spans(const SegmentTable& table) {
    std::vector<RowSpan> spans;
    std::uint32_t previous = 0;
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::uint32_t unit = table.unit(r, UnitField::kFile);
        // Extends the last span while the ordinal stays the same. The test last == r matters after
        // a gap: when a new ordinal starts on a row that opens no unit, no span begins there and
        // the later rows of that ordinal stay out as well.
        if (!spans.empty() && spans.back().last == r && unit == previous) ++spans.back().last;
        // With the ordinals 0 1 1 2 2 0, and rows 1 and 3 able to open a unit, the spans are [1,
        // 3) and [3, 5).
        if (unit != 0 && unit != previous && opens_unit(table.row(r))) spans.push_back({r, r + 1});
        previous = unit;
    }
    return spans;
}

RowSpan whole_table(const SegmentTable& table) {
    return {0, table.size()};
}

std::string element_from_one(const SegmentTable& table, std::size_t r, int e) {
    return e < 1 ? std::string() : table.element(r, e - 1);
}

std::string located_value(const SegmentTable& table, RowSpan span, const Anchor& where, int e) {
    // The first row that fits anchor and qualifier settles the result: if its follow row is
    // missing the answer is empty, and later anchors are not tried. With anchor NM1, qualifier 41,
    // follow PER and e = 3, the first PER after that NM1 gives PER02.
    for (std::size_t r = span.first; r < span.last; ++r) {
        if (table.id(r) != where.anchor) continue;
        if (!where.qualifier.empty() && table.element(r, 1) != where.qualifier) continue;
        if (where.follow.empty()) return element_from_one(table, r, e);
        for (std::size_t f = r + 1; f < span.last; ++f) {
            std::string id = table.id(f);
            // Tested before the end of the loop is, so a follow of "HL" or of the anchor's own
            // identifier can still match.
            if (id == where.follow &&
                (where.follow_qualifier.empty() || table.element(f, 1) == where.follow_qualifier))
                return element_from_one(table, f, e);
            // The anchor's loop ends at the next anchor and at the next
            // hierarchical level: what follows belongs to someone else.
            if (id == where.anchor || id == "HL") return {};
        }
        return {};
    }
    return {};
}

std::string component_of(const SegmentTable& table, std::string_view value, int c) {
    return CTL39400G(value, c - 1, table.delimiters().component);
}

std::pair<std::string_view, long> split_number(std::string_view name) {
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // No trailing digit was found. A name of digits alone, such as "12", passes this test and
    // gives an empty name with 12. The returned name points into the caller's text and is valid no
    // longer than that.
    if (digits == name.size()) return {name, 0};
    return {name.substr(0, digits), to_number(name.substr(digits))};
}

std::vector<std::size_t> rows_with_id(const SegmentTable& table, RowSpan span,
                                      std::string_view id) {
    std::vector<std::size_t> rows;
    for (std::size_t r = span.first; r < span.last; ++r)
        if (table.id(r) == id) rows.push_back(r);
    return rows;
}

std::string slashed_date(std::string_view value) {
    // The length is the one thing tested, not whether the characters are digits: "20240131"
    // becomes "01/31/2024".
    if (value.size() != 8) return {};
    return std::string(value.substr(4, 2)) + "/" + std::string(value.substr(6, 2)) + "/" +
           std::string(value.substr(0, 4));
}

std::string money(std::string_view value) {
    std::string text(value);
    // "125" becomes "125.00", while "12.5" stays as it is; nothing is rounded or filled up.
    if (text.find('.') == std::string::npos) text += ".00";
    return text;
}

std::string padded(std::string text, std::size_t width) {
    // "ABC" becomes five characters at width 5, but four at width 3, where size + 1 is the larger.
    text.resize(std::max(width, text.size() + 1), ' ');
    return text;
}

bool has_fields(const FieldLists& fields) {
    const auto& names = fields.parts[0];
    return !names.empty() && !(names.size() == 1 && names[0].empty());
}

std::string configured_line(const FieldLists& fields, const FieldValue& value) {
    std::string line;
    const auto& names = fields.parts[0];
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string text = value(trim(names[i]));
        std::size_t width = width_at(fields, i);
        // At width 5, "ABCDEFG" gives "ABCDE" and a blank, six characters in all; "ABC" is padded
        // to five; a text of exactly five gets no blank after it.
        if (width == 0)
            line += text + " ";
        else if (text.size() > width)
            line += text.substr(0, width) + " ";
        else
            line += text + std::string(width - text.size(), ' ');
    }
    return line;
}

std::vector<std::string> configured_screen(const FieldLists& fields, const FieldValue& value) {
    constexpr long kScreenLines = 64, kLastPlacedLine = 60;
    std::vector<std::string> lines(kScreenLines);
    const auto& names = fields.parts[0];
    for (std::size_t i = 0; i < names.size(); ++i) {
        long line = number_at(fields.parts[2], i);
        long column = number_at(fields.parts[3], i);
        // Fields with a missing, zero or negative position are skipped before their value is asked
        // for. The test also keeps line - 1 inside the vector and column - 1 from going negative.
        if (line < 1 || line > kLastPlacedLine || column < 1) continue;
        std::string text = value(trim(names[i]));
        if (std::size_t width = width_at(fields, i); width > 0 && text.size() > width)
            text.resize(width);
        std::string& target = lines[static_cast<std::size_t>(line - 1)];
        std::size_t at = static_cast<std::size_t>(column - 1);
        if (target.size() < at + text.size()) target.resize(at + text.size(), ' ');
        target.replace(at, text.size(), text);
    }
    return lines;
}

}  // namespace zk::viewer
