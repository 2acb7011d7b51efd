/*
 * Lists the values of a segment table as numbered fields with their dictionary names, for the
 * screen, as text lines and as a CSV file. One splitter finds the values, and both the counting
 * and the building of fields go through it, so that field numbers agree. FieldListing serves a
 * view that asks for field i: fetch walks forward and leaves checkpoints, and field restarts from
 * the nearest one. The dictionary slot depends on the last ISA or ST passed, so rows have to be
 * walked in order with the slot carried along.
 */
#include "viewer/field_listing.h"

#include <algorithm>
#include <filesystem>

#include "common/csv_records.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "viewer/segment_dictionary.h"

namespace zk::viewer {

namespace {

// The filled rows of each dictionary slot, gathered once.
const std::vector<const DictionarySegment*>& slot_segments(int slot) {
    // Index 0 stays empty so that slots can be used as indexes directly. The lists are built on
    // the first call and keep their address, which makes returning a reference to them possible.
    static const auto segments = [] {
        std::array<std::vector<const DictionarySegment*>, kDictionarySlots + 1> all;
        for (int s = 1; s <= kDictionarySlots; ++s)
            for (int row = 1; row <= dictionary_row_count(s); ++row)
                if (const DictionarySegment* segment = dictionary_segment(s, row))
                    all[static_cast<std::size_t>(s)].push_back(segment);
        return all;
    }();
    static const std::vector<const DictionarySegment*> kNone;
    if (slot < 1 || slot > kDictionarySlots) return kNone;
    return segments[static_cast<std::size_t>(slot)];
}

// Hands each value of a segment text to `take(element, component, value)`:
// each component of a composite that holds one (components from 1), else the
// element itself (component 0). Values of blanks alone count as empty.
// ISA16 is the sub-element separator itself, never a composite.
template <class Take>
void for_each_value(std::string_view text, const x12::Delimiters& d, bool isa, Take take) {
    // A component separator that is blank or equals the element separator cannot split anything,
    // so values are then taken whole.
    const bool composites = d.component != ' ' && d.component != d.element;
    // Starting at the first separator skips the identifier, so n = 1 is the element after it.
    std::size_t at = text.find(d.element);
    for (int n = 1; at != std::string_view::npos; ++n) {
        std::size_t end = text.find(d.element, at + 1);
        std::string_view value =
            text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        at = end;
        // An empty element is skipped but n still moves on in the loop head: "REF*EI**X" gives
        // elements 1 and 3.
        if (trim(value).empty()) continue;
        if (!composites || (isa && n == 16) || value.find(d.component) == std::string_view::npos) {
            take(n, 0, value);
            continue;
        }
        // Empty components keep their number as well: "A:B::C" gives components 1, 2 and 4.
        int k = 1;
        for (std::string_view part : split(value, d.component)) {
            if (!trim(part).empty()) take(n, k, part);
            ++k;
        }
    }
}

// Must count exactly what row_fields would build, since the field numbers in fetch and field rest
// on these counts.
std::size_t count_fields(const SegmentTable& table, std::size_t r) {
    std::size_t count = 0;
    for_each_value(table.text(r), table.delimiters(), table.id(r) == "ISA",
                   [&](int, int, std::string_view) { ++count; });
    return count;
}

// The slot that row r and the rows after it take: none from an ISA on, the
// set's from its ST on.
int slot_from(const SegmentTable& table, std::size_t r, int slot) {
    // An ISA clears the slot, so the envelope rows before the next ST get no names from the
    // previous set.
    std::uint8_t flags = table.row(r).flags;
    if (flags & SegmentRow::kIsa) return 0;
    if (flags & SegmentRow::kSt) return listing_slot(trim(table.element(r, 1)));
    return slot;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.resize(width, ' ');
    return out;
}

constexpr std::size_t kNameWidth = 40;

}  // namespace

// Slot 0 stands for no dictionary: the fields of such a set, a 270 for example, are still listed,
// but without names.
int listing_slot(std::string_view st01) {
    if (st01 == "837") return 2;
    if (st01 == "835") return 3;
    if (st01 == "271") return 5;
    if (st01 == "277") return 7;
    return 0;
}

std::string_view listing_name(int slot, std::string_view id, std::string_view label, int element,
                              int component) {
    const auto& segments = slot_segments(slot);
    // The loop label narrows the search only if the dictionary has this segment under that loop;
    // otherwise all rows with the identifier are compared.
    const bool in_loop = !label.empty() && std::any_of(segments.begin(), segments.end(),
                                                       [&](const DictionarySegment* s) {
                                                           return s->id == id && s->loop == label;
                                                       });
    bool first = true;
    std::string_view name;
    for (const DictionarySegment* segment : segments) {
        if (segment->id != id || (in_loop && segment->loop != label)) continue;
        const DictionaryEntry* entry = dictionary_entry(slot, segment->row, element, component);
        std::string_view this_name = entry ? entry->name : std::string_view{};
        // A name is given only when every candidate agrees. A candidate without an entry counts as
        // an empty name, so it also conflicts with a filled one and the result is empty.
        if (!first && this_name != name) return {};
        name = this_name;
        first = false;
    }
    return name;
}

std::vector<ListingField> row_fields(const SegmentTable& table, std::size_t r, int slot) {
    std::vector<ListingField> fields;
    std::string id = table.id(r);
    std::string_view label = table.label(r);
    for_each_value(table.text(r), table.delimiters(), id == "ISA",
                   [&](int n, int k, std::string_view value) {
                       ListingField& field = fields.emplace_back();
                       field.row = r;
                       field.id = id;
                       // Pads the element to two digits and adds the component if there is one, as
                       // in "NM103" or "CLM05-1".
                       field.reference = id + (n < 10 ? "0" : "") + std::to_string(n);
                       if (k > 0) field.reference += "-" + std::to_string(k);
                       field.name = listing_name(slot, id, label, n, k);
                       field.value = value;
                   });
    return fields;
}

FieldListing::FieldListing(const SegmentTable& table) : table_(table) {}

std::size_t FieldListing::fetch(std::size_t count) {
    std::size_t added = 0;
    // A row is never split, so the result can exceed count. For a count above 0, a result of 0
    // means that the table is used up.
    while (walked_ < table_.size() && added < count) {
        // Saved before the row is applied: checkpoint c holds the field count and slot in force
        // ahead of row c * kStride. Replaying from there must therefore call slot_from on that row
        // too.
        if (walked_ % kStride == 0)
            checkpoints_.push_back({known_, static_cast<std::uint8_t>(slot_)});
        slot_ = slot_from(table_, walked_, slot_);
        std::size_t n = count_fields(table_, walked_);
        known_ += n;
        added += n;
        ++walked_;
    }
    return added;
}

void FieldListing::load_row(std::size_t r, std::uint64_t first_field, int slot) const {
    cached_ = row_fields(table_, r, slot);
    cached_row_ = r;
    cached_first_ = first_field;
}

// The field i must already have been fetched. One row is kept in the cache, so reading its
// neighbouring fields costs no new walk.
ListingField FieldListing::field(std::size_t i) const {
    if (cached_row_ < table_.size() && i >= cached_first_ && i - cached_first_ < cached_.size())
        return cached_[i - cached_first_];
    // Finds the first checkpoint beyond i and steps back one. With first fields 0, 90, 90 and 170,
    // i = 95 starts at the second 90, the later row. The first checkpoint holds 0, so there is one
    // to step back to.
    auto after =
        std::upper_bound(checkpoints_.begin(), checkpoints_.end(), i,
                         [](std::uint64_t n, const Checkpoint& c) { return n < c.first_field; });
    // Rows without fields share their checkpoint's first field: the last one
    // at or before i is where the walk starts.
    const Checkpoint& start = *(after - 1);
    std::size_t r = static_cast<std::size_t>(after - 1 - checkpoints_.begin()) * kStride;
    std::uint64_t first = start.first_field;
    int slot = start.slot;
    for (; r < walked_; ++r) {
        slot = slot_from(table_, r, slot);
        std::size_t n = count_fields(table_, r);
        // Row r holds the fields first to first + n - 1; a row without fields never matches and is
        // passed over.
        if (i < first + n) break;
        first += n;
    }
    load_row(r, first, slot);
    return cached_[i - first];
}

std::string listing_heading() {
    // The widths repeat those of listing_line with the two blanks between columns included, 7 + 2,
    // 3 + 2, 7 + 2 and 40 + 2; change both together.
    return padded(right_aligned(kListingColumns[0], 7), 9) + padded(kListingColumns[1], 5) +
           padded(kListingColumns[2], 9) + padded(kListingColumns[3], kNameWidth + 2) +
           std::string(kListingColumns[4]);
}

std::string listing_line(const ListingField& field) {
    return right_aligned(static_cast<long long>(field.row) + 1, 7) + "  " + padded(field.id, 3) +
           "  " + padded(field.reference, 7) + "  " + padded(field.name, kNameWidth) + "  " +
           field.value;
}

bool walk_fields(const SegmentTable& table, const std::function<void(const ListingField&)>& take,
                 std::string_view caption, bool quiet) {
    platform::Ui& ui = platform::ui();
    if (!quiet) ui.progress_open("Please Wait..", caption);
    int slot = 0, percent = 0;
    const std::size_t rows = table.size();
    for (std::size_t r = 0; r < rows; ++r) {
        slot = slot_from(table, r, slot);
        for (const ListingField& field : row_fields(table, r, slot)) take(field);
        if (quiet) continue;
        int now = static_cast<int>((r + 1) * 100 / rows);
        // The progress window is updated and asked for a stop only when the percentage changes,
        // every 10 rows for a table of 1000. Fields handed out before a stop are not taken back,
        // so callers must discard them.
        if (now == percent) continue;
        percent = now;
        ui.progress_set(percent);
        if (ui.progress_cancelled()) {
            ui.progress_close();
            return false;
        }
    }
    if (!quiet) ui.progress_close();
    return true;
}

std::optional<std::vector<std::string>> field_listing_lines(const SegmentTable& table, bool quiet) {
    std::vector<std::string> lines{listing_heading()};
    if (!walk_fields(
            table, [&](const ListingField& field) { lines.push_back(listing_line(field)); },
            "Listing Fields", quiet))
        return std::nullopt;
    return lines;
}

bool write_field_listing_csv(const SegmentTable& table, const std::string& path, bool quiet) {
    constexpr std::size_t kPiece = 1u << 20;
    std::string piece;
    append_csv_record(piece, kListingColumns);
    bool started = false, written = true;
    // The first piece creates the file and later ones append. Once a write fails, written stays
    // false and no later piece is written.
    auto flush = [&] {
        written = written && CSC_0001E(piece, path, started ? kAppend : kCreate);
        started = true;
        piece.clear();
    };
    bool finished = walk_fields(
        table,
        [&](const ListingField& field) {
            std::string number = std::to_string(field.row + 1);
            const std::string_view values[] = {number, field.id, field.reference, field.name,
                                               field.value};
            append_csv_record(piece, values);
            if (piece.size() >= kPiece && written) flush();
        },
        "Exporting Fields", quiet);
    // Writes what is left, which is at least the heading when the table has no fields.
    if (finished && written) flush();
    if (finished && written) return true;
    // A cancelled or failed export leaves no half file behind.
    std::error_code ignored;
    // Removes the path only after a write was tried, so a stop before the first piece leaves a
    // file already there untouched.
    if (started) std::filesystem::remove(path, ignored);
    return false;
}

std::string export_field_listing(const SegmentTable& table, const std::string& start_folder) {
    std::string path =
        platform::ui().choose_new_file("Export Field Listing", "*.csv", start_folder);
    // An empty result means either that no file was chosen or that the export was stopped or
    // failed.
    if (path.empty() || !write_field_listing_csv(table, path, false)) return {};
    return path;
}

}  // namespace zk::viewer
