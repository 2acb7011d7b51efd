// The in-memory form of a map file (".cfg"): the field table with the current
// values, the five key lists, transaction type and version, the segment
// templates of X12 generation, the screen table and the envelope values.
//
// Map file lines (keys compared without regard to case, except the envelope
// keys, which must stand exactly as written at the very start of the line):
//   X12TRANSACTIONTYPE=  VERSION=              last one wins, upper-cased
//   KEYFIELD= KEYHEADERFIELD= KEYLINEFIELD= KEYTRAILERFIELD= KEYDOCFIELD=
//                        key lists, last one wins, upper-cased
//   KEYLEVELFIELD=       a loop that encloses records (a subscriber, a patient):
//                        a level list, then a key list, as in
//                        "KEYLEVELFIELD=7:8,HL,,,22"; one line per loop, every
//                        line counts (see LevelKey)
//   FIELD=               up to 19 comma-separated components (see MapField)
//   SEGMENT=             up to 30 columns: level, identifier[:condition...], elements;
//                        a condition is "$NAME" (has a value), "$NAME=A;B" or
//                        "$NAME<>A;B" (its value is, or is none, of the codes);
//                        every condition must be met
//   SCREEN=              up to 30 columns, stored only
//   ISA05= ISA06= ISA07= ISA08= ISA11= ISA13= ISA14= ISA15= GS1= GS2= GS3= GS6=
//   GS8= ST2= ST3=       envelope values, first one wins
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/text.h"

namespace zk {

// A key list: item 0 is a segment identifier, item i + 1 the value element i
// must have (empty items impose nothing). An absent key line gives one empty item.
struct KeyList {
    std::vector<std::string> items{std::string()};

    const std::string& segment() const { return items.front(); }
};

// A KEYLEVELFIELD= line. The levels 7 and up that it lists are loop levels:
// their values are kept from record to record and cleared only when the key of
// a line that lists their level matches, when a header group begins
// (KEYHEADERFIELD=) and at SE. When the key matches, the open record is
// written first. A list that holds 0 also opens a new record at that segment,
// for loops that are records of their own. Loops nest in number order (7
// encloses 8) and records nest inside every loop: a value lives no longer than
// the innermost loop open when it was taken, so a loop-level value taken after
// the claim key (KEYFIELD=) belongs to that claim and is cleared with its
// record, and one taken in loop 8 is cleared when loop 8 ends. Other numbers
// in the list are ignored; a map without such a line keeps every level as it
// was.
struct LevelKey {
    std::vector<int> levels;  // the loop levels listed (7 and up), in the order written
    bool opens_record = false;
    KeyList key;
    std::string text;  // the line's value as written, for the map log

    // The loop this key begins: its lowest level.
    int loop() const;
};

inline constexpr int kFirstLoopLevel = 7;

// A field's current value (or any text kept a while): text of its own, or a
// view of text that stays valid for a while. The parser engine refers to the
// source's segments instead of copying every value, and takes its own copy of
// each view before the source's buffer is reused.
class FieldValue {
  public:
    FieldValue() = default;
    FieldValue(const FieldValue& other) { *this = other; }
    FieldValue& operator=(const FieldValue& other) {
        if (this != &other) *this = other.view();
        return *this;
    }
    FieldValue(FieldValue&& other) noexcept { *this = std::move(other); }
    FieldValue& operator=(FieldValue&& other) noexcept {
        if (this == &other) return *this;
        own_ = std::move(other.own_);
        ref_ = other.ref_;
        size_ = other.size_;
        other.clear();
        return *this;
    }

    FieldValue& operator=(std::string_view text) {
        own_.assign(text);
        ref_ = nullptr;
        size_ = own_.size();
        return *this;
    }
    FieldValue& operator=(const std::string& text) { return *this = std::string_view(text); }
    FieldValue& operator=(const char* text) { return *this = std::string_view(text); }
    FieldValue& operator=(std::string&& text) {
        own_ = std::move(text);
        ref_ = nullptr;
        size_ = own_.size();
        return *this;
    }
    // Refers to `text` without copying it: it must stay as it is until own()
    // or the next change.
    void refer(std::string_view text) {
        ref_ = text.empty() ? nullptr : text.data();
        size_ = text.size();
    }
    // Copies the text referred to, if any.
    void own() {
        if (!ref_) return;
        own_.assign(ref_, size_);
        ref_ = nullptr;
    }
    void clear() {
        own_.clear();
        ref_ = nullptr;
        size_ = 0;
    }

    std::string_view view() const { return {ref_ ? ref_ : own_.data(), size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    friend bool operator==(const FieldValue& a, std::string_view b) { return a.view() == b; }

  private:
    std::string own_;
    const char* ref_ = nullptr;  // the text referred to; null: own_
    std::size_t size_ = 0;
};

// One field line of a map. The components stay as written (text); the numeric
// ones are also kept as numbers, read the forgiving way (empty or garbage = 0).
struct MapField {
    std::string name;                         // 1 Field Name
    std::string width;                        // 2 Field width
    std::string segment;                      // 3 Segment
    std::string qualifier;                    // 4 Segment Qualifier (values separated by ":")
    std::string qualifier_position;           // 5 Qualifier Position (identifier = 1)
    std::string element_position;             // 6 Element Position (identifier = 0)
    std::string subelement_position;          // 7 Subelement Position (1-based, 0 = whole)
    std::string condition;                    // 8 Condition Field
    std::string occurrence;                   // 9 Occurence
    std::string level;                        // 10 Level
    std::string service_line;                 // 11 Service Line Number
    std::string description;                  // 12 Field Description
    std::string data_start;                   // 13 stored only
    std::string data_length;                  // 14 stored only
    std::string function;                     // 15 Function
    std::string previous_segment;             // 16 Previous Segment
    std::string previous_qualifier;           // 17 Previous Segment Qualifier
    std::string previous_qualifier_position;  // 18 Previous Segment Qualifier Position
    std::string toggle_off;                   // 19 Toggle Off Field

    int width_n = 0;
    int qualifier_position_n = 0;
    int element_position_n = 0;
    int subelement_position_n = 0;
    int occurrence_n = 0;
    int level_n = 0;
    int service_line_n = 0;
    int previous_qualifier_position_n = 0;

    FieldValue value;            // the current value
    int occurrence_counter = 0;  // qualifying segments seen for Occurence

    // Filled by Map::rebuild_index(): the fields named by Condition Field and
    // Toggle Off Field (-1 when no field has that name).
    int condition_index = -1;
    int toggle_off_index = -1;

    // Reads the numeric components again from their texts.
    void refresh_numbers();
};

// Number of columns of a segment template and of a screen line.
inline constexpr int kTemplateColumns = 30;
using TemplateRow = std::array<std::string, kTemplateColumns>;

struct Map {
    std::string path;
    std::size_t file_size = 0;   // bytes of the file read
    std::size_t line_count = 0;  // lines of the file

    std::vector<MapField> fields;
    KeyList key;                       // KEYFIELD=: start of a claim
    KeyList header_key;                // KEYHEADERFIELD=: start of a header group
    KeyList doc_key;                   // KEYDOCFIELD=: traced only
    KeyList line_key;                  // KEYLINEFIELD=: start of a service line
    KeyList trailer_key;               // KEYTRAILERFIELD=: write the record after it
    std::vector<LevelKey> level_keys;  // KEYLEVELFIELD=, in file order
    std::string transaction_type;
    std::string version;
    std::vector<TemplateRow> segment_templates;
    std::vector<TemplateRow> screen;
    // Envelope values by key without "=" ("ISA05", "GS1", "ST2" ...).
    std::unordered_map<std::string, std::string> envelope;
    // What the file says twice where one line counts (a repeated key line).
    std::vector<std::string> warnings;

    // Rebuilds the look-ups below; call after fields were added or renamed.
    void rebuild_index();
    // Indices of the fields whose Segment is `segment_id`, in field order.
    const std::vector<int>& fields_of_segment(std::string_view segment_id) const;
    // Index of the field with exactly this name, or -1.
    int find_field(std::string_view name) const;
    // True when a KEYLEVELFIELD= line lists `level`.
    bool is_loop_level(int level) const;
    // Sets the occurrence counter of every field back to 0.
    void reset_occurrence_counters();

    // The fields that may hold a value. Until keep_held() every field counts
    // (a map whose values are set by hand); after it only the fields marked
    // since, which the parser engine marks as it fills them: every field whose
    // value is not empty is among them, so that clearing and writing a record
    // visit those alone. Call keep_held() once every value is empty.
    void keep_held();
    void mark_held(int index) {
        if (held_kept_) held_[static_cast<std::size_t>(index) >> 6] |= bit_of(index);
    }
    void unmark_held(int index) {
        if (held_kept_) held_[static_cast<std::size_t>(index) >> 6] &= ~bit_of(index);
    }
    // Calls visit(index) for each field that may hold a value, in field order;
    // visit may unmark the field it is given.
    template <class Visit>
    void for_each_held(Visit&& visit) const {
        if (!held_kept_) {
            for (std::size_t i = 0; i < fields.size(); ++i) visit(static_cast<int>(i));
            return;
        }
        for (std::size_t w = 0; w < held_.size(); ++w) {
            for (std::uint64_t bits = held_[w]; bits != 0; bits &= bits - 1)
                visit(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
    }

    // The same for the fields of `level` alone.
    template <class Visit>
    void for_each_held_at_level(int level, Visit&& visit) const {
        if (!held_kept_ || level < 0 || static_cast<std::size_t>(level) >= level_bits_.size()) {
            for_each_held([&](int i) {
                if (fields[static_cast<std::size_t>(i)].level_n == level) visit(i);
            });
            return;
        }
        const std::vector<std::uint64_t>& of_level = level_bits_[static_cast<std::size_t>(level)];
        for (std::size_t w = 0; w < held_.size(); ++w) {
            for (std::uint64_t bits = held_[w] & of_level[w]; bits != 0; bits &= bits - 1)
                visit(static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
    }

  private:
    static std::uint64_t bit_of(int index) { return std::uint64_t{1} << (index & 63); }

    std::vector<std::uint64_t> held_;
    bool held_kept_ = false;
    // For the levels 0 to 15: the fields of that level, as bits like held_'s.
    std::vector<std::vector<std::uint64_t>> level_bits_;
    TextMap<std::vector<int>> by_segment_;
    TextMap<int> by_name_;
    std::vector<int> counted_;  // the fields with an Occurence, whose counters move
};

// Parses the text of a map file.
Map parse_map(std::string_view text);
// Reads and parses a map file; nullopt when the file does not exist.
std::optional<Map> load_map(const std::string& path);

// The envelope values of X12 generation, in the order of their selectors
// (1-based): the value's name, its width (0 = none), its default, the map key
// that may supply it ("" = none) and the two XML tags that may supply it.
struct EnvelopeItem {
    std::string_view name;
    int width;
    std::string_view default_value;
    std::string_view map_key;
    std::string_view xml_tag;
    std::string_view xml_alias;
};
// Selectors 1 to 16 and 19 (ISA14) are the values written; 17 (ICVERSION) and
// 18 (ISA12) are read but not used.
inline constexpr int kEnvelopeItemCount = 19;
const EnvelopeItem& envelope_item(int selector);

// The value of the map's envelope key for `selector`, padded with blanks to its
// width; empty when the map or key is absent or the selector names no key.
std::string CTLD48400AH(const std::string& map_path, int selector);

}  // namespace zk
