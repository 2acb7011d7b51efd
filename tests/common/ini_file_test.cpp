/*
 * Pins down how the ini functions look up, change and delete keys, using real files in a temporary
 * folder.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCaseInLfAndCrLfFiles) {
    TempDir dir;
    // The same file is read with both line endings, so a leftover carriage return would show up in
    // the values.
    for (const char* eol : {"\n", "\r\n"}) {
        std::string e(eol);
        write_file(dir / "a.ini", "[One]" + e + "Key = value one " + e + "[two]" + e + "1=x" + e);
        EXPECT_EQ(ini_read(dir / "a.ini", "one", "KEY"), "value one");
        EXPECT_EQ(ini_read(dir / "a.ini", "TWO", "1"), "x");
        // The key exists, but in the other section, so the lookup must not cross a header.
        EXPECT_EQ(ini_read(dir / "a.ini", "two", "Key"), "");
        EXPECT_EQ(ini_read(dir / "a.ini", "three", "1"), "");
    }
    EXPECT_EQ(ini_read(dir / "missing.ini", "one", "key"), "");
}

TEST(IniFile, WritesKeepOtherLinesAndUseCrLf) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    ASSERT_TRUE(ini_write(path, "S", "1", " first "));  // created on the first write
    EXPECT_EQ(read_file(path), "[S]\r\n1=first\r\n");
    write_file(path, "; note\n[S]\n1=first\n\n[T]\n1=t\n");
    // A new key goes after the section's last key, before the blank line, and "s" finds "[S]".
    ASSERT_TRUE(ini_write(path, "s", "2", "second"));
    ASSERT_TRUE(ini_write(path, "S", "1", "changed"));
    ASSERT_TRUE(ini_write(path, "U", "1", "u"));
    EXPECT_EQ(read_file(path),
              "; note\r\n[S]\r\n1=changed\r\n2=second\r\n\r\n[T]\r\n1=t\r\n[U]\r\n1=u\r\n");
    ASSERT_TRUE(ini_delete_section(path, "t"));
    EXPECT_EQ(read_file(path), "; note\r\n[S]\r\n1=changed\r\n2=second\r\n\r\n[U]\r\n1=u\r\n");
    // Deleting a section that is not there counts as success.
    EXPECT_TRUE(ini_delete_section(path, "absent"));
}

}  // namespace
}  // namespace zk
