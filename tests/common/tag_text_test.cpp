/*
 * Checks the tag helpers on small literal texts: picking the nth element of a tag, counting a
 * tag's closings, and building an element from a name and a value. The last test reads built
 * elements back, which holds writer and reader to the same tag form.
 */
#include "common/tag_text.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

struct ElementCase {
    const char* text;
    const char* tag;
    int n;
    const char* expected;
};

// Elements are numbered from 1. Number 0, a number past the last element, an absent tag and an
// empty element all give the same empty string, so a caller can't tell them apart by the result.
TEST(TagText, ElementsOverATableOfCases) {
    const char* list =
        "<QATEST><NAME>835 Remittance</NAME><BASICDBF>x</BASICDBF></QATEST>\r\n"
        "<QATEST><name>834 Benefit Enrollment</name><basicdbf>yes</basicdbf></QATEST>\r\n"
        "<QATEST><NAME>  277 Claim Status Response </NAME><BASICDBF></BASICDBF></QATEST>\r\n";
    const ElementCase cases[] = {
        {list, "NAME", 1, "835 Remittance"},
        {list, "name", 2, "834 Benefit Enrollment"},  // lower-case tags in the text and the call
        {list, "Name", 3, "  277 Claim Status Response "},  // content taken as written
        {list, "NAME", 4, ""},                              // past the last element
        {list, "NAME", 0, ""},
        {list, "BASICDBF", 2, "yes"},
        {list, "BASICDBF", 3, ""},           // present but empty
        {list, "MLDBF", 1, ""},              // absent tag
        {"<NAME>open only", "NAME", 1, ""},  // missing closing tag
        {"<NAME>a</NAME><NAME>b", "NAME", 2, ""},
        {"<NAMES>x</NAMES><NAME>y</NAME>", "NAME", 1, "y"},  // a longer name is another tag
        {"<TYPE>X12,CSV</type>", "TYPE", 1, "X12,CSV"},
        {"<FILE>a.x12</FILE>\n<FILE>b.cfg</FILE>", "FILE", 2, "b.cfg"},
        {"", "NAME", 1, ""},
    };
    for (const ElementCase& c : cases)
        EXPECT_EQ(tag_element(c.text, c.tag, c.n), c.expected)
            << c.text << " / " << c.tag << " #" << c.n;
}

TEST(TagText, CountIsTheNumberOfClosingTags) {
    // Three openings but two closings give 2, and the letter case of the tags plays no part.
    EXPECT_EQ(tag_count("<QATEST>a</QATEST><qatest>b</qatest><QATEST>c", "QATEST"), 2);
    // One opening and two closings also give 2, so openings do not enter into the count.
    EXPECT_EQ(tag_count("<FILE>a</FILE></file>", "file"), 2);
    EXPECT_EQ(tag_count("no tags here", "FILE"), 0);
    EXPECT_EQ(tag_count("<NAMES>x</NAMES>", "NAME"), 0);
}

TEST(TagText, TaggedValueReadsBack) {
    EXPECT_EQ(tagged("source", "claims.x12"), "<SOURCE>claims.x12</SOURCE>");
    EXPECT_EQ(tag_element(tagged("Options", "ml,HO") + tagged("TYPE", "X12,CSV"), "options"),
              "ml,HO");
}

}  // namespace
}  // namespace zk
