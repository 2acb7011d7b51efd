// The DBF viewer's table browser on tables with an NTX index, a structural CDX
// and none: reading, editing under record locks, deleting with an immediate
// pack, a table held elsewhere, and the printed report's pages.
#include "utilities/dbf_browser.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_support.h"
#include "utilities/dbf_fixture.h"

namespace zk {
namespace {

using test::TempDir;

// The parameter is the index kind. GetParam() goes both to the fixture writer and to the later
// reopening, so the two agree on which index belongs to the table.
class DbfBrowserKinds : public ::testing::TestWithParam<dbf::IndexKind> {};

TEST_P(DbfBrowserKinds, EditsAppendsAndDeletesWithIndexKeptRight) {
    TempDir dir;
    const std::string path = dir / "CLAIMS.dbf";
    // Record n gets the amount n.50 and the memo "MEMO " plus its key. The browser counts rows
    // from 0 and the engine counts records from 1, so row 1 is record 2: key C2, amount 2.50.
    test::write_dbf_fixture(path, GetParam(), {"C1", "C2", "C3"});

    auto browser = DbfBrowser::open(path);
    ASSERT_TRUE(browser.ok()) << browser.status().message();
    EXPECT_EQ(browser->alias(), "CLAIMS");
    ASSERT_EQ(browser->row_count(), 3);
    EXPECT_EQ(browser->cell(1, 0), "C2");
    EXPECT_EQ(browser->cell(1, 1), "2.50");
    EXPECT_EQ(browser->cell(1, 2), "20260102");
    EXPECT_EQ(browser->cell(2, 3), "MEMO C3");
    EXPECT_EQ(browser->cell(3, 0), "");  // past the end

    // An empty string means the edit was written; any other text is the reason it was not.
    // Changing C1 to A9 also moves the record's key in the index, which the seeks at the end
    // check.
    EXPECT_EQ(browser->set_cell(0, 0, "A9"), "");
    EXPECT_EQ(browser->set_cell(0, 3, "a longer memo text\nover two lines"), "");
    // N 8.2 leaves 8 - 1 - 2 = 5 places before the point, and this value has nine digits. The
    // refusal must leave the field as it was, so the next line still reads 1.50.
    EXPECT_NE(browser->set_cell(0, 1, "123456789"), "");  // too wide for N 8.2
    EXPECT_EQ(browser->cell(0, 1), "1.50");
    EXPECT_EQ(browser->append(), "");
    ASSERT_EQ(browser->row_count(), 4);
    // append() leaves a blank record at row 3, and its key is set by a separate edit. The index
    // therefore has to follow the change from a blank key to C4.
    EXPECT_EQ(browser->set_cell(3, 0, "C4"), "");
    // Row 1 is C2. Its removal packs the table at once, so C3 moves up to row 1 and C4 to row 2.
    EXPECT_EQ(browser->remove(1), "");
    EXPECT_EQ(browser->row_count(), 3);
    EXPECT_EQ(browser->cell(1, 0), "C3");
    ASSERT_EQ(browser->close(), "");

    // Reopened: the deleted record is gone from the file, no deleted mark is
    // left, and the index finds the new and edited keys but not the removed one.
    dbf::OpenOptions options{.index = GetParam()};
    auto table = dbf::Table::open(path, options);
    ASSERT_TRUE(table.ok()) << table.status().message();
    ASSERT_EQ(table->record_count(), 3u);
    // Record numbers start at 1, so this covers the three records left: A9, C3 and C4.
    for (std::uint32_t r = 1; r <= 3; ++r) {
        ASSERT_TRUE(table->go_to(r).ok());
        EXPECT_FALSE(table->deleted());
    }
    ASSERT_TRUE(table->go_to(1).ok());
    EXPECT_EQ(*table->get(3), "a longer memo text\nover two lines");
    // A table without an index has nothing to seek in. In the other two kinds C1 must be gone
    // because it was renamed to A9, and C2 because its record was removed.
    if (GetParam() != dbf::IndexKind::None) {
        for (const char* key : {"A9", "C3", "C4"}) EXPECT_TRUE(*table->seek(key)) << key;
        for (const char* key : {"C1", "C2"}) EXPECT_FALSE(*table->seek(key)) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Index, DbfBrowserKinds,
                         ::testing::Values(dbf::IndexKind::None, dbf::IndexKind::Ntx,
                                           dbf::IndexKind::Cdx));

TEST(DbfBrowser, RecordLockedByAnotherProgramIsNotWritten) {
    TempDir dir;
    const std::string path = dir / "LOCKED.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::Ntx, {"K1", "K2"});
    auto browser = DbfBrowser::open(path);
    ASSERT_TRUE(browser.ok()) << browser.status().message();

    {
        // The lock is taken in a child process because fcntl record locks belong to a process: one
        // taken here would not conflict with the browser's own. Record 2 is the byte at
        // 1,000,000,002 and is the browser's row 1.
        test::RecordLockHolder other(path, 2);
        ASSERT_TRUE(other.held());
        EXPECT_EQ(browser->set_cell(1, 0, "CHANGED"), kDatabaseNotAvailable);
        // Row 0 is record 1, whose lock byte is 1,000,000,001. It is free, so one locked record
        // does not stop edits to its neighbours.
        EXPECT_EQ(browser->set_cell(0, 0, "FIRST"), "");
    }
    // The holder's destructor waits for its child to end, so the lock is gone by now. The refused
    // edit left K2 in place, and the same edit goes through on the browser that is already open.
    EXPECT_EQ(browser->cell(1, 0), "K2");
    EXPECT_EQ(browser->cell(0, 0), "FIRST");
    EXPECT_EQ(browser->set_cell(1, 0, "CHANGED"), "");
}

TEST(DbfBrowser, TableOpenElsewhereIsRefusedByTheEngine) {
    TempDir dir;
    const std::string path = dir / "HELD.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::None, {"K1"});
    // Even a shared open is enough to keep the browser out. The handle has to stay alive until the
    // end of the test, since closing it would let the open below succeed.
    auto held = dbf::Table::open(path, {.access = dbf::Access::Shared});
    ASSERT_TRUE(held.ok());
    auto browser = DbfBrowser::open(path);
    ASSERT_FALSE(browser.ok());
    EXPECT_EQ(browser.status().kind(), dbf::StatusKind::Locked);
    EXPECT_NE(browser.status().message().find("HELD.dbf"), std::string::npos);
}

TEST(DbfBrowser, ViewerPathTakesAFileOrAsksInTheFolder) {
    TempDir dir;
    const std::string path = dir / "T.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::None, {"K1"});
    // `chosen` holds the scripted answers of the file chooser, and `asked` says whether the
    // chooser should appear at all.
    struct Case {
        std::string argument;
        std::deque<std::string> chosen;
        std::string expected;
        bool asked;
    };
    // A path to an existing file is returned without asking. A folder, or a file that does not
    // exist, leads to the chooser, and its answer counts when that file exists. The result is
    // empty in the other cases.
    const Case cases[] = {
        {path, {}, path, false},
        {dir.path(), {path}, path, true},
        {dir.path(), {""}, "", true},                // cancelled
        {dir.path(), {dir / "GONE.dbf"}, "", true},  // chosen file no longer there
        {dir / "MISSING.dbf", {path}, path, true},
    };
    for (const Case& c : cases) {
        // A new scripted UI for each case keeps `shown` down to that case's own dialogs. It is
        // declared before the ScopedUi that refers to it, so it is destroyed after it.
        platform::ScriptedUi scripted;
        platform::ScopedUi installed(scripted);
        scripted.chosen_paths = c.chosen;
        EXPECT_EQ(dbf_viewer_path(c.argument), c.expected) << c.argument;
        ASSERT_EQ(scripted.shown.size(), c.asked ? 1u : 0u) << c.argument;
        if (c.asked) {
            EXPECT_EQ(scripted.shown[0].kind, "file");
            EXPECT_EQ(scripted.shown[0].title, "Select a DBF file");
        }
    }
}

TEST(DbfBrowser, ReportPagesCarryTheHeadingsAndEveryRecord) {
    TempDir dir;
    const std::string path = dir / "rep.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::None, test::numbered_keys("K", 25));
    auto browser = DbfBrowser::open(path);
    ASSERT_TRUE(browser.ok());

    // Six of the 16 lines go to the headings, so 25 records split into 10, 10 and 5.
    auto pages = dbf_report_pages(*browser, 16, "12/14/2026", "02:30:00");
    ASSERT_EQ(pages.size(), 3u);  // 10 records a page
    EXPECT_EQ(pages[0][0], "Report: REP");
    EXPECT_EQ(pages[0][1], "Date: 12/14/2026, Time: 02:30:00");
    EXPECT_EQ(pages[0][2], "Page:   1");
    EXPECT_EQ(pages[2][2], "Page:   3");
    // Columns are as wide as their fields with one blank between: 10 + 1 + 8 + 1 + 8 = 28. Amounts
    // are set to the right in their 8 places, and the memo starts at offset 29, after one more
    // blank.
    EXPECT_EQ(pages[1][4].substr(0, 28), "CLAIMID    AMOUNT   SERVICED");
    EXPECT_EQ(pages[0][6].substr(0, 28), "K1             1.50 20260102");
    EXPECT_EQ(pages[0][6].substr(29), "MEMO K1");
    EXPECT_EQ(pages[2].back().substr(0, 2), "K2");  // "K25"
    // The last page ends after its five records and is not filled up with blank lines.
    EXPECT_EQ(pages[2].size(), 6u + 5u);
    // The memo column counts 30 characters here although the field is declared with a width of 10,
    // which makes 59 in total.
    ASSERT_EQ(dbf_report_width(*browser), 10u + 1 + 8 + 1 + 8 + 1 + 30);
    for (const auto& page : pages)
        for (const std::string& line : page) EXPECT_LE(line.size(), dbf_report_width(*browser));

    // A table without records still gives one page, made of the six heading lines alone.
    test::write_dbf_fixture(dir / "empty.dbf", dbf::IndexKind::None, {});
    auto empty = DbfBrowser::open(dir / "empty.dbf");
    ASSERT_TRUE(empty.ok());
    auto one = dbf_report_pages(*empty, 60, "d", "t");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 6u);
}

}  // namespace
}  // namespace zk
