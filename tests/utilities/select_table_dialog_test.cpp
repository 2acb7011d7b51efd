// "Select Table" offscreen over a SQLite database.
#include "utilities/select_table_dialog.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "utilities/odbc_sources.h"

namespace zk {
namespace {

using test::button_of;
using test::on_next_dialog;
using test::TempDir;

// Reads the first column of the top-level rows, in the order the dialog shows them.
std::vector<std::string> lines_of(QDialog* dialog) {
    // "ODBC File" is the object name of the tree and also the text of its column header; the
    // lookup needs the first.
    auto* list = dialog->findChild<QTreeWidget*>("ODBC File");
    std::vector<std::string> lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        lines.push_back(list->topLevelItem(i)->text(0).toStdString());
    return lines;
}

TEST(SelectTableDialog, SelectReturnsTheHighlightedTableAndCancelNothing) {
    TempDir dir;
    odbc::Environment environment;
    auto db = environment.connect(
        odbc::connection_string({{"Driver", "SQLite3"}, {"Database", dir / "t.sqlite"}}));
    ASSERT_TRUE(db) << db.status().message;
    // Two tables, so that highlighting row 1 can be told apart from a default to the first row.
    for (const char* table : {"claims", "lines"})
        ASSERT_TRUE(db->execute(std::string("CREATE TABLE ") + table + " (id char(5))"));

    struct Row {
        int count;          // as the opening check gave it
        const char* press;  // "Select" or "Cancel"
        int highlight;      // row to highlight, -1 none
        std::vector<std::string> lines;
        std::string chosen;
    };
    // Select without a highlighted row returns an empty name, just as Cancel does. A count of 0
    // shows "Table Error" although the database has two tables, and selecting that line must not
    // return it as a table name.
    const Row rows[] = {
        {2, "Select", 1, {"claims", "lines"}, "lines"},
        {2, "Cancel", 0, {"claims", "lines"}, ""},
        {2, "Select", -1, {"claims", "lines"}, ""},
        {0, "Select", 0, {"Table Error"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.press) + " " + std::to_string(row.highlight));
        std::vector<std::string> shown;
        // Set up before the call below, because the dialog is driven while that call is still
        // running. The lines are copied out here and compared afterwards.
        on_next_dialog([&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Select Table");
            auto* list = dialog->findChild<QTreeWidget*>("ODBC File");
            EXPECT_EQ(list->headerItem()->text(0), "ODBC File");
            shown = lines_of(dialog);
            // A null item clears the highlight, so a row the dialog may have preselected does not
            // count.
            list->setCurrentItem(row.highlight < 0 ? nullptr : list->topLevelItem(row.highlight));
            button_of(dialog, row.press)->click();
        });
        EXPECT_EQ(CTLD33501A(row.count, *db), row.chosen);
        EXPECT_EQ(shown, row.lines);
    }
}

}  // namespace
}  // namespace zk
