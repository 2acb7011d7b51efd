#include "viewer/unit_lookup.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

TEST(UnitLookup, UnitSpansFollowTheUnitSegmentsOfAnyCutOfTheFile) {
    std::string text = test::interchange(
        {test::set("277", "1",
                   {"HL*1**20*1", "HL*2*1*22*0", "NM1*IL*1*A", "HL*3*1*22*0", "NM1*IL*1*B"}),
         test::set("277", "2", {"HL*1**20*1", "HL*2*1*22*0", "NM1*IL*1*C"})});
    SegmentTable file = load_segments(text).table;
    std::vector<RowSpan> spans = unit_spans(file);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(file.id(spans[0].first), "HL");
    EXPECT_EQ(spans[0].last, spans[1].first);
    // The first set in its envelope: its two units; the file's GE and IEA
    // rows (which carry the file's third unit) open none.
    SegmentTable first = set_table(file, 1);
    std::vector<RowSpan> own = unit_spans(first);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(located_value(first, own[1], {"NM1", "IL", {}, {}}, 4), "B");
    EXPECT_EQ(first.id(own[1].last - 1), "SE");
    // The second set: one unit, numbered 3 in the file.
    SegmentTable second = set_table(file, 2);
    ASSERT_EQ(unit_spans(second).size(), 1u);
    EXPECT_EQ(located_value(second, unit_spans(second)[0], {"NM1", "IL", {}, {}}, 4), "C");
}

TEST(UnitLookup, AnchorSearch) {
    SegmentTable t =
        load_segments(
            test::interchange({test::set("277", "1",
                                         {"HL*1**22*0", "NM1*IL*1*SUB", "REF*EJ*9", "NM1*QC*1*PAT",
                                          "REF*1K*77", "N3*ONE", "HL*2*1*23", "DMG*D8*20000101"})}))
            .table;
    RowSpan all = whole_table(t);
    struct Case {
        Anchor where;
        int e;
        const char* expected;
    };
    const Case cases[] = {
        {{"NM1", "IL", {}, {}}, 4, "SUB"},
        {{"NM1", "QC", {}, {}}, 4, "PAT"},
        {{"NM1", "IL", {}, {}}, 12, ""},      // beyond the last element
        {{"NM1", "IL", "REF", {}}, 3, "9"},   // the first REF after the anchor
        {{"NM1", "IL", "REF", "1K"}, 3, ""},  // ends at the next NM1
        {{"NM1", "QC", "REF", "1K"}, 3, "77"},
        {{"NM1", "QC", "DMG", {}}, 3, ""},  // ends at the next HL
        {{"NM1", "XX", "N3", {}}, 2, ""},   // no such anchor
        {{"DMG", {}, {}, {}}, 3, "20000101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(located_value(t, all, c.where, c.e), c.expected)
            << c.where.anchor << "*" << c.where.qualifier << " " << c.where.follow;
}

TEST(UnitLookup, FormatsAndConfiguredLines) {
    EXPECT_EQ(slashed_date("20240131"), "01/31/2024");
    EXPECT_EQ(slashed_date("240131"), "");
    EXPECT_EQ(money("125"), "125.00");
    EXPECT_EQ(money("125.5"), "125.5");
    EXPECT_EQ(money(""), ".00");
    EXPECT_EQ(padded("AB", 4), "AB  ");
    EXPECT_EQ(padded("ABCD", 4), "ABCD ");

    FieldLists fields;
    fields.parts[0] = {""};
    EXPECT_FALSE(has_fields(fields));
    fields.parts[0] = {"SUBLNAME", "CODE"};
    fields.parts[1] = {"10"};
    auto value = [](std::string_view name) {
        return std::string(name == "SUBLNAME" ? "WASHINGTONIAN" : "X");
    };
    EXPECT_TRUE(has_fields(fields));
    EXPECT_EQ(configured_line(fields, value), "WASHINGTON X ");
}

}  // namespace
}  // namespace zk::viewer
