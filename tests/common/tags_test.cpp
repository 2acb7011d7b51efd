#include "common/tags.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(Tags, ValueBetweenTheFirstOpeningTagAndItsClosingTag) {
    struct Case {
        std::string_view text;
        std::string_view name;
        std::string_view value;
    };
    const Case cases[] = {
        {"<A>1</A><B>two</B>", "B", "two"},
        {"<a>Mixed Case</A>", "A", "Mixed Case"},  // tags in any case, value as written
        {"<A>1</A><A>2</A>", "a", "1"},
        {"<AB>x</AB><A>y</A>", "A", "y"},  // a longer tag name is another tag
        {"<A>open", "A", ""},
        {"</A><A>", "A", ""},
        {"", "A", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tag_text(c.text, c.name), c.value) << c.text;
    EXPECT_EQ(tagged("vertical", "12"), "<VERTICAL>12</VERTICAL>");
    EXPECT_EQ(tag_text(tagged("Key", "a<b"), "KEY"), "a<b");
}

}  // namespace
}  // namespace zk
