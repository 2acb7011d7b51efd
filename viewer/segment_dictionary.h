// The viewer's built-in segment and element dictionary (`ZKX12`): for a few
// transaction sets, selected segments (name, area, position, loop, usage,
// maximum use) and, for selected elements and components, their name, usage
// and list of codes with descriptions. The views use it to turn a code found
// in a segment into its description. The tables are constant program data.
#pragma once

#include <span>
#include <string_view>

namespace zk {

struct CodePair {
    std::string_view code;
    std::string_view description;
};

// An element or component entry.
struct DictionaryEntry {
    std::string_view kind;  // "E"
    std::string_view name;
    std::string_view usage;
    std::span<const CodePair> codes;
    std::string_view fixed_value;  // ST01: the set's identifier, held instead of pairs
};

struct DictionaryComponent {
    int number = 0;
    DictionaryEntry entry;
};

// An element place that holds an entry: a simple element of kind "E", or a
// composite (no kind) whose components are listed.
struct DictionaryElement {
    int number = 0;
    DictionaryEntry entry;
    std::span<const DictionaryComponent> components;
};

struct DictionarySegment {
    int row = 0;
    std::string_view id;
    std::string_view name;
    std::string_view area;      // "Header" or "Detail"
    std::string_view position;  // three digits
    std::string_view loop;      // "-" for none
    std::string_view usage;
    std::string_view max_use;
    int element_places = 0;
    std::span<const DictionaryElement> elements;  // the places that hold entries
};

// Set slots: 1 none, 2 837 claims, 3 835 remittance, 4 837 claims (second
// table), 5 271 eligibility response, 6 none, 7 277 claim status.
inline constexpr int kDictionarySlots = 7;

// The number of rows of a slot; 0 for a slot that does not exist.
int dictionary_row_count(int slot);
// The segment of a filled row; nullptr for an empty row or a row, slot that
// does not exist.
const DictionarySegment* dictionary_segment(int slot, int row);
// The entry of element `element` (component 0) or of one of its components;
// nullptr when there is none. A composite element itself is an entry without
// kind.
const DictionaryEntry* dictionary_entry(int slot, int row, int element, int component);

// The pair of `list` whose code equals the trimmed `value` exactly ("1" never
// finds "12"); nullptr when none, and for an empty value.
const CodePair* find_code(std::span<const CodePair> list, std::string_view value);

// One answer of ZKX12. `present` is false for "nothing".
struct DictionaryAnswer {
    bool present = false;
    long number = 0;                  // queries 1 and 2
    std::span<const CodePair> codes;  // query 3
    std::string_view fixed_value;     // query 3 of ST01
};

// The dictionary's positional interface:
//   row 0, query 1: number of rows of the slot;
//   row n, element 0, query 1: number of element places of row n;
//   element e, component 0 (or component c), query 1: 1 when the entry is of
//   kind "E", else 0; query 2: number of codes; query 3: the code list.
// Query 1 answers 0 for an entry that does not exist; queries 2 and 3 answer
// nothing for an entry that is not of kind "E" or has no list. ST01 answers
// its fixed value to query 3 and counts it as one code.
DictionaryAnswer ZKX12(int row, int element, int component, int slot, int query);

// The description of `value` in the code list of an element or component: the
// value is trimmed and compared exactly with each code ("1" never finds "12");
// empty when nothing matches or the value is empty. Static storage.
std::string_view dictionary_description(int slot, int row, int element, int component,
                                        std::string_view value);

}  // namespace zk
