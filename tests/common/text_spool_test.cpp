/*
 * Appends the same numbered lines to a spool and to a plain string and demands equal bytes, with a
 * small and a large limit and with the temporary folder present or missing. It also covers moving
 * a spool, appending one to another and writing one to a file.
 */
#include "common/text_spool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "common/files.h"
#include "support/test_support.h"

namespace zk {
namespace {

// Appends numbered lines to `spool` and to a plain string alike.
void add_lines(TextSpool& spool, std::string& expected, int from, int to) {
    for (int i = from; i < to; ++i) {
        std::string line = "line " + std::to_string(i) + "\r\n";
        spool += line;
        expected += line;
    }
}

TEST(TextSpool, KeepsEveryByteInOrderWhetherSpilledOrNot) {
    test::TempDir dir;
    // The value is copied because setenv may invalidate the pointer; later the pointer only tells
    // set from unset.
    const char* previous = std::getenv("TMPDIR");
    std::string saved = previous ? previous : "";
    // A temporary folder that does not exist: nothing can spill, nothing is lost.
    for (std::string tmp : {dir.path(), dir / "missing"}) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        // The first two lines fill 16 bytes exactly and the third exceeds them, while all 5000
        // lines take 53890 bytes, well below 1 MiB.
        for (size_t limit : {size_t{16}, size_t{1} << 20}) {
            TextSpool spool(limit);
            std::string expected;
            add_lines(spool, expected, 0, 5000);
            EXPECT_EQ(spool.size(), expected.size());
            EXPECT_EQ(spool.text(), expected) << tmp << " " << limit;

            TextSpool moved = std::move(spool);
            add_lines(moved, expected, 5000, 5100);
            TextSpool combined(limit);
            combined += "head\r\n";
            combined += moved;
            EXPECT_EQ(combined.text(), "head\r\n" + expected);

            FileError error;
            ASSERT_TRUE(write_text_file(combined, dir / "out.log", kCreate, error));
            EXPECT_EQ(test::read_file(dir / "out.log"), "head\r\n" + expected);
        }
    }
    if (previous) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

}  // namespace
}  // namespace zk
