/*
 * Checks the text helpers: splitting lines, reading option lists, lenient number reading, right
 * alignment, and a UTF-8 test that accepts its bytes in pieces. Cases sit in tables where one call
 * shape covers them.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(SplitLines, EndsAtCrLfOrEitherAlone) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> lines;
    };
    // A line end at the very end leaves a final empty line, and empty text is one empty line. CR
    // LF counts as a single end, so "a\r\n\r\nb" gives three lines, not five.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b", ""}}, {"a\nb", {"a", "b"}}, {"a\rb\r", {"a", "b", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Options, ItemIsRecognisedWhenItBeginsWithTheKeyword) {
    EXPECT_TRUE(has_option("HO,ml", "ML"));
    EXPECT_TRUE(has_option("SCHEMA=x.dbs, DEBUG", "DEBUG"));
    // Only the start of an item counts: SLX matches SL, XSL does not.
    EXPECT_TRUE(has_option("SLX", "SL"));
    EXPECT_FALSE(has_option("XSL", "SL"));
    EXPECT_FALSE(has_option("", "SL"));
    EXPECT_EQ(option_value("MAP=, PARSELOG= run1.log ,x", "PARSELOG="), "run1.log");
    EXPECT_EQ(option_value("DEBUG", "MAP="), "");
}

TEST(ToNumber, ReadsLeadingDigitsAndTreatsGarbageAsZero) {
    EXPECT_EQ(to_number(""), 0);
    EXPECT_EQ(to_number("abc"), 0);
    EXPECT_EQ(to_number(" 12"), 12);
    EXPECT_EQ(to_number("3x"), 3);
    EXPECT_EQ(to_number("-4"), -4);
}

TEST(RightAligned, PadsButNeverCuts) {
    EXPECT_EQ(right_aligned(7, 10), "         7");
    EXPECT_EQ(right_aligned(2, 2), " 2");
    EXPECT_EQ(right_aligned(123, 2), "123");
}

// A file checked piece by piece answers as the whole does, wherever the
// pieces cut a character.
TEST(Utf8Check, PiecesAnswerAsTheWholeWhereverTheyCut) {
    struct Case {
        const char* bytes;
        bool beyond;
    };
    // The answer is true only for well-formed UTF-8 that holds a character above 127, so plain
    // ASCII answers false.
    const Case cases[] = {
        {"PLAIN ASCII ONLY", false},
        {"M\xC3\xBCLLER \xE2\x82\xAC 10 \xF0\x9F\x98\x80", true},
        {"LATIN-1 M\xFCLLER", false},        // a lone byte above 127
        {"CUT AT THE END \xE2\x82", false},  // a character never finished
        {"OVERLONG \xE0\x80\xAF", false},
        {"SURROGATE \xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        const std::string_view bytes(c.bytes);
        EXPECT_EQ(is_utf8_beyond_ascii(bytes), c.beyond) << c.bytes;
        // Both cuts run from the start to the end inclusive, so pieces may be empty and a
        // four-byte character can be spread over all three. The 16 bytes of the first case give
        // 153 pairs of cuts.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            for (std::size_t second = cut; second <= bytes.size(); ++second) {
                Utf8Check check;
                check.add(bytes.substr(0, cut));
                check.add(bytes.substr(cut, second - cut));
                check.add(bytes.substr(second));
                EXPECT_EQ(check.beyond_ascii(), c.beyond)
                    << c.bytes << " cut at " << cut << ", " << second;
            }
        }
    }
}

}  // namespace
}  // namespace zk
