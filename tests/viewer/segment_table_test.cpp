/*
 * Checks how the bytes of an interchange become a table of segment rows with levels, loop labels
 * and unit ordinals, and how such tables are merged, cut and queried. Most tests build their bytes
 * with interchange and set from the fixtures, run load_segments and then inspect rows by index. A
 * unit is the piece of business a transaction is counted by, such as a claim payment in an 835,
 * and each row carries its ordinal within the set, the interchange and the file. Row indexes start
 * at 0, while ordinals and the numbers passed to the cutting functions start at 1.
 */
#include "viewer/segment_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using test::claims_837;
using test::interchange;
using test::set;

// The rows where a new business unit starts, as "<ID>*<element 1..3>" texts.
std::vector<std::string> unit_starts(const SegmentTable& t) {
    // The file ordinal is used because it does not restart; an ordinal that falls back at a new
    // set would also look like a change. The row before the first counts as 0, so leading rows
    // without a unit are not reported. Only HL rows get a suffix, their level code from element 3.
    std::vector<std::string> starts;
    for (std::size_t r = 0; r < t.size(); ++r)
        if (t.unit(r, UnitField::kFile) != (r ? t.unit(r - 1, UnitField::kFile) : 0))
            starts.push_back(t.id(r) + (t.id(r) == "HL" ? "*" + t.element(r, 3) : ""));
    return starts;
}

struct UnitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> starts;
};

TEST(SegmentTable, UnitsStartByTheRuleOfEachTransaction) {
    // For an 837 the totals decide. Two providers with one subscriber each make 2 and 2, so each
    // provider opens a unit; two with two each make 2 and 4, so each subscriber does. In the 270
    // the HL with level 21 opens nothing, and the 271 and 277 pair shows that a new set alone does
    // not change the file ordinal.
    const std::vector<UnitCase> cases = {
        {"837, one billing provider: each subscriber",
         interchange({set("837", "0001", claims_837(1, 2))}),
         {"HL*22", "HL*22"}},
        {"837, two providers with one subscriber each: each provider",
         interchange({set("837", "0001", claims_837(2, 1))}),
         {"HL*20", "HL*20"}},
        {"837, two providers with two subscribers each: each subscriber",
         interchange({set("837", "0001", claims_837(2, 2))}),
         {"HL*22", "HL*22", "HL*22", "HL*22"}},
        {"835: each claim payment",
         interchange({set("835", "0001", {"BPR*I*100", "CLP*A*1*100*80", "SVC*HC:1*100*80",
                                          "CLP*B*1*50*40"})}),
         {"CLP", "CLP"}},
        {"997: each segment and element note",
         interchange({set("997", "0001", {"AK1*HC*1", "AK2*837*0001", "AK3*NM1*8", "AK4*2**1",
                                          "AK5*R", "AK9*R*1*1*0"})}),
         {"AK3", "AK4"}},
        {"999: each segment and element note",
         interchange({set("999", "0001", {"AK1*HC*1", "AK2*837*0001", "IK3*NM1*8", "IK4*2**1",
                                          "IK3*CLM*9", "IK5*R"})}),
         {"IK3", "IK4", "IK3"}},
        {"864: each message", interchange({set("864", "0001", {"BMG*00", "MIT*1", "MSG*ONE", "MSG*TWO"})}),
         {"MSG", "MSG"}},
        {"270: each subscriber",
         interchange({set("270", "0001", {"BHT*0022*13", "HL*1**20*1", "HL*2*1*21*1", "HL*3*2*22*0",
                                          "HL*4*2*22*0"})}),
         {"HL*22", "HL*22"}},
        {"271 and 277 count the same way",
         interchange({set("271", "0001", {"HL*1**20*1", "HL*2*1*22*0"}),
                      set("277", "0002", {"HL*1**20*1", "HL*2*1*22*0"})}),
         {"HL*22", "HL*22"}},
        {"850: no units", interchange({set("850", "0001", {"BEG*00", "PO1*1"})}), {}},
    };
    for (const UnitCase& c : cases) {
        LoadResult loaded = load_segments(c.bytes);
        EXPECT_EQ(unit_starts(loaded.table), c.starts) << c.name;
    }
}

TEST(SegmentTable, OrdinalsRestartPerSetAndInterchangeButNotPerFile) {
    std::string two = interchange({set("835", "0001", {"CLP*A", "CLP*B"}), set("835", "0002", {"CLP*C"})},
                                  "000000001") +
                      interchange({set("835", "0003", {"CLP*D"})}, "000000002");
    SegmentTable t = load_segments(two).table;
    // Each text is the claim name followed by its set, interchange and file ordinals. C133 is the
    // first unit of its set but the third of the interchange and the file; D114 starts again at 1
    // in the second interchange and is the fourth of the file.
    std::vector<std::string> seen;
    for (std::size_t r = 0; r < t.size(); ++r)
        if (t.id(r) == "CLP")
            seen.push_back(t.element(r, 1) + std::to_string(t.unit(r, UnitField::kSet)) +
                           std::to_string(t.unit(r, UnitField::kInterchange)) +
                           std::to_string(t.unit(r, UnitField::kFile)));
    EXPECT_EQ(seen, (std::vector<std::string>{"A111", "B222", "C133", "D114"}));
    // Rows before the first unit of a set hold no set ordinal.
    EXPECT_EQ(t.unit(0, UnitField::kSet), 0u);
    // The index lists the row at which each unit starts, so entry 3 belongs to the fourth unit.
    EXPECT_EQ(CTL39400C(t, UnitField::kFile).size(), 4u);
    EXPECT_EQ(CTL39400C(t, UnitField::kFile)[3], 14u);  // CLP*D: the second ISA is row 11
}

TEST(SegmentTable, LevelsLabelsAndPositionsOfAn837) {
    std::string bytes = interchange({set("837", "0001", claims_837(1, 1))});
    SegmentTable t = load_segments(bytes).table;
    struct Row {
        std::string text;
        std::string level;
        std::string label;
    };
    // Labels carry on until a row opens another loop: PRV*BI still shows the 1000B of NM1*40, and
    // 2010AA begins at NM1*85. HL*2 takes the label of the SBR after it but keeps level 4; level 6
    // starts at the SBR.
    const std::vector<Row> expected = {
        {"ISA", "1", ""},        {"GS", "2", ""},         {"ST", "3", ""},
        {"BHT", "4", ""},        {"NM1*41", "4", "1000A"}, {"PER*IC", "4", "1000A"},
        {"NM1*40", "4", "1000B"}, {"HL*1", "4", "---------"}, {"PRV*BI", "4", "1000B"},
        {"NM1*85", "4", "2010AA"}, {"N3", "4", "2010AA"},   {"HL*2", "4", "2000B"},
        {"SBR", "6", "2000B"},   {"NM1*IL", "6", "2010BA"}, {"NM1*PR", "6", "2010BB"},
        {"CLM", "8", "2300"},    {"HI", "8", "2300"},     {"LX", "9", "2400"},
        {"SV1", "9", "2400"},    {"DTP", "9", "2400"},    {"SE", "3", ""},
        {"GE", "2", ""},         {"IEA", "1", ""},
    };
    // Must be an ASSERT, since the loop indexes expected by the table's row number.
    ASSERT_EQ(t.size(), expected.size());
    for (std::size_t r = 0; r < t.size(); ++r) {
        // Only the start of the text is compared, so the fixture may vary the later elements.
        EXPECT_EQ(t.text(r).substr(0, expected[r].text.size()), expected[r].text) << r;
        EXPECT_EQ(t.level(r), expected[r].level) << t.text(r);
        EXPECT_EQ(t.label(r), expected[r].label) << t.text(r);
    }
    // HL and CLP rows know where they start in the file (1-based).
    EXPECT_EQ(t.position(7), bytes.find("HL*1") + 1);
    // Row 8 is the PRV, for which no file position is kept, hence 0.
    EXPECT_EQ(t.position(8), 0u);
    // The count belongs to the row: 0 at row 6, before the first HL, and 1 at row 13, after
    // NM1*85.
    EXPECT_EQ(t.billing_providers(6), 0u);
    EXPECT_EQ(t.billing_providers(13), 1u);
}

TEST(SegmentTable, AnHlNotFollowedBySbrOrPrvKeepsItsPlaceholder) {
    SegmentTable t =
        load_segments(interchange({set("270", "1", {"HL*1**20*1", "NM1*PR*2*PAYER", "HL*2*1*22*0", "SBR*P"})}))
            .table;
    // Row 3 is HL*1, followed by an NM1, so its label stays open. Row 5 is HL*2, whose label is
    // settled by the SBR in row 6; an HL row is therefore not final until the next row has been
    // read.
    EXPECT_EQ(t.label(3), kUnresolvedLoop);
    EXPECT_EQ(t.label(5), "2000B");
    EXPECT_EQ(t.label(6), "2000B");
}

TEST(SegmentTable, EdgeCasesOfTheBytes) {
    // Commas read as blanks; line breaks after a terminator belong to no text;
    // the last segment counts when its terminator is the file's last byte.
    std::string bytes = interchange({set("837", "1", {"NM1*IL*1*DOE,JOHN"})});
    // Stepping by 3 passes the terminator and the two bytes just inserted.
    for (std::size_t at = bytes.find('~'); at != std::string::npos; at = bytes.find('~', at + 3))
        bytes.insert(at + 1, "\r\n");
    // Drops the last line break, so that the file ends with the terminator of the IEA.
    bytes.resize(bytes.size() - 2);
    SegmentTable t = load_segments(bytes).table;
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t.text(3), "NM1*IL*1*DOE JOHN");
    EXPECT_EQ(t.id(3), "NM1");
    EXPECT_EQ(t.text(6), "IEA*1*000000001");
    // raw keeps the comma that text shows as a blank.
    EXPECT_EQ(t.raw(3), "NM1*IL*1*DOE,JOHN");

    // A byte-order mark before the ISA: not standard, delimiters read at the ISA.
    LoadResult bom = load_segments("\xEF\xBB\xBF" + interchange({set("850", "1", {"BEG*00"})}));
    EXPECT_FALSE(bom.standard);
    ASSERT_FALSE(bom.table.empty());
    EXPECT_EQ(bom.table.id(0), "ISA");
    EXPECT_EQ(bom.table.delimiters().component, ':');

    // No terminator: nothing to show.
    EXPECT_TRUE(load_segments("ISA*00*NO-TERMINATORS").table.empty());
}

TEST(SegmentTable, ThreeSetsMergeIntoOneWithUnitsRenumbered) {
    std::string bytes = interchange({set("837", "0001", claims_837(1, 1)),
                                     set("837", "0002", claims_837(1, 1)),
                                     set("837", "0003", claims_837(1, 1))});
    SegmentTable t = load_segments(bytes).table;
    SegmentTable merged = CTL39400AH(t);
    EXPECT_EQ(CTL39400AA("ST", merged), 1u);
    EXPECT_EQ(CTL39400AA("HL", merged), 3u);
    EXPECT_EQ(CTL39400AA("NM185", merged), 3u);  // each HL*20 opens a unit (P = S = 3)
    // Each set has a single claim, whose set ordinal would be 1 before the merge; 1, 2, 3 shows
    // that the ordinals were counted anew over the joined set.
    std::vector<std::uint32_t> units;
    for (std::size_t r = 0; r < merged.size(); ++r)
        if (merged.id(r) == "CLM") units.push_back(merged.unit(r, UnitField::kSet));
    EXPECT_EQ(units, (std::vector<std::uint32_t>{1, 2, 3}));
    UnitIndex index = CTL39400C(merged, UnitField::kFile);
    ASSERT_EQ(index.size(), 3u);
    // The second unit still opens with HL*1: units are renumbered, but the HL segments keep the
    // numbers from their own sets.
    EXPECT_EQ(merged.text(index[1]), "HL*1**20*1");
}

TEST(SegmentTable, InterchangesAndSetsCutIntoTables) {
    std::string bytes = interchange({set("835", "0001", {"CLP*A"}), set("835", "0002", {"CLP*B"})},
                                    "000000007") +
                        interchange({set("997", "0003", {"AK3*NM1"})}, "000000008");
    SegmentTable t = load_segments(bytes).table;
    EXPECT_EQ(CTL39400AA("ISA", t), 2u);
    SegmentTable second = interchange_table(t, 2);
    EXPECT_EQ(second.id(0), "ISA");
    EXPECT_EQ(second.first_st01(), "997");
    EXPECT_EQ(second.id(second.size() - 1), "IEA");
    // The set number counts within the table passed in, so the interchange is cut out first. The
    // result keeps the envelope rows around the chosen set, which makes it a complete interchange
    // again.
    SegmentTable set2 = set_table(interchange_table(t, 1), 2);
    std::vector<std::string> ids;
    for (std::size_t r = 0; r < set2.size(); ++r) ids.push_back(set2.id(r));
    EXPECT_EQ(ids, (std::vector<std::string>{"ISA", "GS", "ST", "CLP", "SE", "GE", "IEA"}));
    EXPECT_EQ(set2.element(3, 1), "B");
    EXPECT_EQ(set2.unit(3, UnitField::kSet), 1u);
    // The second argument picks the nth row with the given ID, counted over the whole table: the
    // third ST lies in the second interchange. For ISA the third argument is not an element
    // position, as 2 gives the control number, which X12 places in ISA13. A row that does not
    // exist gives an empty text.
    EXPECT_EQ(CTL39400AB(t, 2, 2, "ISA"), "000000008");
    EXPECT_EQ(CTL39400AB(t, 1, 4, "ISA"), "5010");
    EXPECT_EQ(CTL39400AB(t, 2, 3, "ST"), "005010X222A1");
    EXPECT_EQ(CTL39400AB(t, 3, 1, "ST"), "997");
    EXPECT_EQ(CTL39400AB(t, 3, 1, "ISA"), "");
}

TEST(SegmentTable, ElementAccess) {
    struct Case {
        const char* text;
        int n;
        char separator;
        const char* expected;
    };
    // Element 0 is the segment ID, or the whole text when no separator occurs. A number past the
    // end and an empty element both give an empty text, so the caller cannot tell them apart. With
    // ':' the same function splits a composite, where 1 is the second part.
    const Case cases[] = {
        {"NM1*IL*1*DOE", 0, '*', "NM1"}, {"NM1*IL*1*DOE", 3, '*', "DOE"},
        {"NM1*IL*1*DOE", 4, '*', ""},    {"HC:99213:25", 1, ':', "99213"},
        {"CLM*A**", 3, '*', ""},         {"ISA", 0, '*', "ISA"},
    };
    for (const Case& c : cases) EXPECT_EQ(CTL39400G(c.text, c.n, c.separator), c.expected) << c.text;
}

}  // namespace
}  // namespace zk::viewer
