// The field listing: one line per element of a segment table that holds a
// value (each component of a composite element on a line of its own), with
// the segment's place, its identifier, the element reference ("NM103",
// "CLM05-1"), the element's name where the segment dictionary gives one, and
// the value. Shown in the listing window, printed, exported as CSV, and
// written as the report "listing".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_table.h"

namespace zk::viewer {

// One line of the listing.
struct ListingField {
    std::size_t row = 0;    // the segment's row in the table, 0-based
    std::string id;         // "NM1"
    std::string reference;  // "NM103"; a component: "CLM05-1"
    std::string name;       // empty when the dictionary names none
    std::string value;
};

// The headings of the listing's columns, also the CSV header.
inline constexpr std::array<std::string_view, 5> kListingColumns = {"Segment", "ID", "Element",
                                                                    "Name", "Value"};

// The dictionary slot whose names the segments of a set of `st01` take: 2 for
// 837, 3 for 835, 5 for 271, 7 for 277; 0 (no names) for any other.
int listing_slot(std::string_view st01);
// The name of element `element` (component 0) or of one of its components of
// segment `id` in slot `slot`, the segment standing in loop `label`. Where the
// slot describes the segment on several rows, the rows whose loop is `label`
// decide when there are any; the name is given only when every deciding row
// agrees on it. Empty when there is none.
std::string_view listing_name(int slot, std::string_view id, std::string_view label, int element,
                              int component);

// The fields of row r, in element order, named from `slot`.
std::vector<ListingField> row_fields(const SegmentTable& table, std::size_t r, int slot);

// The listing over a table, walked only as far as asked, so that the listing
// of a large file opens at once and grows as it is scrolled.
class FieldListing {
  public:
    // Requires: `table` outlives the listing.
    explicit FieldListing(const SegmentTable& table);

    // Walks on until at least `count` more fields are known or the table
    // ends; returns how many were added.
    std::size_t fetch(std::size_t count);
    std::size_t known() const { return known_; }
    bool complete() const { return walked_ == table_.size(); }
    // Field i, i < known().
    ListingField field(std::size_t i) const;

  private:
    // Every kStride-th row walked: the first field of that row and the slot
    // of the set it stands in.
    static constexpr std::size_t kStride = 64;
    struct Checkpoint {
        std::uint64_t first_field;
        std::uint8_t slot;
    };
    void load_row(std::size_t r, std::uint64_t first_field, int slot) const;

    const SegmentTable& table_;
    std::vector<Checkpoint> checkpoints_;
    std::size_t walked_ = 0;
    std::uint64_t known_ = 0;
    int slot_ = 0;
    // The fields of the row looked at last (a view asks for a row's columns one by one).
    mutable std::size_t cached_row_ = static_cast<std::size_t>(-1);
    mutable std::uint64_t cached_first_ = 0;
    mutable std::vector<ListingField> cached_;
};

// The heading line and the text line of a field, as printed and reported.
std::string listing_heading();
std::string listing_line(const ListingField& field);

// Hands every field of `table` to `take`, in order. Unless `quiet`, under the
// progress window with `caption`; false when the user cancelled there.
bool walk_fields(const SegmentTable& table, const std::function<void(const ListingField&)>& take,
                 std::string_view caption, bool quiet);

// The listing as text lines: the heading, then one line per field. None when
// the user cancelled in the progress window (never when `quiet`).
std::optional<std::vector<std::string>> field_listing_lines(const SegmentTable& table,
                                                            bool quiet = true);

// Writes the listing as CSV (RFC 4180, CR LF): the header of kListingColumns,
// then one record per field. Unless `quiet`, under the progress window. False,
// and no file left behind, when it could not be written (after the file error
// message) or the user cancelled.
bool write_field_listing_csv(const SegmentTable& table, const std::string& path, bool quiet);

// "Export": asks for the CSV file ("Export Field Listing", starting in
// `start_folder`) and writes it. The path written, or empty.
std::string export_field_listing(const SegmentTable& table, const std::string& start_folder);

}  // namespace zk::viewer
