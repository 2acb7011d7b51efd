// The viewer's segment table: one row per segment of the loaded file, in file
// order, with its nesting level, loop label, business-unit ordinals and
// billing-provider count. Rows hold offsets into the file's bytes (mapped, or
// read once), not copies of the segments, so a table costs 16 bytes a row
// beside the file itself; a table cut from another (one interchange, one set,
// merged sets) copies rows and shares the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "x12/reader.h"

namespace zk::viewer {

// The 39 loop identifiers of the 837, in the order the views list them;
// "2310B" stands twice. Entry 0 ("1000A") labels submitter segments.
std::span<const std::string_view> loop_labels();
// The label of an HL whose loop is not resolved yet.
inline constexpr std::string_view kUnresolvedLoop = "---------";

// The bytes a table points into: a mapped file, or a text held in memory.
class SegmentSource;

// One segment. The texts are reached through the table that holds the row.
struct SegmentRow {
    std::uint32_t offset_low = 0;  // where the segment's identifier starts in the bytes
    std::uint32_t length = 0;      // bytes up to (not with) the terminator
    std::uint32_t unit = 0;        // unit ordinal in the file; 0 = before the first unit
    std::uint8_t offset_high = 0;
    std::uint8_t level = 0;  // 0 = empty, else 1 to 9
    std::uint8_t label = 0;  // 0 = empty, 1..39 a loop_labels() entry, kUnresolved
    std::uint8_t flags = 0;  // what the segment is, as far as sets and units care

    static constexpr std::uint8_t kUnresolved = 255;
    static constexpr std::uint8_t kPositioned = 1;  // HL or CLP: the position field is set
    static constexpr std::uint8_t kIsa = 2;
    static constexpr std::uint8_t kSt = 4;
    static constexpr std::uint8_t kHl20 = 8;   // HL with level code 20
    static constexpr std::uint8_t kHl22 = 16;  // HL with level code 22
    // Bits 5 to 7: the unit-starting segment of a non-HL transaction.
    static constexpr std::uint8_t kUnitShift = 5;
    enum UnitKind : std::uint8_t { kNoUnit, kClp, kAk3Ak4, kIk3Ik4, kMsg };
    UnitKind unit_kind() const { return static_cast<UnitKind>(flags >> kUnitShift); }

    std::uint64_t offset() const {
        return (static_cast<std::uint64_t>(offset_high) << 32) | offset_low;
    }
    void set_offset(std::uint64_t at) {
        offset_low = static_cast<std::uint32_t>(at);
        offset_high = static_cast<std::uint8_t>(at >> 32);
    }
};
static_assert(sizeof(SegmentRow) == 16);

// The error notes "Load 997/999" attaches to a row; empty texts when none.
struct RowNotes {
    std::string segment;
    std::string element;
};

// Which unit ordinal a caller means.
enum class UnitField {
    kSet = 8,           // restarts at each ST and ISA
    kFile = 10,         // never restarts
    kInterchange = 11,  // restarts at each ISA
};

class SegmentTable {
  public:
    SegmentTable();

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const SegmentRow& row(std::size_t r) const { return rows_[r]; }
    const x12::Delimiters& delimiters() const { return delimiters_; }

    // The raw bytes of row r: from its identifier up to its terminator, line
    // breaks and commas as in the file.
    std::string_view raw(std::size_t r) const;
    // The segment text as the viewer shows it: line breaks dropped and every
    // comma read as a blank (unless a comma is one of the delimiters).
    std::string text(std::size_t r) const;
    // The segment identifier ("ISA", "CLM" ...), trimmed.
    std::string id(std::size_t r) const;
    // Element n of the row's text (0 = the identifier).
    std::string element(std::size_t r, int n) const;
    // Level as text: "" or "1" to "9".
    std::string level(std::size_t r) const;
    // Loop label: "", "2010BA" ..., or "---------".
    std::string_view label(std::size_t r) const;
    // The unit ordinal of `field`, 0 when the row stands before the first unit.
    std::uint32_t unit(std::size_t r, UnitField field) const;
    // Field 12: the HL*20 rows of the file up to and with this one.
    std::uint32_t billing_providers(std::size_t r) const;
    // 1-based position of the segment's first byte in the file, for HL and CLP
    // rows; 0 for the others.
    std::uint64_t position(std::size_t r) const;
    const RowNotes* notes(std::size_t r) const;
    void set_notes(std::size_t r, RowNotes notes);

    // The ST01 of the first ST row; empty when there is none.
    std::string first_st01() const;

    // Tables built from this one: rows copied, bytes shared.
    // Rows [first, last).
    SegmentTable slice(std::size_t first, std::size_t last) const;
    // The given rows, in the order given.
    SegmentTable pick(std::span<const std::size_t> rows) const;

  private:
    friend class TableBuilder;
    friend SegmentTable CTL39400AH(const SegmentTable& table);
    // Rebuilds the restart points the set and interchange ordinals derive from.
    void index_restarts();

    std::shared_ptr<const SegmentSource> source_;
    x12::Delimiters delimiters_;
    bool commas_kept_ = false;
    std::vector<SegmentRow> rows_;
    // Rows of ST and ISA (sets restart at both) and of ISA alone, ascending.
    std::vector<std::uint32_t> set_restarts_;
    std::vector<std::uint32_t> interchange_restarts_;
    std::map<std::size_t, RowNotes> notes_;
};

// How a load went.
struct LoadResult {
    SegmentTable table;
    bool standard = true;      // the file starts with "ISA"
    bool cancelled = false;    // the user stopped the load in the progress window
    std::size_t terminators = 0;  // the segment count: terminator bytes in the file
    std::string problem;       // a file error already shown, else empty
};

// Loads `path` (CTL39400B): maps the file, finds the ISA and its delimiters
// (the first "ISA" in any letter case when the file does not start with one;
// rows then start there), counts the terminators, and cuts, levels, labels
// and numbers every segment. Shows the progress window "Loading File <name>"
// while it works (unless `quiet`), and stops when it is cancelled.
LoadResult CTL39400B(const std::string& path, bool quiet = false);
// The same over bytes held in memory (tests, and callers that have them).
LoadResult load_segments(std::string bytes, bool quiet = true);

// Unit index (CTL39400C): entry k-1 is the first row whose unit ordinal of
// `field` is k. Never empty: a table without units gives {0}.
using UnitIndex = std::vector<std::size_t>;
UnitIndex CTL39400C(const SegmentTable& table, UnitField field);
// The field a mode of CTL39400C names: 1 file, 2 set, 3 interchange.
UnitField unit_field_of_mode(int mode);

// Element n of a segment text (0 = the identifier), or component n of an
// element with the sub-element separator; empty beyond the last.
std::string CTL39400G(std::string_view text, int n, char separator);

// Envelope values (CTL39400AB): from the k-th row (1-based) whose ID is
// `anchor` on, what 1 = the next ST's ST01, 2 = the next ISA's ISA13, 3 = the
// next ST's ST03, 4 = the next ISA's ISA12 (as "4010"/"5010"), 10 = NM103 of
// the next NM1*IL, 11 = NM103 of the next NM1*41. Empty when nothing is found.
std::string CTL39400AB(const SegmentTable& table, int k, int what, std::string_view anchor);
// ISA12 as the views show it: "00401" as "4010", "00501" as "5010".
std::string version_text(std::string_view isa12);

// Counts rows (CTL39400AA): "ISA", "ST", "HL" (HL*22 only), "NM185" (NM1*85).
std::size_t CTL39400AA(std::string_view what, const SegmentTable& table);

// Merges the sets of one interchange (CTL39400AH): the first ST and the rows
// before it, then only the rows that belong to a unit of their set, units
// renumbered 1, 2, 3 ...
SegmentTable CTL39400AH(const SegmentTable& table);

// The rows of the k-th interchange (1-based): its ISA up to the row before
// the next ISA. Empty when there is no such ISA.
SegmentTable interchange_table(const SegmentTable& table, std::size_t k);
// The k-th set (1-based) in its envelope: the first ISA and GS rows, the set
// from its ST to its SE, and the first GE and IEA rows.
SegmentTable set_table(const SegmentTable& table, std::size_t k);

}  // namespace zk::viewer
