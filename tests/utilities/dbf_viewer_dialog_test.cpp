// The DBF viewer's window offscreen: the grid over a table, the six buttons,
// in-place and memo editing, "&Modify" stepping through a record and stopping
// at a lock, deleting with confirmation, and the printed report as a PDF.
#include "utilities/dbf_viewer_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QTest>

#include <cstdio>

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/table_rows.h"
#include "support/test_support.h"
#include "utilities/dbf_fixture.h"

namespace zk {
namespace {

using test::button_of;
using test::on_next_dialog;
using test::TempDir;

// The first column of the table's rows as the engine reads them.
std::vector<std::string> keys_in(const std::string& path) {
    std::vector<std::string> keys;
    for (const auto& row : test::dbf_rows(path)) keys.push_back(row.at(0));
    return keys;
}

// Lets the queued commit of an editor and the opening of the next one run.
void settle() {
    // One pass handles what is queued at that moment, and the commit of one editor can queue the
    // opening of the next. Several passes let such a chain run to its end without waiting on a
    // clock.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The editor open on the current cell, or null.
QLineEdit* open_editor(QTableView* grid) {
    // The cast gives null both when the cell has no widget and when the widget is not a line edit,
    // so callers can use null as "no editor is open".
    return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
}

// Types `text` into the cell editor that is open and ends it with Return.
void type_into_editor(QTableView* grid, const QString& text) {
    // The editor is looked up anew on each call, because Return closes it and stepping may open
    // another on the next cell. A failed ASSERT leaves this helper alone; the calling test goes
    // on.
    QLineEdit* editor = open_editor(grid);
    ASSERT_NE(editor, nullptr);
    // With the old value selected, the first key typed replaces it. Without this the new text
    // would be added to what is already there.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

TEST(DbfViewerDialog, ShowsTheTableAndWritesNewAndEditedRecords) {
    TempDir dir;
    const std::string path = dir / "CLAIMS.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::Ntx, {"C1", "C2"});
    platform::ScriptedUi scripted;
    platform::ScopedUi installed(scripted);

    {
        // At the end of this block the window is destroyed first and then the browser, before the
        // table is opened again for the checks below.
        auto browser = DbfBrowser::open(path);
        ASSERT_TRUE(browser.ok());
        DbfViewerDialog window(*browser);
        QDialog* dialog = &window;
        dialog->show();
        EXPECT_EQ(dialog->windowTitle().toStdString(), path);
        EXPECT_EQ(dialog->findChild<QLabel*>()->text().toStdString(), path);
        auto* grid = dialog->findChild<QTableView*>("grid");
        QAbstractItemModel* model = grid->model();
        ASSERT_EQ(model->rowCount(), 2);
        ASSERT_EQ(model->columnCount(), 4);
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "AMOUNT");
        EXPECT_EQ(model->index(1, 1).data().toString(), "2.50");

        button_of(dialog, "Search")->click();  // no effect

        // "New" appends a blank record and makes it the current row. "Modify" then starts from
        // that row, so no cell has to be selected in between.
        button_of(dialog, "New")->click();
        ASSERT_EQ(model->rowCount(), 3);
        EXPECT_EQ(grid->currentIndex().row(), 2);

        // "&Modify": every field in turn; Escape ends it.
        button_of(dialog, "Modify")->click();
        // Return commits a field and stepping opens the editor on the next column. Two calls in a
        // row therefore fill CLAIMID and AMOUNT, and the editor ends up on SERVICED, column 2.
        type_into_editor(grid, "C3");
        type_into_editor(grid, "7.25");
        EXPECT_EQ(grid->currentIndex().column(), 2);
        QLineEdit* date = open_editor(grid);
        ASSERT_NE(date, nullptr);
        // Escape gives up the date field and ends the stepping. The two fields committed before it
        // stay written, as the checks on the reopened file show.
        QTest::keyClick(date, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(window.modifying());
        EXPECT_EQ(open_editor(grid), nullptr);

        // A double-click on a memo cell opens the text editor.
        on_next_dialog([](QDialog* editor) {
            // This handler is registered before the double-click because the text editor is modal:
            // the emit below returns once the editor has been closed.
            auto* text = editor->findChild<QPlainTextEdit*>();
            // An EXPECT with an `if` is used instead of an ASSERT, which would return from the
            // handler before accept() and leave the modal dialog open.
            EXPECT_NE(text, nullptr);
            if (text) {
                EXPECT_EQ(text->toPlainText(), "MEMO C1");
                text->setPlainText("first line\nsecond line");
            }
            editor->accept();
        });
        QModelIndex memo = model->index(0, 3);
        emit grid->doubleClicked(memo);
        // The same index now reads the new text, so the grid shows the memo without being loaded
        // again.
        EXPECT_EQ(memo.data().toString(), "first line\nsecond line");

        button_of(dialog, "Exit")->click();
        EXPECT_FALSE(dialog->isVisible());
        // Leaving the window does not end the browser, which belongs to the test; closing it here
        // shows that everything was written without an error.
        ASSERT_EQ(browser->close(), "");
    }
    // The whole session, including the button without effect, brought up no message or question.
    EXPECT_TRUE(scripted.shown.empty());

    EXPECT_EQ(keys_in(path), (std::vector<std::string>{"C1", "C2", "C3"}));
    auto table = dbf::Table::open(path, {.index = dbf::IndexKind::Ntx});
    ASSERT_TRUE(table.ok());
    // A successful seek also moves to the record found, so the two reads that follow come from
    // C3's record.
    ASSERT_TRUE(*table->seek("C3"));  // the index follows the new record
    // The engine returns the field at its full width of 8, with the number set to the right: four
    // blanks and "7.25". The date was never typed, so it is blank after trimming.
    EXPECT_EQ(*table->get(1), "    7.25");
    EXPECT_EQ(std::string(trim(*table->get(2))), "");
    ASSERT_TRUE(table->go_to(1).ok());
    EXPECT_EQ(*table->get(3), "first line\nsecond line");
}

TEST(DbfViewerDialog, ModifyStopsWithAnAlertWhenTheRecordIsLocked) {
    TempDir dir;
    const std::string path = dir / "LOCKED.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::None, {"K1", "K2"});
    auto browser = DbfBrowser::open(path);
    ASSERT_TRUE(browser.ok());
    platform::ScriptedUi scripted;
    platform::ScopedUi installed(scripted);
    DbfViewerDialog dialog(*browser);
    dialog.show();
    QTableView* grid = dialog.grid();
    // Row 1 is record 2, the one locked below. "Modify" works on the current record, so the choice
    // of row decides whether it meets the lock.
    grid->setCurrentIndex(grid->model()->index(1, 0));

    test::RecordLockHolder other(path, 2);
    ASSERT_TRUE(other.held());
    button_of(&dialog, "Modify")->click();
    // The editor opens in spite of the lock; the refusal comes when Return commits the value.
    type_into_editor(grid, "CHANGED");
    // Exactly one alert shows that stepping ended at the first refused field and did not try the
    // remaining ones. The cell goes back to K2.
    EXPECT_EQ(scripted.messages(), std::vector<std::string>{"DataBase non available"});
    EXPECT_FALSE(dialog.modifying());
    EXPECT_EQ(open_editor(grid), nullptr);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "K2");
}

TEST(DbfViewerDialog, DeleteAsksAndRemovesTheRecordFromTheFile) {
    TempDir dir;
    const std::string path = dir / "DEL.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::Cdx, {"K1", "K2", "K3"});
    platform::ScriptedUi scripted;
    platform::ScopedUi installed(scripted);
    // Answers are used up in order: the first "Delete" is declined and the second confirmed.
    scripted.answers = {false, true};
    on_next_dialog([&](QDialog* dialog) {
        auto* grid = dialog->findChild<QTableView*>("grid");
        // The current row names the record to delete. Declining leaves it where it is, so the
        // second click acts on K2 again without a new selection.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        button_of(dialog, "Delete")->click();  // answered no
        EXPECT_EQ(grid->model()->rowCount(), 3);
        button_of(dialog, "Delete")->click();
        EXPECT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "K3");
        // CTLD46900 runs the window modally, so it returns to the checks below once the window is
        // closed here.
        dialog->reject();
    });
    CTLD46900(path);
    // Two entries mean that each click asked once and that nothing else was shown, such as an
    // error from the pack.
    ASSERT_EQ(scripted.shown.size(), 2u);
    EXPECT_EQ(scripted.shown[1].kind, "question");
    EXPECT_EQ(scripted.shown[1].text, "Delete this record ?");
    EXPECT_EQ(scripted.shown[1].title, "Please, confirm");
    EXPECT_EQ(keys_in(path), (std::vector<std::string>{"K1", "K3"}));
}

TEST(DbfViewerDialog, ATableHeldElsewhereOrNoChoiceOpensNothing) {
    TempDir dir;
    const std::string path = dir / "HELD.dbf";
    test::write_dbf_fixture(path, dbf::IndexKind::None, {"K1"});
    platform::ScriptedUi scripted;
    platform::ScopedUi installed(scripted);
    {
        // The handle is confined to this block so that the table is free again before the chooser
        // case.
        auto held = dbf::Table::open(path);
        ASSERT_TRUE(held.ok());
        // No dialog handler is registered, so this call has to return by itself after reporting
        // the failed open.
        CTLD46900(path);  // no dialog: the engine's message instead
        ASSERT_EQ(scripted.messages().size(), 1u);
        EXPECT_NE(scripted.messages()[0].find("HELD.dbf"), std::string::npos);
    }
    // An empty path is the scripted form of a cancelled chooser. `shown` still holds the earlier
    // message, which is why the last entry is the one examined.
    scripted.chosen_paths = {""};
    CTLD46900(dir.path());  // the chooser is cancelled
    EXPECT_EQ(scripted.shown.back().kind, "file");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Has pdftotext write the page text to its standard output and collects it; "-layout" keeps the
// report's columns side by side. If the pipe cannot be opened or the tool prints nothing, the
// result is empty and the searches in the test fail.
std::string pdf_text(const std::string& pdf) {
    std::string text;
    FILE* pipe = ::popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    // fread does not end the buffer with a null, so exactly the n bytes read are appended. A count
    // of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

TEST(DbfViewerDialog, ReportPrintsEveryRecordUnderItsHeadingsOnEachPage) {
    TempDir dir;
    const std::string path = dir / "report.dbf";
    // With 120 records the report needs more than one Letter page, which makes the search for
    // "Page:   2" meaningful.
    test::write_dbf_fixture(path, dbf::IndexKind::None, test::numbered_keys("KEY", 120));
    auto browser = DbfBrowser::open(path);
    ASSERT_TRUE(browser.ok());
    const std::string pdf = dir / "report.pdf";
    {
        // The writer is destroyed at the end of this block, so the PDF is complete before its text
        // is extracted.
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        print_dbf_report(*browser, writer);
    }
    std::string text = pdf_text(pdf);
    EXPECT_NE(text.find("Report: REPORT"), std::string::npos) << text;
    EXPECT_NE(text.find(", Time: "), std::string::npos);
    EXPECT_NE(text.find("Page:   1"), std::string::npos);
    EXPECT_NE(text.find("Page:   2"), std::string::npos);
    EXPECT_NE(text.find("CLAIMID"), std::string::npos);
    // The blank after KEY1 keeps it from matching KEY10 or KEY100. KEY120 and 120.50 belong to the
    // last record, so nothing was cut off at the end.
    for (const char* value : {"KEY1 ", "KEY120", "MEMO KEY77", "120.50"})
        EXPECT_NE(text.find(value), std::string::npos) << value;

    // "&Print" shows the report in a print preview.
    DbfViewerDialog dialog(*browser);
    dialog.show();
    // Stays false if no dialog opens or if it is of another class, so it checks both that the
    // preview came up and what it is.
    bool previewed = false;
    on_next_dialog([&](QDialog* preview) {
        previewed = qobject_cast<QPrintPreviewDialog*>(preview) != nullptr;
        preview->reject();
    });
    button_of(&dialog, "Print")->click();
    EXPECT_TRUE(previewed);
}

}  // namespace
}  // namespace zk
