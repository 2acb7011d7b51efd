/*
 * Checks how the text of a map file becomes a Map and how that Map is used while records are
 * built. parse_map reads field lines, key lists, templates and envelope values, and the tests fix
 * how it treats blanks, letter case, repeated lines and odd bytes. Further tests cover the index
 * over the fields, which must be rebuilt after a direct change, and the held set, which narrows
 * walks and clearing to marked fields. The last group works on real files in a temporary folder,
 * through load_map and CTLD48400AH.
 */
#include "parser/map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parser/output.h"

namespace zk {
namespace {

// Test names from the `name` member of a case row.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& row) {
    // GoogleTest makes this part of the test name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    return row.param.name;
}

using Components = std::vector<std::string>;

// The 19 components of a field line, in file order.
Components components(const MapField& f) {
    // The expected lists are compared by position, so this order must stay that of the file, and
    // the length must agree with padded().
    return {f.name,
            f.width,
            f.segment,
            f.qualifier,
            f.qualifier_position,
            f.element_position,
            f.subelement_position,
            f.condition,
            f.occurrence,
            f.level,
            f.service_line,
            f.description,
            f.data_start,
            f.data_length,
            f.function,
            f.previous_segment,
            f.previous_qualifier,
            f.previous_qualifier_position,
            f.toggle_off};
}

// `given` followed by empty components up to 19.
Components padded(Components given) {
    // Lets a case list only the components it cares about; the rest must then be empty.
    given.resize(19);
    return given;
}

// One entry in `fields` stands for one FIELD line. An entry of {} expects a field whose components
// are all empty, which is not the same as no field.
struct FieldCase {
    const char* name;
    std::string text;
    std::vector<Components> fields;  // expected, each padded to 19
};

class MapFieldLines : public testing::TestWithParam<FieldCase> {};

TEST_P(MapFieldLines, ComponentsAsWritten) {
    const FieldCase& c = GetParam();
    Map map = parse_map(c.text);
    // Fatal on failure, so the loop below cannot index past the parsed fields.
    ASSERT_EQ(map.fields.size(), c.fields.size());
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        EXPECT_EQ(components(map.fields[i]), padded(c.fields[i])) << "field " << i;
    }
}

std::string forty_components() {
    std::string line = "FIELD=";
    // Gives c1,c2,...,c40; components c20 to c40 must be dropped without harming the first
    // nineteen.
    for (int i = 1; i <= 40; ++i) line += (i > 1 ? "," : "") + std::string("c") + std::to_string(i);
    return line;
}

Components first_nineteen() {
    Components c;
    for (int i = 1; i <= 19; ++i) c.push_back("c" + std::to_string(i));
    return c;
}

// Whitespace before the key goes, tabs included, but at the end of a line only blanks are cut, so
// "NM1" keeps its tab. Blanks after a comma stay. A vertical tab vanishes wherever it stands:
// "FI\vELD" is still a key, and "1\v0" reads as 10. CR, LF and CR LF each end a line. A line
// counts as a field only when its key is exactly FIELD in either case, so FIELDS= and KEYFIELD= do
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapFieldLines,
    testing::Values(
        FieldCase{"generated",
                  "FIELD=SUBLNAME,32,NM1,IL,2,3,,SUBID",
                  {{"SUBLNAME", "32", "NM1", "IL", "2", "3", "", "SUBID"}}},
        FieldCase{"space_after_comma_kept",
                  "FIELD=SUBLNAME, 32, NM1,IL",
                  {{"SUBLNAME", " 32", " NM1", "IL"}}},
        FieldCase{"name_and_width_only", "FIELD=CLAIMNO,20", {{"CLAIMNO", "20"}}},
        FieldCase{
            "empty_components_kept",
            "FIELD=A,,,,,,,,,,,DESC,,,,,,,TOG",
            {{"A", "", "", "", "", "", "", "", "", "", "", "DESC", "", "", "", "", "", "", "TOG"}}},
        FieldCase{"forty_components_cut_to_nineteen", forty_components(), {first_nineteen()}},
        FieldCase{"lower_case_key_name_case_kept", "field=SubName,5", {{"SubName", "5"}}},
        FieldCase{
            "leading_whitespace_and_trailing_blanks", " \t FIELD=A,1,NM1  ", {{"A", "1", "NM1"}}},
        FieldCase{"trailing_tab_is_not_a_blank", "FIELD=A,1,NM1\t", {{"A", "1", "NM1\t"}}},
        FieldCase{"vertical_tabs_dropped", "FI\vELD=A\vB,1\v0", {{"AB", "10"}}},
        FieldCase{"empty_field_line", "FIELD=", {{}}},
        FieldCase{"garbage_ignored",
                  "* comment\r\n[fields]\r\nFIELDS=X\r\nFIELD X\r\nKEY=1\r\n\r\n=FIELD=Y\r\n"
                  "FIELD=REAL,1",
                  {{"REAL", "1"}}},
        FieldCase{"cr_lf_crlf_line_ends",
                  "FIELD=A\rFIELD=B\nFIELD=C\r\nFIELD=D",
                  {{"A"}, {"B"}, {"C"}, {"D"}}},
        FieldCase{"keyfield_is_not_a_field", "KEYFIELD=CLM\r\nFIELD=A", {{"A"}}}),
    CaseName<FieldCase>);

TEST(MapField, NumbersReadForgivingly) {
    // Leading blanks are skipped and digits are read up to the first other character: " 32" gives
    // 32 and "3z" gives 3. Text that starts with no number, like "x2", gives 0, as does an empty
    // component. A value too large for an int stops at INT_MAX.
    Map map = parse_map("FIELD=A, 32,NM1,IL,x2,3z,,,-1,,99999999999999,,,,,,,abc");
    ASSERT_EQ(map.fields.size(), 1u);
    const MapField& f = map.fields[0];
    EXPECT_EQ(f.width_n, 32);
    EXPECT_EQ(f.qualifier_position_n, 0);
    EXPECT_EQ(f.element_position_n, 3);
    EXPECT_EQ(f.subelement_position_n, 0);
    EXPECT_EQ(f.occurrence_n, -1);
    EXPECT_EQ(f.level_n, 0);
    EXPECT_EQ(f.service_line_n, INT_MAX);
    EXPECT_EQ(f.previous_qualifier_position_n, 0);

    // The texts and the numbers read from them are stored separately, so a changed text counts
    // only after refresh_numbers().
    MapField changed = f;
    changed.element_position = "7";
    changed.refresh_numbers();
    EXPECT_EQ(changed.element_position_n, 7);
}

TEST(MapKeys, ListsUpperCasedLastWins) {
    Map map = parse_map(
        "keyfield=hl,,,22\r\n"
        "KEYHEADERFIELD=HL,,,20\r\n"
        "KEYLINEFIELD=sv2\r\n"
        "KEYTRAILERFIELD=SE\r\n"
        "KeyDocField=clm,a\r\n"
        "KEYFIELD=CLM,, x\r\n");
    // From the sixth line of the text, not the first. Items are upper-cased but not trimmed, and
    // an empty item keeps its place, so later positions do not shift.
    EXPECT_EQ(map.key.items, (Components{"CLM", "", " X"}));
    EXPECT_EQ(map.header_key.items, (Components{"HL", "", "", "20"}));
    EXPECT_EQ(map.line_key.segment(), "SV2");
    EXPECT_EQ(map.trailer_key.items, (Components{"SE"}));
    EXPECT_EQ(map.doc_key.items, (Components{"CLM", "A"}));
    // The repeated key line is reported; the others are said once.
    EXPECT_EQ(map.warnings, std::vector<std::string>{"KEYFIELD= on line 6 replaces the one on "
                                                     "line 1 (only the last one counts)"});
    // Different key lines do not replace each other, and KEYFIELD= inside the value of a FIELD
    // line is not a key line.
    EXPECT_TRUE(
        parse_map("KEYFIELD=CLM\r\nKEYHEADERFIELD=HL\r\nFIELD=KEYFIELD=X").warnings.empty());
    // One warning for each line that replaces an earlier one, so three lines give two.
    EXPECT_EQ(parse_map("KEYLINEFIELD=LX\nKEYLINEFIELD=SV1\nKEYLINEFIELD=SV2\n").warnings.size(),
              2u);
}

TEST(MapKeys, LevelKeysEveryLineCounts) {
    // The levels stand before the first comma, separated by colons, and the rest is an ordinary
    // key list. In "0:8:3:x" the 0 sets opens_record, 8 is kept, and 3 and x are dropped.
    Map map = parse_map(
        "keylevelfield=7:8,hl,,,22\r\n"
        "KEYLEVELFIELD=0:8:3:x,HL,,,23\r\n"
        "KEYLEVELFIELD=9\r\n");
    ASSERT_EQ(map.level_keys.size(), 3u);
    EXPECT_EQ(map.level_keys[0].levels, (std::vector<int>{7, 8}));
    EXPECT_FALSE(map.level_keys[0].opens_record);
    EXPECT_EQ(map.level_keys[0].key.items, (Components{"HL", "", "", "22"}));
    EXPECT_EQ(map.level_keys[0].loop(), 7);
    // 0 opens a record; levels below 7 and garbage are ignored.
    EXPECT_EQ(map.level_keys[1].levels, (std::vector<int>{8}));
    EXPECT_TRUE(map.level_keys[1].opens_record);
    // No key list: a key that never matches.
    EXPECT_EQ(map.level_keys[2].key.segment(), "");
    // A level counts when one of the lines names it. 9 comes from the line that has no key list.
    EXPECT_TRUE(map.is_loop_level(7));
    EXPECT_TRUE(map.is_loop_level(9));
    EXPECT_FALSE(map.is_loop_level(3));
    EXPECT_TRUE(parse_map("KEYFIELD=CLM").level_keys.empty());
}

TEST(MapKeys, AbsentListIsOneEmptyItem) {
    Map map = parse_map("KEYFIELD=CLM");
    // An absent line leaves one empty item, not an empty list, so the first item exists and
    // segment() gives an empty text.
    EXPECT_EQ(map.header_key.items, (Components{""}));
    EXPECT_EQ(map.line_key.items, (Components{""}));
    EXPECT_EQ(map.trailer_key.items, (Components{""}));
    EXPECT_EQ(map.doc_key.items, (Components{""}));
    EXPECT_EQ(map.line_key.segment(), "");
}

TEST(MapKeys, TypeAndVersionUpperCasedLastWins) {
    // The later type replaces the earlier one, and the key itself may be in lower case.
    Map map = parse_map("X12TRANSACTIONTYPE=835\nx12transactiontype=837i\nversion=5010x\n");
    EXPECT_EQ(map.transaction_type, "837I");
    EXPECT_EQ(map.version, "5010X");
}

TEST(MapKeys, LineFeedOnlyFileReadsEveryLine) {
    const std::string text = "KEYFIELD=CLM\nKEYLINEFIELD=SV1\nFIELD=A,1,CLM,,,1\nFIELD=B,2\n";
    Map map = parse_map(text);
    EXPECT_EQ(map.key.segment(), "CLM");
    EXPECT_EQ(map.line_key.segment(), "SV1");
    EXPECT_EQ(map.fields.size(), 2u);
    // Four lines are written, but the empty text after the last line feed counts as a fifth.
    EXPECT_EQ(map.line_count, 5u);
    EXPECT_EQ(map.file_size, text.size());
}

TEST(MapTemplates, ThirtyColumnsKeptAsWritten) {
    std::string line = "SEGMENT=1,N3:$ADDR1,$ADDR1, !ADDR2";
    // Four columns are already in the line, so column n holds "x" and n from the fifth on. The
    // last index, 29, is therefore x30, and x31 to x35 are cut.
    for (int i = 5; i <= 35; ++i) line += ",x" + std::to_string(i);
    Map map = parse_map(line + "\r\nSCREEN=a,,b\r\nsegment=2,ST");
    ASSERT_EQ(map.segment_templates.size(), 2u);
    const TemplateRow& row = map.segment_templates[0];
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], "N3:$ADDR1");
    EXPECT_EQ(row[3], " !ADDR2");
    EXPECT_EQ(row[29], "x30");
    EXPECT_EQ(map.segment_templates[1][1], "ST");
    // A short line still gives a full row of 30 columns, with empty texts after the last one
    // written.
    EXPECT_EQ(map.segment_templates[1][2], "");
    ASSERT_EQ(map.screen.size(), 1u);
    EXPECT_EQ(map.screen[0][2], "b");
    EXPECT_EQ(map.screen[0][29], "");
}

TEST(MapEnvelope, ExactCaseAtLineStartFirstWins) {
    // Envelope lines are stricter than the others: a lower-case key, an indented key and a blank
    // before the equals sign each make the line unread. The first line wins here, while for key
    // lists the last one does.
    Map map = parse_map(
        "isa06=LOWER\r\n"
        " ISA08=INDENTED\r\n"
        "ISA06=FIRST  \r\n"
        "ISA06=SECOND\r\n"
        "GS1=HC\r\n"
        "ISA05 =ZZ\r\n"
        "ST3=005010X222A1");
    EXPECT_EQ(map.envelope.at("ISA06"), "FIRST");
    EXPECT_EQ(map.envelope.at("GS1"), "HC");
    EXPECT_EQ(map.envelope.at("ST3"), "005010X222A1");
    EXPECT_EQ(map.envelope.count("ISA08"), 0u);
    EXPECT_EQ(map.envelope.count("ISA05"), 0u);
}

TEST(MapIndex, LookupsFollowFieldOrder) {
    Map map = parse_map(
        "FIELD=A,1,NM1,IL,2,3\r\n"
        "FIELD=B,1,CLM,,,1,,A\r\n"
        "FIELD=C,1,NM1,QC,2,3,,,,,,,,,,,,,B\r\n"
        "FIELD=A,1,REF\r\n"
        "FIELD=D,1,,,,,,MISSING,,,,,,,,,,,MISSING\r\n"
        "FIELD=E,1, NM1\r\n");
    // Segments are compared exactly, so the NM1 with a leading blank in field E forms a list of
    // its own.
    EXPECT_EQ(map.fields_of_segment("NM1"), (std::vector<int>{0, 2}));
    EXPECT_EQ(map.fields_of_segment(" NM1"), (std::vector<int>{5}));
    EXPECT_TRUE(map.fields_of_segment("N").empty());
    EXPECT_TRUE(map.fields_of_segment("").empty());  // D has no segment
    // Two fields are named A; the lookup gives the first, 0, not 3.
    EXPECT_EQ(map.find_field("A"), 0);
    EXPECT_EQ(map.find_field("a"), -1);
    EXPECT_EQ(map.find_field(""), -1);
    // Names in the condition and toggle-off components are turned into field numbers. B's
    // condition names A, which is field 0, and a name that no field has gives -1.
    EXPECT_EQ(map.fields[1].condition_index, 0);
    EXPECT_EQ(map.fields[2].toggle_off_index, 1);
    EXPECT_EQ(map.fields[0].condition_index, -1);
    EXPECT_EQ(map.fields[4].condition_index, -1);
    EXPECT_EQ(map.fields[4].toggle_off_index, -1);

    // Changing a field directly leaves the index as it was, so rebuild_index() must follow before
    // a lookup.
    map.fields[3].name = "Z";
    map.fields[1].segment = "NM1";
    map.rebuild_index();
    EXPECT_EQ(map.find_field("Z"), 3);
    EXPECT_EQ(map.fields_of_segment("NM1"), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(map.fields_of_segment("CLM").empty());
}

// 130 fields over three words of the held set, levels 0, 7 and 20 (beyond
// the per-level masks) in turn.
Map held_test_map() {
    std::string text;
    // The level follows from the field number modulo 3: 0, 63 and 129 have level 0, 64 has level
    // 7, and 65 has level 20.
    const char* levels[] = {"0", "7", "20"};
    for (int i = 0; i < 130; ++i)
        text += "FIELD=F" + std::to_string(i) + ",9,REF,,,1,,,," + levels[i % 3] + "\r\n";
    return parse_map(text);
}

// Keeps the order of the walk, so the comparisons check order and repeats as well as membership.
std::vector<int> held_of(const Map& map) {
    std::vector<int> held;
    map.for_each_held([&](int i) { held.push_back(i); });
    return held;
}

TEST(MapHeld, KeptSetWalksMarkedFieldsInOrder) {
    Map map = held_test_map();
    // Not kept: every field counts.
    EXPECT_EQ(held_of(map).size(), 130u);
    map.mark_held(5);  // no effect on a set that is not kept
    EXPECT_EQ(held_of(map).size(), 130u);

    map.keep_held();
    EXPECT_TRUE(held_of(map).empty());
    // Marked out of order and 64 twice; the walk must still give each field once, in rising order.
    // 63, 64 and 65 lie on both sides of a word's edge.
    for (int i : {129, 64, 0, 63, 65, 3, 64}) map.mark_held(i);
    EXPECT_EQ(held_of(map), (std::vector<int>{0, 3, 63, 64, 65, 129}));
    std::vector<int> seven;
    map.for_each_held_at_level(7, [&](int i) { seven.push_back(i); });
    EXPECT_EQ(seven, (std::vector<int>{64}));
    std::vector<int> twenty;
    map.for_each_held_at_level(20, [&](int i) { twenty.push_back(i); });
    // Level 20 has no mask of its own, yet the walk must still give just the marked fields of that
    // level.
    EXPECT_EQ(twenty, (std::vector<int>{65}));
    map.unmark_held(63);
    EXPECT_EQ(held_of(map), (std::vector<int>{0, 3, 64, 65, 129}));

    // Field numbers may move on a rebuild: every field counts again.
    map.rebuild_index();
    EXPECT_EQ(held_of(map).size(), 130u);
}

TEST(MapHeld, ClearingTakesHeldValuesOfTheLevel) {
    // Clearing must end the same whether the set is kept or every field counts as held.
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "whole");
        Map map = held_test_map();
        if (kept) map.keep_held();
        for (int i : {0, 1, 2, 63, 64, 65, 129}) {
            map.fields[static_cast<size_t>(i)].value = "v" + std::to_string(i);
            // Marking goes with setting the value: a kept set does not contain a field until it is
            // marked.
            map.mark_held(i);
        }
        EXPECT_TRUE(record_has_value(map));
        clear_level(map, 0);
        std::vector<int> holding;
        for (size_t i = 0; i < map.fields.size(); ++i)
            if (!map.fields[i].value.empty()) holding.push_back(static_cast<int>(i));
        // Level 0 took fields 0, 63 and 129 away; what remains belongs to levels 7 and 20.
        EXPECT_EQ(holding, (std::vector<int>{1, 2, 64, 65}));
        clear_level(map, 20);
        clear_level(map, 7);
        EXPECT_FALSE(record_has_value(map));
        map.fields[1].value = "again";
        map.mark_held(1);
        clear_all_values(map);
        EXPECT_FALSE(record_has_value(map));
        EXPECT_TRUE(map.fields[1].value.empty());
        // In the other mode the walk still gives all 130 fields, so an empty set can be expected
        // only here.
        if (kept) {
            EXPECT_TRUE(held_of(map).empty());
        }
    }
}

TEST(MapParse, EmptyAndBinaryText) {
    Map empty = parse_map("");
    EXPECT_TRUE(empty.fields.empty());
    EXPECT_EQ(empty.line_count, 1u);
    EXPECT_EQ(empty.key.items, (Components{""}));

    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. The name keeps that byte, and the two odd bytes on the last line make no field.
    Map binary = parse_map(std::string("FIELD=A\0B,1\r\n\xff\xfe", 15));
    ASSERT_EQ(binary.fields.size(), 1u);
    EXPECT_EQ(binary.fields[0].name, std::string("A\0B", 3));
}

class MapFile : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be an array that can
        // be changed, not a pointer to a literal.
        char pattern[] = "/tmp/zk_map_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir_;
};

TEST_F(MapFile, LoadRecordsPathAndSize) {
    EXPECT_FALSE(load_map(dir_ + "/missing.cfg").has_value());
    // A folder gives no map, just as a missing file does.
    EXPECT_FALSE(load_map(dir_).has_value());
    std::string path = write("837P.cfg", "VERSION=5010\r\nFIELD=A,1,NM1\r\n");
    std::optional<Map> map = load_map(path);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->path, path);
    // 14 bytes for the version line and 15 for the field line, each with its CR LF.
    EXPECT_EQ(map->file_size, 29u);
    EXPECT_EQ(map->line_count, 3u);
    EXPECT_EQ(map->version, "5010");
}

struct EnvelopeCase {
    const char* name;
    std::string map_text;
    int selector;
    std::string expected;
};

// Takes the temporary folder and write() from MapFile and the case row from the parameter
// interface.
class MapEnvelopeValue : public MapFile, public testing::WithParamInterface<EnvelopeCase> {};

TEST_P(MapEnvelopeValue, PaddedOrIgnored) {
    const EnvelopeCase& c = GetParam();
    std::string path = write("env.cfg", c.map_text);
    EXPECT_EQ(CTLD48400AH(path, c.selector), c.expected);
}

// An item with a width is padded with blanks: ISA06 is 15 wide, so SENDER gets nine. A longer
// value is ignored for ISA05, ISA06 and ISA13, while ISA15 is taken as written. An empty ISA07=
// still gives two blanks, but an absent key gives an empty text. Without a width only trailing
// blanks are cut. Selectors that have no key, or lie outside the table, give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapEnvelopeValue,
    testing::Values(EnvelopeCase{"padded_to_width", "ISA06=SENDER", 4, "SENDER         "},
                    EnvelopeCase{"exact_width_kept", "ISA13=000000001", 8, "000000001"},
                    EnvelopeCase{"too_long_isa06_ignored", "ISA06=SIXTEENCHARSXXXX", 4, ""},
                    EnvelopeCase{"too_long_isa05_ignored", "ISA05=ZZZ", 3, ""},
                    EnvelopeCase{"too_long_isa13_ignored", "ISA13=1234567890", 8, ""},
                    EnvelopeCase{"too_long_isa15_kept", "ISA15=PROD", 9, "PROD"},
                    EnvelopeCase{"no_width_as_written", "GS2= SENDER CODE  ", 11, " SENDER CODE"},
                    EnvelopeCase{"empty_value_padded", "ISA07=", 5, "  "},
                    EnvelopeCase{"key_absent", "ISA06=X", 6, ""},
                    EnvelopeCase{"lower_case_key_not_read", "isa08=RECEIVER", 6, ""},
                    EnvelopeCase{"first_wins", "ST2=0001\r\nST2=0002", 15, "0001"},
                    EnvelopeCase{"selector_without_key", "ISA03=01", 1, ""},
                    EnvelopeCase{"icversion_without_key", "ISA12=00501", 18, ""},
                    EnvelopeCase{"selector_zero", "ISA05=ZZ", 0, ""},
                    EnvelopeCase{"selector_past_end", "ISA05=ZZ", 20, ""}),
    CaseName<EnvelopeCase>);

TEST_F(MapFile, EveryEnvelopeKeyReachesItsSelector) {
    std::string text;
    // Selectors start at 1, so the last one is included. Writing each key with its own selector as
    // the value makes a mix-up of two keys visible.
    for (int s = 1; s <= kEnvelopeItemCount; ++s) {
        const EnvelopeItem& item = envelope_item(s);
        if (!item.map_key.empty())
            text += std::string(item.map_key) + "=" + std::to_string(s) + "\n";
    }
    std::string path = write("all.cfg", text);
    for (int s = 1; s <= kEnvelopeItemCount; ++s) {
        const EnvelopeItem& item = envelope_item(s);
        std::string expected;
        if (!item.map_key.empty()) {
            expected = std::to_string(s);
            // The same padding the lookup applies: selector 4 expects "4" and 14 blanks.
            if (static_cast<int>(expected.size()) < item.width) expected.resize(item.width, ' ');
        }
        EXPECT_EQ(CTLD48400AH(path, s), expected) << item.name;
        // A default of the wrong length would shift the fixed-width items after it, so it must
        // fill the width exactly.
        if (item.width > 0) {
            EXPECT_EQ(static_cast<int>(item.default_value.size()), item.width);
        }
    }
    EXPECT_EQ(CTLD48400AH(dir_ + "/missing.cfg", 4), "");
    EXPECT_EQ(envelope_item(14).xml_tag, "VERSION");
    EXPECT_EQ(envelope_item(17).name, "ICVERSION");
    // Selector 0 gives an item with an empty name, so the call needs no range check before it.
    EXPECT_EQ(envelope_item(0).name, "");
}

}  // namespace
}  // namespace zk
