/*
 * Exercises the recent-file lists from both sides: the functions that add and read single keys,
 * and the MenuList that rewrites its section in order. Each test starts in a new temporary folder,
 * and the file names are relative, so no list carries over. Most tests prepare or inspect the
 * ".mru" file directly, which fixes its key numbers and line endings as well as the returned
 * values.
 */
#include "common/recent_files.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

constexpr std::string_view kId = "ZKX12P08";

// Reduces the drop-down entries to their values, for tests that do not care about key numbers.
std::vector<std::string> drop_down_values(std::string_view section) {
    std::vector<std::string> values;
    for (const DropDownEntry& e : CTLD48500F(kId, section)) values.push_back(e.value);
    return values;
}

TEST(RecentFiles, FreshStartHasEmptyListsAndNoFile) {
    TempDir dir(true);
    for (std::string_view section : {kDatabaseFiles, kViewerFiles, kOdbcTable}) {
        EXPECT_TRUE(MenuList(std::string(kId), section).captions().empty());
        EXPECT_TRUE(CTLD48500F(kId, section).empty());
        // An absent list reads as one empty string, not as an empty vector.
        EXPECT_EQ(CTLD48500H(kId, section), std::vector<std::string>{""});
    }
    // Reading and loading must not create the file; only a write does.
    EXPECT_FALSE(std::filesystem::exists("ZKX12P08.mru"));
}

TEST(RecentFiles, AddComparesWholeTrimmedValuesAndStopsAtTwentyOneKeys) {
    TempDir dir(true);
    // Stored without its outer blanks, which is why the next call finds it already listed.
    CTLD48500E(kId, " /data/a.x12 ", kViewerFiles);
    CTLD48500E(kId, "/data/a.x12", kViewerFiles);      // already listed
    CTLD48500E(kId, "/data/a.x1", kViewerFiles);       // a prefix is another value
    CTLD48500E(kId, "/data/a.x12.bak", kViewerFiles);  // so is a longer one
    CTLD48500E(kId, "/DATA/A.X12", kViewerFiles);      // and another case
    CTLD48500E(kId, "", kViewerFiles);
    EXPECT_EQ(
        CTLD48500H(kId, kViewerFiles),
        (std::vector<std::string>{"/data/a.x12", "/data/a.x1", "/data/a.x12.bak", "/DATA/A.X12"}));
    EXPECT_EQ(read_file("ZKX12P08.mru"),
              "[Viewer-Files]\r\n1=/data/a.x12\r\n2=/data/a.x1\r\n3=/data/a.x12.bak\r\n"
              "4=/DATA/A.X12\r\n");

    // Four values are listed already, so these seventeen fill keys 5 to 21 exactly.
    for (int i = 5; i <= 21; ++i) CTLD48500E(kId, "f" + std::to_string(i), kViewerFiles);
    CTLD48500E(kId, "f22", kViewerFiles);  // all 21 keys hold other values
    std::vector<std::string> all = CTLD48500H(kId, kViewerFiles);
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all[20], "f21");
    EXPECT_EQ(CTLD48500I(kId, kViewerFiles, 22), "");
}

// The result is the number of the key written, or 0 when nothing was added.
TEST(RecentFiles, AddSaysWhichKeyItWrote) {
    TempDir dir(true);
    write_file("ZKX12P08.mru", "[ODBC-Table]\n1=CLAIMS\n3=LINES\n");
    EXPECT_EQ(CTLD48500E(kId, " PAYERS ", kOdbcTable), 2);  // the first gap
    EXPECT_EQ(CTLD48500E(kId, "LINES", kOdbcTable), 0);     // already listed
    EXPECT_EQ(CTLD48500E(kId, "", kOdbcTable), 0);
    // Key 2 was filled above and key 3 was taken from the start, so the next free key is 4.
    EXPECT_EQ(CTLD48500E(kId, "NOTES", kOdbcTable), 4);
    for (int i = 5; i <= 21; ++i) CTLD48500E(kId, "T" + std::to_string(i), kOdbcTable);
    EXPECT_EQ(CTLD48500E(kId, "T22", kOdbcTable), 0);  // all 21 keys full
}

// Sections come out in the order of the argument, not of the file, and those not named are
// dropped. Within a kept section the keys "01" and 26 and the empty key 3 disappear, while key 25
// stays.
TEST(RecentFiles, KeepingSectionsRewritesTheFileThroughTheScratchFile) {
    TempDir dir(true);
    write_file("ZKX12P08.mru",
               "[ODBC-Table]\n1=CLAIMS\n[Database-Files]\n2=/in/b.x12\n01=zero\n26=/in/z.x12\n"
               "[Viewer-Files]\n1=/v/a.x12\n3=\n25=/v/y.x12\n[Other]\nx=1\n");
    // Old scratch contents must be replaced and not appended to, so "[Stale]" may not show up in
    // either file.
    write_file("ZKX12P08.xru", "[Stale]\n1=left from before\n");
    ASSERT_TRUE(keep_recent_sections(kId, {kViewerFiles, kDatabaseFiles}));
    const std::string expected =
        "[Viewer-Files]\r\n1=/v/a.x12\r\n25=/v/y.x12\r\n[Database-Files]\r\n2=/in/b.x12\r\n";
    EXPECT_EQ(read_file("ZKX12P08.mru"), expected);
    EXPECT_EQ(read_file("ZKX12P08.xru"), expected);  // the scratch file stays behind
}

TEST(RecentFiles, AddFillsTheFirstGapAndListsKeepTheirKeyNumbers) {
    TempDir dir(true);
    write_file("ZKX12P08.mru", "[Database-Files]\n1=a\n3=c\n21=u\n");
    // Index n - 1 stands for key n: "u" from key 21 is the last of 21 elements, with empty strings
    // for the missing keys.
    EXPECT_EQ(CTLD48500H(kId, kDatabaseFiles),
              (std::vector<std::string>{"a", "", "c", "", "", "", "", "", "", "", "",
                                        "",  "", "",  "", "", "", "", "", "", "u"}));
    CTLD48500E(kId, "b", kDatabaseFiles);
    EXPECT_EQ(CTLD48500I(kId, kDatabaseFiles, 2), "b");
    // Filling the gap at key 2 must not renumber the keys after it.
    EXPECT_EQ(CTLD48500I(kId, kDatabaseFiles, 21), "u");
}

TEST(RecentFiles, KeyTwentyOneIsInTheMenuListButNotInTheDropDown) {
    TempDir dir(true);
    std::string text = "[Viewer-Files]\n";
    // Twenty-five keys reach past the drop-down's limit of 20 and just fill the menu list.
    for (int key = 1; key <= 25; ++key)
        text += std::to_string(key) + "=file" + std::to_string(key) + "\n";
    write_file("ZKX12P08.mru", text);

    std::vector<DropDownEntry> entries = CTLD48500F(kId, kViewerFiles);
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(entries.back().key, 20);
    EXPECT_EQ(entries.back().value, "file20");

    MenuList list(std::string(kId), kViewerFiles);
    ASSERT_EQ(list.captions().size(), 25u);
    EXPECT_EQ(list.captions()[20], "&21 file21");
    EXPECT_EQ(MenuList::value_of_caption(list.captions()[20]), "file21");
}

TEST(RecentFiles, MenuListSaveKeepsTheMostRecentFirstAndAtMostTwentyFive) {
    TempDir dir(true);
    MenuList list(std::string(kId), kViewerFiles);
    // Saving the same value twice must leave one entry, as the second save only moves it to the
    // front.
    CTLD48500B(list, "same.x12");
    CTLD48500B(list, "same.x12");
    EXPECT_EQ(list.values(), std::vector<std::string>{"same.x12"});
    EXPECT_EQ(CTLD48500I(kId, kViewerFiles, 1), "same.x12");

    // With "same.x12" this makes 27 different values for 25 places, so the two oldest fall out.
    for (int i = 1; i <= 26; ++i) CTLD48500B(list, "f" + std::to_string(i) + ".x12");
    ASSERT_EQ(list.values().size(), 25u);
    EXPECT_EQ(list.values().front(), "f26.x12");
    EXPECT_EQ(list.values().back(), "f2.x12");  // same.x12 and f1 are gone
    // The file must mirror the order in memory: key 1 holds f26 and key 25 holds f2, so key and
    // file number add up to 27.
    for (int key = 1; key <= 25; ++key)
        EXPECT_EQ(CTLD48500I(kId, kViewerFiles, key), "f" + std::to_string(27 - key) + ".x12");

    // f10 stood at index 16. The sixteen values f26 to f11 move to indexes 1 to 16, and f9 at
    // index 17 stays where it was.
    CTLD48500B(list, "f10.x12");  // moves up; those above it move down one place
    EXPECT_EQ(list.values()[0], "f10.x12");
    EXPECT_EQ(list.values()[1], "f26.x12");
    EXPECT_EQ(list.values()[17], "f9.x12");
    // Key 17 is index 16, where f10 stood before and f11 has moved in.
    EXPECT_EQ(CTLD48500I(kId, kViewerFiles, 17), "f11.x12");
}

TEST(RecentFiles, SaveRewritesOnlyItsOwnKeysAndOverwritesAToolbarEntry) {
    TempDir dir(true);
    write_file("ZKX12P08.mru", "[Viewer-Files]\n1=old\n");
    // The order matters: the list is loaded before the next lines change the file, so it knows
    // only "old".
    MenuList list(std::string(kId), kViewerFiles);          // loaded at start: "old"
    CTLD48500E(kId, "added by the toolbar", kViewerFiles);  // key 2, not in the menu
    // The section is the last one in the file, so the appended line becomes its key 9.
    write_file("ZKX12P08.mru", read_file("ZKX12P08.mru") + "9=nine\r\n");
    // The list is now {"new", "old"}, so the save writes keys 1 and 2 and leaves key 9 untouched.
    CTLD48500B(list, "new");
    EXPECT_EQ(CTLD48500I(kId, kViewerFiles, 1), "new");
    EXPECT_EQ(CTLD48500I(kId, kViewerFiles, 2), "old");  // the toolbar's entry is overwritten
    EXPECT_EQ(CTLD48500I(kId, kViewerFiles, 9), "nine");
}

TEST(RecentFiles, ClearDeletesOnlyItsSection) {
    TempDir dir(true);
    // The section to clear stands between others, so the test shows that neighbours on both sides
    // survive.
    write_file(
        "ZKX12P08.mru",
        "[Database-Files]\n1=d\n[Viewer-Files]\n1=v\n2=w\n[ODBC-Table]\n1=t\n[ODBC-DSN]\n1=s\n");
    MenuList list(std::string(kId), kViewerFiles);
    list.clear();
    // Memory and file must both be empty afterwards; the drop-down check reads the file again.
    EXPECT_TRUE(list.values().empty());
    EXPECT_TRUE(drop_down_values(kViewerFiles).empty());
    EXPECT_EQ(read_file("ZKX12P08.mru"),
              "[Database-Files]\r\n1=d\r\n[ODBC-Table]\r\n1=t\r\n[ODBC-DSN]\r\n1=s\r\n");
}

}  // namespace
}  // namespace zk
