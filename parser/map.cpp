/*
 * Reads a map file into a Map and answers questions about it. parse_map() strips vertical tabs,
 * splits the text into lines and gives each one to parse_line(), which tries the envelope keys
 * first and then the other keys; rebuild_index() follows once all fields are known. The look-ups
 * by segment and name, the occurrence counters and the held bits refer to fields by index, so they
 * must be rebuilt when fields move. The envelope table serves both the parsing and the later query
 * by selector, which makes its order part of the interface.
 */
#include "parser/map.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>

#include "common/files.h"
#include "platform/files.h"
#include "common/text.h"

namespace zk {

namespace {

// Has to equal the number of targets in parse_field(), where position in the line decides which
// member is filled.
constexpr int kFieldComponents = 19;
constexpr char kVerticalTab = 11;

// The envelope values in selector order (1-based). Defaults shown as blanks
// are as wide as the value.
constexpr EnvelopeItem kEnvelope[kEnvelopeItemCount] = {
    {"ISA03", 2, "00", "", "SECQUAL", "ISA03"},
    {"ISA04", 10, "          ", "", "PASSWORD", "ISA04"},
    {"ISA05", 2, "ZZ", "ISA05", "SENDICIDQUAL", "ISA05"},
    {"ISA06", 15, "               ", "ISA06", "SENDERID", "ISA06"},
    {"ISA07", 2, "ZZ", "ISA07", "RECICIDQUAL", "ISA07"},
    {"ISA08", 15, "               ", "ISA08", "RECEIVERID", "ISA08"},
    {"ISA11", 1, "U", "ISA11", "ICSTDID", "ISA11"},
    {"ISA13", 9, "         ", "ISA13", "ICNUMBER", "ISA13"},
    {"ISA15", 1, "T", "ISA15", "PRODTEST", "ISA15"},
    {"GS01", 0, "", "GS1", "FUNCTIONID", "GS01"},
    {"GS02", 0, "", "GS2", "APPSENDERCODE", "GS02"},
    {"GS03", 0, "", "GS3", "APPRECEIVERCODE", "GS03"},
    {"GS06", 0, "", "GS6", "GROUPCTLNUM", "GS06"},
    {"GS08", 0, "", "GS8", "VERSION", "GS08"},
    {"ST02", 0, "", "ST2", "TRANSACTIONSETCTLNUM", "ST02"},
    {"ST03", 0, "", "ST3", "IMPLEMENTATIONREF", "ST03"},
    // Read from XML headers but never used: ISA12 comes from the map's version.
    {"ICVERSION", 0, "", "", "ICVERSION", "ICVERSION"},
    {"ISA12", 0, "", "", "ISA12", "ISA12"},
    // The acknowledgment request: "1" unless a record field or the map names it.
    {"ISA14", 1, "1", "ISA14", "ISA14", "ISA14"},
};

// Selectors whose map value is dropped when it does not fit its width
// (the others are cut to width by the caller).
bool drops_long_value(int selector) {
    // These are ISA05 to ISA08, ISA11 and ISA13. The range relies on the order of kEnvelope, so an
    // entry inserted before them would shift it.
    return selector >= 3 && selector <= 8;
}

// Numbers outside the range of int stick at its nearest end; a plain cast could turn a huge width
// into a small or negative one.
int clamp_int(long n) {
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// The first `limit` comma-separated items of `s`; the rest of the line is ignored.
std::vector<std::string_view> first_items(std::string_view s, std::size_t limit) {
    // The items are views into `s` and must not outlive it. With limit 3, "a,b,,c" gives "a", "b"
    // and an empty item; an empty `s` gives one empty item. Commas cannot be escaped, so one
    // inside a description begins the next component.
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (items.size() < limit) {
        std::size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) {
            items.push_back(s.substr(start));
            break;
        }
        items.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

KeyList parse_key_list(std::string_view value) {
    KeyList list;
    // A new KeyList already holds one empty item. Without this the segment identifier would land
    // in item 1 and every element value would be one place off.
    list.items.clear();
    std::string upper = to_upper(value);
    // The items are views into `upper`, so they are copied into strings before it goes out of
    // scope.
    for (std::string_view item : split(upper, ',')) list.items.emplace_back(item);
    return list;
}

// "levels,key list": the levels separated by ":", then the key list.
LevelKey parse_level_key(std::string_view value) {
    // For "7:8,HL,,,22" the levels are 7 and 8, and the key items are HL, "", "" and 22: segment
    // HL whose element 3 is 22. Without a comma the whole value is the level list and the key
    // keeps its single empty item.
    LevelKey level_key;
    level_key.text = std::string(value);
    std::size_t comma = value.find(',');
    for (std::string_view item : split(value.substr(0, comma), ':')) {
        // Empty or garbled items also read as 0, so the number alone cannot show that a 0 was
        // written. The text is compared for that below, and levels 1 to 6 fall through both tests.
        const int level = clamp_int(to_number(item));
        if (level >= kFirstLoopLevel) {
            level_key.levels.push_back(level);
        } else if (trim(item) == "0") {
            level_key.opens_record = true;
        }
    }
    if (comma != std::string_view::npos) level_key.key = parse_key_list(value.substr(comma + 1));
    return level_key;
}

// Columns past the thirtieth are dropped and those the line lacks stay empty strings, so a row can
// be indexed up to its last column without a check.
TemplateRow parse_template_row(std::string_view value) {
    TemplateRow row;
    std::vector<std::string_view> items = first_items(value, kTemplateColumns);
    for (std::size_t i = 0; i < items.size(); ++i) row[i] = std::string(items[i]);
    return row;
}

MapField parse_field(std::string_view value) {
    std::vector<std::string_view> c = first_items(value, kFieldComponents);
    // Short lines are filled up with empty views, so the loop below can read all 19 components and
    // the missing ones become empty text.
    c.resize(kFieldComponents);
    MapField f;
    // The order is that of the components in a FIELD= line; swapping two entries would silently
    // swap their meaning in every map.
    std::string* targets[kFieldComponents] = {
        &f.name,
        &f.width,
        &f.segment,
        &f.qualifier,
        &f.qualifier_position,
        &f.element_position,
        &f.subelement_position,
        &f.condition,
        &f.occurrence,
        &f.level,
        &f.service_line,
        &f.description,
        &f.data_start,
        &f.data_length,
        &f.function,
        &f.previous_segment,
        &f.previous_qualifier,
        &f.previous_qualifier_position,
        &f.toggle_off,
    };
    for (int i = 0; i < kFieldComponents; ++i) targets[i]->assign(c[i]);
    f.refresh_numbers();
    return f;
}

// The value after `key` when `line` begins with it (any letter case).
bool take_key(std::string_view line, std::string_view key, std::string_view* value) {
    // The key includes its "=", and it must stand at the start, so "FIELD=" does not match a
    // "KEYFIELD=" line. `value` is left untouched when the key does not match.
    if (!istarts_with(line, key)) return false;
    *value = line.substr(key.size());
    return true;
}

// Envelope keys stand exactly as written at the start of the untrimmed line;
// the first line of a key wins.
bool take_envelope(std::string_view raw, Map& map) {
    for (int s = 1; s <= kEnvelopeItemCount; ++s) {
        std::string_view key = kEnvelope[s - 1].map_key;
        // Entries without a map key are passed over. The size test comes before the look at the
        // character after the key, so a line that is just "ISA05" is not read past its end.
        if (key.empty() || raw.size() <= key.size() || raw.compare(0, key.size(), key) != 0 ||
            raw[key.size()] != '=')
            continue;
        std::string_view value = trim_right_blanks(raw.substr(key.size() + 1));
        // try_emplace keeps the value already stored. A repeated line still returns true, so it
        // counts as handled and is not tried against the other keys.
        map.envelope.try_emplace(std::string(key), value);
        return true;
    }
    return false;
}

// The five key lines; a later line of a key replaces the earlier one.
struct KeyLine {
    // Pairs the text of a key with the Map member it fills, so that one loop can handle all five
    // lines and report repeats the same way.
    std::string_view key;
    KeyList Map::*list;
};
constexpr KeyLine kKeyLines[] = {
    {"KEYFIELD=", &Map::key},          {"KEYHEADERFIELD=", &Map::header_key},
    {"KEYLINEFIELD=", &Map::line_key}, {"KEYTRAILERFIELD=", &Map::trailer_key},
    {"KEYDOCFIELD=", &Map::doc_key},
};
constexpr std::size_t kKeyLineCount = std::size(kKeyLines);

// `line_number` is 1-based; `key_lines` holds the line of each key line met
// so far (0: none), so that a repeated one is reported.
void parse_line(std::string_view raw, std::size_t line_number,
                std::array<std::size_t, kKeyLineCount>& key_lines, Map& map) {
    // Envelope keys are tried on the raw line because they must start in its first column; after
    // the trimming below, an indented one would match too.
    if (take_envelope(raw, map)) return;
    std::string_view line = trim_right_blanks(trim_left(raw));
    std::string_view value;
    if (take_key(line, "FIELD=", &value)) {
        map.fields.push_back(parse_field(value));
        return;
    }
    for (std::size_t k = 0; k < kKeyLineCount; ++k) {
        if (!take_key(line, kKeyLines[k].key, &value)) continue;
        if (key_lines[k] != 0)
            map.warnings.push_back(std::string(kKeyLines[k].key) + " on line " +
                                   std::to_string(line_number) + " replaces the one on line " +
                                   std::to_string(key_lines[k]) + " (only the last one counts)");
        key_lines[k] = line_number;
        map.*kKeyLines[k].list = parse_key_list(value);
        return;
    }
    // These lines add up, one entry for each, while the transaction type and version below are
    // overwritten by the last line. A line that matches no key is ignored without a warning.
    if (take_key(line, "KEYLEVELFIELD=", &value)) {
        map.level_keys.push_back(parse_level_key(value));
    } else if (take_key(line, "SEGMENT=", &value)) {
        map.segment_templates.push_back(parse_template_row(value));
    } else if (take_key(line, "SCREEN=", &value)) {
        map.screen.push_back(parse_template_row(value));
    } else if (take_key(line, "X12TRANSACTIONTYPE=", &value)) {
        map.transaction_type = to_upper(value);
    } else if (take_key(line, "VERSION=", &value)) {
        map.version = to_upper(value);
    }
}

}  // namespace

// The numbers do not follow the texts by themselves, so call this after changing a component. A
// changed occurrence also needs rebuild_index(), which picks the fields to be counted from
// occurrence_n.
void MapField::refresh_numbers() {
    width_n = clamp_int(to_number(width));
    qualifier_position_n = clamp_int(to_number(qualifier_position));
    element_position_n = clamp_int(to_number(element_position));
    subelement_position_n = clamp_int(to_number(subelement_position));
    occurrence_n = clamp_int(to_number(occurrence));
    level_n = clamp_int(to_number(level));
    service_line_n = clamp_int(to_number(service_line));
    previous_qualifier_position_n = clamp_int(to_number(previous_qualifier_position));
}

// Held marks go by field number, so they are discarded and for_each_held() visits every field
// until keep_held() is called again.
void Map::rebuild_index() {
    // Field numbers may have moved: every field counts again.
    held_kept_ = false;
    held_.clear();
    by_segment_.clear();
    by_name_.clear();
    // Going up through the fields keeps each segment's list in field order. When two fields share
    // a name, the first one owns it, and conditions and toggles resolve to that one.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const MapField& f = fields[i];
        // A field without a segment is never filled from the source.
        if (!f.segment.empty()) by_segment_[f.segment].push_back(static_cast<int>(i));
        if (!f.name.empty()) by_name_.try_emplace(f.name, static_cast<int>(i));
    }
    counted_.clear();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].occurrence_n > 0) counted_.push_back(static_cast<int>(i));
    // This needs a pass of its own after by_name_ is complete, since a condition or toggle may
    // name a field that comes later in the map.
    for (MapField& f : fields) {
        f.condition_index = f.condition.empty() ? -1 : find_field(f.condition);
        f.toggle_off_index = f.toggle_off.empty() ? -1 : find_field(f.toggle_off);
    }
}

// The levels 8 and 7 give 7. A line that lists no loop level gives 0, which cannot be mistaken for
// a loop because stored levels start at 7.
int LevelKey::loop() const {
    return levels.empty() ? 0 : *std::min_element(levels.begin(), levels.end());
}

bool Map::is_loop_level(int level) const {
    for (const LevelKey& k : level_keys)
        if (std::find(k.levels.begin(), k.levels.end(), level) != k.levels.end()) return true;
    return false;
}

void Map::keep_held() {
    // Rounds up to whole 64-bit words: 70 fields need two, and field 70 is bit 6 of the second.
    const std::size_t words = (fields.size() + 63) / 64;
    // All marks start cleared, so a value that is already filled would be missed by later clearing
    // and writing; that is why every value must be empty here.
    held_.assign(words, 0);
    held_kept_ = true;
    level_bits_.assign(16, std::vector<std::uint64_t>(words, 0));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Levels outside 0 to 15 get no bits, and for_each_held_at_level() compares level_n for
        // those instead. The bits are a snapshot, so a level changed afterwards needs another
        // keep_held().
        const int level = fields[i].level_n;
        if (level >= 0 && static_cast<std::size_t>(level) < level_bits_.size())
            level_bits_[static_cast<std::size_t>(level)][i >> 6] |= bit_of(static_cast<int>(i));
    }
}

// Visits only the fields listed by rebuild_index(), so the index must be up to date.
void Map::reset_occurrence_counters() {
    for (int i : counted_) fields[static_cast<std::size_t>(i)].occurrence_counter = 0;
}

const std::vector<int>& Map::fields_of_segment(std::string_view segment_id) const {
    // A shared empty list lets the function return a reference for an unknown segment too.
    // References into the index last only until the next rebuild_index().
    static const std::vector<int> kNone;
    auto it = by_segment_.find(segment_id);
    return it == by_segment_.end() ? kNone : it->second;
}

int Map::find_field(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? -1 : it->second;
}

Map parse_map(std::string_view text) {
    // The lines are views into this cleaned copy, while the Map keeps strings of its own, so the
    // copy may go when the function returns.
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        if (c != kVerticalTab) cleaned.push_back(c);
    }
    Map map;
    // Taken from the original text, so vertical tabs removed above still count in the size.
    map.file_size = text.size();
    std::vector<std::string_view> lines = split_lines(cleaned);
    map.line_count = lines.size();
    // Starts at all zeros, meaning no key line met yet; line numbers are therefore passed from 1.
    std::array<std::size_t, kKeyLineCount> key_lines{};
    for (std::size_t i = 0; i < lines.size(); ++i) parse_line(lines[i], i + 1, key_lines, map);
    map.rebuild_index();
    return map;
}

// Only a missing file gives nullopt; lines that make no sense are skipped and still yield a Map.
// The path is set here because parse_map() sees only text.
std::optional<Map> load_map(const std::string& path) {
    if (!file_exists(path)) return std::nullopt;
    Map map = parse_map(CTL48400X(path));
    map.path = path;
    return map;
}

const EnvelopeItem& envelope_item(int selector) {
    // Stands for any selector outside 1 to 19. Its empty map key makes CTLD48400AH() return an
    // empty string without loading the map.
    static constexpr EnvelopeItem kUnknown{"", 0, "", "", "", ""};
    if (selector < 1 || selector > kEnvelopeItemCount) return kUnknown;
    return kEnvelope[selector - 1];
}

// Loads and parses the map again on each call, and does not apply the table's default when the key
// is absent.
std::string CTLD48400AH(const std::string& map_path, int selector) {
    const EnvelopeItem& item = envelope_item(selector);
    if (item.map_key.empty()) return {};
    std::optional<Map> map = load_map(map_path);
    if (!map) return {};
    auto it = map->envelope.find(std::string(item.map_key));
    if (it == map->envelope.end()) return {};
    std::string value = it->second;
    std::size_t width = static_cast<std::size_t>(item.width);
    // An ISA06 value of 16 characters gives an empty result, while "ABC" is filled up to 15 with
    // blanks. Other selectors return a long value uncut, and a width of 0 adds no padding.
    if (value.size() > width && drops_long_value(selector)) return {};
    if (value.size() < width) value.append(width - value.size(), ' ');
    return value;
}

}  // namespace zk
