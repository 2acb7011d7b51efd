#include "common/files.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk {
namespace {

using test::TempDir;

// The primitives report a failure to their caller and show nothing: the
// message window belongs to the layer above.
TEST(Files, FailuresComeBackToTheCallerWithTheirMessageText) {
    TempDir dir;
    FileError error;
    EXPECT_EQ(read_whole_file(dir / "absent.txt", error), "");
    EXPECT_FALSE(error);  // a missing file is empty, not a failure

    EXPECT_EQ(read_whole_file(dir.path(), error), "");  // a folder opens but does not read
    EXPECT_EQ(error.text, "Cfile <ERROR> FC-Fread #21");
    EXPECT_EQ(error.number, 21);

    FileError write_error;
    EXPECT_FALSE(write_text_file("x", dir / "no/such/folder.txt", kCreate, write_error));
    EXPECT_EQ(write_error.text, "Cfile <ERROR> FC-Open # 2");

    FileError ok;
    EXPECT_TRUE(write_text_file("text", dir / "a.txt", kCreate, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_whole_file(dir / "a.txt", ok), "text");

    MappedFile mapped;
    EXPECT_FALSE(mapped.open(dir / "absent.txt"));
    EXPECT_FALSE(mapped.error());
}

}  // namespace
}  // namespace zk
