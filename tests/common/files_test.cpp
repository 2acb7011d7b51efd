#include "common/files.h"

#include <filesystem>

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

// A folder is listed by name, letter case ignored, whatever order the file
// system keeps it in (ext4 returns f1 .. f8 in a hash order).
TEST(Files, FolderListingIsSortedByNameIgnoringCase) {
    TempDir dir;
    for (const char* name : {"f4", "f5", "f8", "f7", "f3", "f1", "f6", "f2", "b.x12", "A.x12",
                             "a.x12", "_z", "B10", "b2"})
        test::write_file(dir / name, "x");
    std::filesystem::create_directory(dir / "e-folder");
    std::vector<std::string> names;
    for (const FolderEntry& entry : list_folder(dir.path())) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.x12", "a.x12", "b.x12", "B10", "b2", "e-folder",
                                               "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8",
                                               "_z"}));
    EXPECT_EQ(CTLD48403A(dir.path()).size(), names.size() - 1);  // the folder left out
}

}  // namespace
}  // namespace zk
