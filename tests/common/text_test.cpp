#include "common/text.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(SplitLines, EndsAtCrLfOrEitherAlone) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b", ""}}, {"a\nb", {"a", "b"}}, {"a\rb\r", {"a", "b", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Options, ItemIsRecognisedWhenItBeginsWithTheKeyword) {
    EXPECT_TRUE(has_option("HO,ml", "ML"));
    EXPECT_TRUE(has_option("SCHEMA=x.dbs, DEBUG", "DEBUG"));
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

}  // namespace
}  // namespace zk
