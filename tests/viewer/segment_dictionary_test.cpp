/*
 * Pins the contents and the addressing of the segment dictionary, which is reached by slot, row,
 * element and component. ZKX12 answers numbered queries about a place, dictionary_segment and
 * dictionary_entry return the stored texts or null, and dictionary_description turns a code value
 * into its text. The same places recur across the tests, so a count in one test, the list in
 * another and a lookup in a third have to agree. Expected values are literals, so an edit to the
 * dictionary's data has to be matched here.
 */
#include "viewer/segment_dictionary.h"

#include <string>

#include <gtest/gtest.h>

namespace zk {
namespace {

// Zeros widen the question: with row 0 query 1 counts the rows of the slot, with element 0 it
// counts the places of the row, and component 0 means the element itself.
struct QueryCase {
    int slot, row, element, component, query;
    bool present;
    long number;
};

TEST(SegmentDictionary, PositionalQueries) {
    // An answer of 0 and no answer are different results. Query 1 is present even for slot 8,
    // which has no rows, while query 2 is absent where an element has no codes, as for element 7
    // of row 13 in slot 2.
    const QueryCase cases[] = {
        // Rows per slot, including the empty slots and slots that do not exist.
        {1, 0, 0, 0, 1, true, 1},
        {2, 0, 0, 0, 1, true, 120},
        {3, 0, 0, 0, 1, true, 25},
        {4, 0, 0, 0, 1, true, 20},
        {5, 0, 0, 0, 1, true, 63},
        {6, 0, 0, 0, 1, true, 20},
        {7, 0, 0, 0, 1, true, 200},
        {0, 0, 0, 0, 1, true, 0},
        {8, 0, 0, 0, 1, true, 0},
        {2, 0, 0, 0, 2, false, 0},
        // Element places of a row; an empty row has none.
        {2, 1, 0, 0, 1, true, 2},
        {2, 55, 0, 0, 1, true, 20},
        {3, 2, 0, 0, 1, true, 100},
        {3, 21, 0, 0, 1, true, 19},
        {7, 14, 0, 0, 1, true, 12},
        {2, 6, 0, 0, 1, true, 0},
        {2, 121, 0, 0, 1, true, 0},
        {1, 1, 0, 0, 1, true, 0},
        // Kind "E", number of codes, the list.
        {2, 13, 8, 0, 1, true, 1},
        {2, 13, 8, 0, 2, true, 3},
        {2, 13, 8, 0, 3, true, 0},
        {2, 13, 7, 0, 1, true, 0},
        {2, 13, 7, 0, 2, false, 0},
        {2, 13, 7, 0, 3, false, 0},
        {2, 25, 9, 0, 2, true, 23},
        {2, 47, 1, 0, 2, true, 25},
        {2, 111, 2, 0, 2, true, 18},
        {3, 20, 2, 0, 2, true, 17},
        {3, 20, 6, 0, 2, true, 17},
        {3, 24, 8, 0, 2, true, 8},
        {5, 24, 1, 0, 2, true, 35},
        {5, 24, 3, 0, 2, true, 141},
        {5, 24, 4, 0, 2, true, 45},
        {5, 24, 12, 0, 2, true, 19},
        // A composite is no entry of kind "E"; its components are.
        {2, 55, 5, 0, 1, true, 0},
        {2, 55, 5, 0, 2, false, 0},
        {2, 55, 5, 1, 1, true, 1},
        {2, 55, 5, 1, 2, true, 4},
        {2, 55, 5, 2, 1, true, 0},
        {7, 14, 1, 3, 2, true, 218},
        {7, 14, 1, 1, 2, false, 0},
        // ST01 holds the set's value instead of pairs.
        {2, 1, 1, 0, 1, true, 1},
        {2, 1, 1, 0, 2, true, 1},
        {5, 1, 1, 0, 2, true, 1},
        {3, 1, 1, 0, 1, true, 0},
        // An element beyond the row's places.
        {2, 13, 10, 0, 1, true, 0},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "slot " << c.slot << " row " << c.row << " element " << c.element
                     << " component " << c.component << " query " << c.query);
        // ZKX12 takes row, element and component before the slot, unlike the struct above and the
        // other lookup functions, which put the slot first. All five are plain ints, so a swapped
        // pair would still compile.
        DictionaryAnswer answer = ZKX12(c.row, c.element, c.component, c.slot, c.query);
        EXPECT_EQ(answer.present, c.present);
        // Query 3 answers with a list, so the 0 in its rows is only a filler and is not compared.
        if (c.query != 3) {
            EXPECT_EQ(answer.number, c.number);
        }
    }
}

TEST(SegmentDictionary, CodeListsAndFixedValues) {
    // Reads as row 13, element 8, no component, slot 2, query 3. The size of 3 is the number that
    // query 2 gives for the same place.
    DictionaryAnswer nm108 = ZKX12(13, 8, 0, 2, 3);
    ASSERT_EQ(nm108.codes.size(), 3u);
    EXPECT_EQ(nm108.codes[0].code, "24");
    EXPECT_EQ(nm108.codes[2].description, "National Provider ID");

    // Component 3 of the composite in element 1 has the list; component 1 of that composite has no
    // codes, as the query table shows.
    DictionaryAnswer stc = ZKX12(14, 1, 3, 7, 3);
    ASSERT_EQ(stc.codes.size(), 218u);
    EXPECT_EQ(stc.codes[1].description, "Consultant's Office");
    EXPECT_EQ(stc.codes.back().code, "ZZ");

    // For these places the list query answers through fixed_value. Query 2 still counts 1 there,
    // in slot 2 for example, yet a description lookup of 837 finds no text.
    EXPECT_EQ(ZKX12(1, 1, 0, 2, 3).fixed_value, "837");
    EXPECT_EQ(ZKX12(1, 1, 0, 4, 3).fixed_value, "837");
    EXPECT_EQ(ZKX12(1, 1, 0, 5, 3).fixed_value, "271");
    EXPECT_EQ(ZKX12(1, 1, 0, 7, 3).fixed_value, "837");
}

TEST(SegmentDictionary, SegmentRowsKeepTheirTexts) {
    struct RowCase {
        int slot, row;
        const char* id;
        const char* name;
        const char* area;
        const char* position;
        const char* loop;
        const char* usage;
        const char* max_use;
    };
    // Texts are compared exactly, including spellings such as "Opional" and the blank at the end
    // of "Payee ", so altering a text in the dictionary breaks its row here.
    const RowCase cases[] = {
        {2, 1, "ST", "Tranasction Set Header", "Header", "005", "-", "Manditory", "1"},
        {2, 13, "NM1", "Billing provider", "Detail", "005", "2000", "Opional", "1"},
        {2, 111, "REF", "Refering Source ID Type", "Detail", "130", "2300", "Opional", "100"},
        {3, 13, "N1", "Payee ", "Detail", "010", "2100", "Required", "999"},
        {3, 2, "BPR", "FINANCIAL INFORMATION", "Detail", "020", "0000", "Required", "1"},
        {5, 24, "EB", "Benefit", "Header", "000", "-", "Manditory", "1"},
        {7, 14, "STC", "Claim Level Status Information", "Detail", "100", "2200D", "Manditory",
         "1"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " row " << c.row);
        const DictionarySegment* segment = dictionary_segment(c.slot, c.row);
        // ASSERT ends the whole test at a null row, because the checks below dereference the
        // pointer.
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->id, c.id);
        EXPECT_EQ(segment->name, c.name);
        EXPECT_EQ(segment->area, c.area);
        EXPECT_EQ(segment->position, c.position);
        EXPECT_EQ(segment->loop, c.loop);
        EXPECT_EQ(segment->usage, c.usage);
        EXPECT_EQ(segment->max_use, c.max_use);
    }
    // A row inside the slot's count can still be empty and then yields null: slot 6 counts 20
    // rows, but its row 1 holds no segment.
    EXPECT_EQ(dictionary_segment(2, 6), nullptr);
    EXPECT_EQ(dictionary_segment(6, 1), nullptr);

    const DictionaryEntry* sbr01 = dictionary_entry(2, 25, 1, 0);
    ASSERT_NE(sbr01, nullptr);
    EXPECT_EQ(sbr01->name, "Payer Resposibility Sequence Number Code");
    EXPECT_EQ(sbr01->usage, "Required");
    // Component 1 is needed to reach the entry inside the composite in element 5.
    const DictionaryEntry* clm05 = dictionary_entry(2, 55, 5, 1);
    ASSERT_NE(clm05, nullptr);
    EXPECT_EQ(clm05->name, "Claim Submitter Idenifier");
}

TEST(SegmentDictionary, DescriptionLookups) {
    struct LookupCase {
        int slot, row, element, component;
        const char* value;
        const char* expected;
    };
    // Blanks around a value are dropped, and the rest must equal a code exactly. " XX " is found,
    // but "X" is not, "12" does not fall back to "1", and "Ps" is found where "PS" is not. The
    // place decides the meaning: MC is Medicaid in slot 3 and Managed Care in slot 5. Values
    // without a match give an empty text.
    const LookupCase cases[] = {
        {2, 13, 8, 0, "XX", "National Provider ID"},
        {2, 13, 8, 0, "", ""},
        {2, 13, 8, 0, "   ", ""},
        {2, 13, 8, 0, "X", ""},
        {2, 13, 8, 0, " XX ", "National Provider ID"},
        {3, 20, 6, 0, "MC", "Medicaid"},
        {3, 20, 6, 0, "AM", "Automobile Medical"},
        {3, 20, 6, 0, "mc", ""},
        {3, 20, 2, 0, "1", "Processed as Primary"},
        {3, 20, 2, 0, "12", ""},
        {3, 20, 2, 0, "10", "Received, but not in process"},
        {3, 2, 2, 0, "16", "Suspended - return with material"},
        {5, 24, 1, 0, "MC", "Managed Care"},
        {5, 24, 3, 0, "1", "Medical Care"},
        {5, 24, 3, 0, "3", "Consultation"},
        {5, 24, 4, 0, "Ps", "Point of Service"},
        {5, 24, 4, 0, "PS", ""},
        {2, 47, 1, 0, "24", "Depndent of a Minor Dependent"},
        {2, 55, 5, 1, "11", "Office"},
        {2, 55, 5, 0, "11", ""},
        {7, 14, 1, 3, "1E", "Health Maintenance Organization"},
        {2, 1, 1, 0, "837", ""},
        {1, 1, 1, 0, "1", ""},
        {6, 1, 1, 0, "1", ""},
    };
    for (const LookupCase& c : cases) {
        // The quotes around the value make empty and blank values visible in a failure message.
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " row " << c.row << " element "
                                          << c.element << " value '" << c.value << "'");
        EXPECT_EQ(dictionary_description(c.slot, c.row, c.element, c.component, c.value),
                  c.expected);
    }
}

}  // namespace
}  // namespace zk
