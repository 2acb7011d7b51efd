/*
 * Builds the text of a map template, one "FIELD=" line per mapped value, in a buffer that
 * MapWriter appends to. Table rows are turned into a FieldLine by FieldLine::from, while entities
 * are expanded member by member from a space-separated token list. Both end in format_field_line,
 * which fixes the comma positions, and then in line(), which adds the line ending. Output order is
 * therefore call order. The two free functions at the end fill an Entity and hand it to the same
 * path.
 */
#include "mapgen/template_writer.h"

#include <array>
#include <utility>
#include <vector>

#include "common/text.h"

namespace zk::mapgen_internal {

namespace {

constexpr int kComponents = 19;

// Zero stands for "not set" and becomes an empty component, which lets format_field_line drop it
// at the end of a line.
std::string number_text(int n) {
    return n == 0 ? std::string() : std::to_string(n);
}

// One kind of entity member: where its value stands in the entity's own
// segment (NM1 or N1) or in the segment that follows it.
struct MemberKind {
    std::string_view token;
    std::string_view segment;  // empty: the entity's own segment
    int nm1_element;
    // Read only for members in the entity's own segment; 0 means N1 has no such element, and it is
    // written as an empty component.
    int n1_element;
    int width;
};

constexpr MemberKind kMemberKinds[] = {
    {"ID", "", 9, 4, 16},          {"NAME", "", 3, 2, 32},
    {"LNAME", "", 3, 2, 32},       {"FNAME", "", 4, 0, 32},
    {"MI", "", 5, 0, 1},           {"MNAME", "", 5, 0, 32},
    {"PREFIX", "", 6, 0, 32},      {"SUFFIX", "", 7, 0, 32},
    {"IDCODE", "", 8, 3, 2},       {"TYPE", "", 1, 1, 3},
    {"TAXONOMY", "PRV", 3, 3, 10}, {"ADDR1", "N3", 1, 1, 30},
    {"ADDR2", "N3", 2, 2, 30},     {"CITY", "N4", 1, 1, 30},
    {"ST", "N4", 2, 2, 2},         {"ZIP", "N4", 3, 3, 10},
    {"DOB", "DMG", 2, 2, 10},      {"SEX", "DMG", 3, 3, 1},
    {"MSTATUS", "DMG", 4, 4, 1},   {"MSTAT", "DMG", 4, 4, 1},
    {"CONTACT", "PER", 2, 2, 32},  {"CONTACTNUMBER", "PER", 4, 4, 16},
};

// Matches the whole token, case included; null tells entity() to leave the member out.
const MemberKind* member_kind(std::string_view token) {
    for (const MemberKind& kind : kMemberKinds)
        if (kind.token == token) return &kind;
    return nullptr;
}

// Splits "TOKEN=NAME" into its token and its own name.
std::pair<std::string_view, std::string_view> split_member(std::string_view item) {
    // "ID=MEMBER" gives {"ID", "MEMBER"}; a plain "ID" or a bare "ID=" gives an empty own name,
    // which selects the default name. Both views point into the item's characters.
    std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return {item, {}};
    return {item.substr(0, equals), item.substr(equals + 1)};
}

std::vector<std::string_view> member_items(std::string_view members) {
    std::vector<std::string_view> items;
    // Repeated or trailing spaces yield empty pieces, which are dropped here so they never reach
    // the token lookup.
    for (std::string_view item : split(members, ' '))
        if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

FieldLine FieldLine::from(const FieldRow& row) {
    // service_line is not filled from the row; line_rows sets it afterwards for repeated lines.
    FieldLine f;
    f.name = row.name;
    f.width = row.width;
    f.segment = row.segment;
    f.qualifier = row.qualifier;
    f.qualifier_position = row.qualifier_position;
    f.element = row.element;
    f.subelement = row.subelement;
    f.condition = row.condition;
    f.occurrence = row.occurrence;
    f.level = row.level;
    f.previous_segment = row.previous_segment;
    f.previous_qualifier = row.previous_qualifier;
    f.previous_position = row.previous_position;
    f.toggle_off = row.toggle_off;
    return f;
}

std::string format_field_line(const FieldLine& f) {
    std::array<std::string, kComponents> c;
    c[0] = f.name;
    // Width skips number_text, so a zero width is written as "0" and this component is never
    // trimmed.
    c[1] = std::to_string(f.width);
    c[2] = f.segment;
    c[3] = f.qualifier;
    c[4] = number_text(f.qualifier_position);
    c[5] = number_text(f.element);
    c[6] = number_text(f.subelement);
    c[7] = f.condition;
    c[8] = number_text(f.occurrence);
    c[9] = number_text(f.level);
    c[10] = number_text(f.service_line);
    // Components 11 to 14 are never filled, but their commas are still written when a later one is
    // set, because a value is known only by its position.
    c[15] = f.previous_segment;
    c[16] = f.previous_qualifier;
    c[17] = number_text(f.previous_position);
    c[18] = f.toggle_off;
    // Only the empty tail is cut. The ISA05 row ends at its level, component 9, and gives
    // "FIELD=ISA05,2,ISA,,,5,,,,1".
    int last = kComponents - 1;
    while (last > 0 && c[static_cast<std::size_t>(last)].empty()) --last;
    std::string text = "FIELD=";
    for (int i = 0; i <= last; ++i) {
        if (i > 0) text += ',';
        text += c[static_cast<std::size_t>(i)];
    }
    return text;
}

std::string line_suffix(int n, LineSuffix style) {
    switch (style) {
        case LineSuffix::kTwoDigits:
            // 3 becomes "03" and 12 stays "12"; numbers above 99 are not shortened.
            return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
        case LineSuffix::kPlain:
            return std::to_string(n);
        case LineSuffix::kNone:
            break;
    }
    return {};
}

// The first item with this token decides the name. An own name replaces prefix and token together,
// yet the suffix is still added: prefix "SUB", item "ID=MEMBER" and suffix "2" give "MEMBER2", a
// plain "ID" gives "SUBID2".
std::string entity_member_name(const Entity& entity, std::string_view token) {
    for (std::string_view item : member_items(entity.members)) {
        auto [item_token, own_name] = split_member(item);
        if (item_token != token) continue;
        std::string name =
            own_name.empty() ? entity.prefix + std::string(token) : std::string(own_name);
        return name + entity.suffix;
    }
    // A token that is not listed still gets its default name, so entity() can ask for the ID name
    // whether or not ID is a member.
    return entity.prefix + std::string(token) + entity.suffix;
}

void MapWriter::line(std::string_view text) {
    text_ += text;
    text_ += kCrLf;
}

void MapWriter::blank(int count) {
    for (int i = 0; i < count; ++i) text_ += kCrLf;
}

void MapWriter::field(const FieldLine& field) {
    line(format_field_line(field));
}

void MapWriter::rows(std::span<const FieldRow> rows, int level) {
    for (const FieldRow& row : rows) {
        FieldLine f = FieldLine::from(row);
        // Level 0 keeps the level stored in each row; any other value overrides it for the whole
        // table.
        if (level != 0) f.level = level;
        field(f);
    }
}

void MapWriter::line_rows(std::span<const FieldRow> rows, int n, LineSuffix style,
                          std::string_view anchor) {
    const std::string suffix = line_suffix(n, style);
    for (const FieldRow& row : rows) {
        FieldLine f = FieldLine::from(row);
        // The number goes into both the name and the service line component, so with kNone the
        // lines for different n share a name and differ only in that component.
        f.name += suffix;
        f.service_line = n;
        // The anchor is a fallback; a row with its own condition keeps it.
        if (f.condition.empty()) f.condition = anchor;
        field(f);
    }
}

void MapWriter::entity(const Entity& e) {
    // Resolved before the loop because detail members may depend on it, wherever ID stands in the
    // list.
    const std::string id_name = entity_member_name(e, "ID");
    const bool n1 = e.segment == "N1";
    for (std::string_view item : member_items(e.members)) {
        auto [token, own_name] = split_member(item);
        const MemberKind* kind = member_kind(token);
        if (!kind) continue;
        FieldLine f;
        f.name = entity_member_name(e, token);
        // A positive entity width applies to every member; otherwise each kind uses its own from
        // the table.
        f.width = e.width > 0 ? e.width : kind->width;
        f.level = e.level;
        f.service_line = e.service_line;
        const bool own_segment = kind->segment.empty();
        const bool detail = !own_segment;
        if (own_segment) {
            f.segment = e.segment;
            f.qualifier = e.qualifier;
            f.qualifier_position = 2;
            // NAME, for example, is read from element 2 of N1 but from element 3 of NM1.
            f.element = n1 ? kind->n1_element : kind->nm1_element;
            f.condition = token == "ID" ? e.id_condition : e.name_condition;
        } else {
            f.segment = kind->segment;
            // Detail segments have the same layout after N1 and NM1, and both table columns agree
            // for them, so either would do.
            f.element = kind->nm1_element;
            if (token == "TAXONOMY" && !e.taxonomy_qualifier.empty()) {
                f.qualifier = e.taxonomy_qualifier;
                f.qualifier_position = 2;
            }
            // Without an explicit condition, details hang on the ID field's final name, own name
            // and suffix included.
            f.condition = e.detail_condition.empty() ? id_name : e.detail_condition;
        }
        // Detail segments carry no entity qualifier, so the previous-segment rule is what ties
        // them to their entity. Own-segment members get it only on request.
        if (detail || e.rule_on_all) {
            f.previous_segment = e.previous_segment;
            f.previous_qualifier = e.previous_qualifier;
            f.previous_position = e.previous_position;
            f.toggle_off = e.toggle_off;
        }
        field(f);
    }
}

void MapWriter::file_fields() {
    // Written out by hand in the layout of format_field_line: the eight commas after the width put
    // 5 and 6 in component 9, the level.
    line("FIELD=SOURCEFILE,64,,,,,,,,5");
    line("FIELD=DESTINATIONFILE,64,,,,,,,,6");
}

void MapWriter::envelope_fields() {
    constexpr FieldRow kEnvelope[] = {
        {"ISA05", 2, "ISA", "", 0, 5, 0, "", 0, 1},  {"ISA06", 15, "ISA", "", 0, 6, 0, "", 0, 1},
        {"ISA07", 2, "ISA", "", 0, 7, 0, "", 0, 1},  {"ISA08", 15, "ISA", "", 0, 8, 0, "", 0, 1},
        {"ISA11", 1, "ISA", "", 0, 11, 0, "", 0, 1}, {"ISA13", 9, "ISA", "", 0, 13, 0, "", 0, 1},
        {"ISA14", 1, "ISA", "", 0, 14, 0, "", 0, 1}, {"ISA15", 1, "ISA", "", 0, 15, 0, "", 0, 1},
        {"GS01", 2, "GS", "", 0, 1, 0, "", 0, 1},    {"GS02", 15, "GS", "", 0, 2, 0, "", 0, 1},
        {"GS03", 15, "GS", "", 0, 3, 0, "", 0, 1},   {"GS06", 9, "GS", "", 0, 6, 0, "", 0, 1},
        {"GS08", 12, "GS", "", 0, 8, 0, "", 0, 1},   {"ST02", 9, "ST", "", 0, 2, 0, "", 0, 1},
        {"ST03", 35, "ST", "", 0, 3, 0, "", 0, 1},
    };
    rows(kEnvelope);
}

// The subscriber of the eligibility, claim status and review templates.
void write_plain_subscriber(MapWriter& out, bool relation, int level) {
    Entity sub;
    sub.prefix = "SUB";
    sub.qualifier = "IL";
    sub.members = "ID LNAME FNAME MI ADDR1 ADDR2 CITY ST ZIP SEX MSTATUS DOB";
    // This must match the name entity() builds from the prefix and "ID". It governs LNAME, FNAME
    // and MI; ID itself uses id_condition.
    sub.name_condition = "SUBID";
    sub.level = level;
    out.entity(sub);
    if (relation) {
        constexpr FieldRow kRelation[] = {
            {"SUBREL", 3, "SBR", "", 0, 2},
            {"SUBORDER", 3, "SBR", "", 0, 1},
        };
        // The same level goes to the relation rows, so they stay on the level of the subscriber's
        // own fields.
        out.rows(kRelation, level);
    }
}

void write_header_entity(MapWriter& out, std::string_view prefix, std::string_view qualifier) {
    Entity e;
    e.prefix = prefix;
    e.qualifier = qualifier;
    e.members = "ID NAME ADDR1 ADDR2 CITY ST ZIP";
    e.level = 1;
    // The address is the one right after the entity's own name.
    e.previous_segment = "NM1";
    e.previous_qualifier = qualifier;
    e.previous_position = 2;
    out.entity(e);
}

}  // namespace zk::mapgen_internal
