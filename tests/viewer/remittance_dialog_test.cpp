/*
 * Presses the buttons of the remittance list and detail windows as a user would, and compares what
 * they show, print or save with what the line-building functions return for the same fixture. A
 * test gives on_next_dialog its reaction before the click or call that opens a window, and the
 * checks after that click rely on the reaction having run. Messages, chosen paths and progress go
 * through the scripted ui_, which scope_ puts in place for the test, while printed text is read
 * back from the application clipboard.
 */
#include "viewer/remittance_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/files.h"

#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

using zk::test::button_of;
using zk::test::on_next_dialog;

std::string line_of(QListView* list, int row) {
    return list->model()->index(row, 0).data().toString().toStdString();
}

std::vector<std::string> lines_of(QListView* list) {
    std::vector<std::string> lines;
    for (int row = 0; row < list->model()->rowCount(); ++row) lines.push_back(line_of(list, row));
    return lines;
}

// The lines a print sends to the clipboard ("Send to:" answered "Clipboard").
std::vector<std::string> clipboard_lines() {
    std::vector<std::string> lines;
    for (const QString& line : QApplication::clipboard()->text().split(QStringLiteral("\r\n")))
        lines.push_back(line.toStdString());
    // Text ending in a line break splits into one empty piece too many: "A\r\nB\r\n" gives "A",
    // "B" and "". One piece is dropped, so blank lines before it are kept, and an empty clipboard
    // gives no lines at all.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Call this before the button that prints: it prepares the answer to the next window and does not
// wait for one.
void answer_clipboard() {
    on_next_dialog([](QDialog* send_to) {
        EXPECT_EQ(send_to->windowTitle(), "Send to:");
        button_of(send_to, "Clipboard")->click();
    });
}

class RemittanceDialogTest : public ::testing::Test {
  protected:
    // The constructor body runs after the member initializers, so context_ already exists here.
    // The version ends up in the window title, "View X12 835 Version 5010".
    RemittanceDialogTest() { context_.version = "5010"; }
    // The order of the members matters: context_ is built from table_ and settings_, and scope_
    // refers to ui_, so scope_ must also be destroyed before ui_.
    SegmentTable table_ = test::fixture_table("remit835.x12");
    ViewerSettings settings_;
    ViewContext context_ = test::context_of(table_, settings_, "remit835.x12");
    platform::ScriptedUi ui_;
    platform::ScopedUi scope_{ui_};
};

TEST_F(RemittanceDialogTest, ListShowsTheItemsAndTotalsAndSelectOpensTheDetail) {
    RemittanceListDialog dialog(context_);
    EXPECT_EQ(dialog.windowTitle(), "View X12 835 Version 5010");
    ASSERT_EQ(dialog.list()->model()->rowCount(), 3);
    EXPECT_EQ(line_of(dialog.list(), 1).substr(0, 10), "ANNA SMITH");
    EXPECT_EQ(dialog.findChild<QLabel*>("totals")->text(),
              "3 claims  Billed = $1700.25   Paid = $1250.50");
    EXPECT_EQ(dialog.findChild<QLabel*>("responsibility")->text(),
              "Patient Responsibility = $390.25");
    // Rows count from 0 and items from 1, so row 2 is item 3 in the call to CTL39407E below.
    dialog.list()->setCurrentIndex(dialog.list()->model()->index(2, 0));
    // The lines are copied out while the detail window is open, because the comparison happens
    // after it has been accepted.
    std::vector<std::string> shown;
    on_next_dialog([&shown](QDialog* detail) {
        EXPECT_EQ(detail->windowTitle(), " Remittance Data ");
        shown = lines_of(detail->findChild<QListView*>("Remittance Data Detail"));
        detail->accept();
    });
    button_of(&dialog, "Select")->click();
    Remittance remittance(table_);
    std::vector<std::string> expected = CTL39407E(remittance, 3, 1);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown[1], "     LEE K. BROWN");
}

TEST_F(RemittanceDialogTest, SearchFindsTheNextLineOrSaysNotFound) {
    RemittanceListDialog dialog(context_);
    on_next_dialog([](QDialog* search) {
        EXPECT_EQ(search->windowTitle(), "Search");
        // Lower-case text with a blank at both ends must still find "LEE  K. BROWN" in row 2.
        search->findChild<QLineEdit*>("text")->setText(" brown ");
        button_of(search, "Find")->click();
    });
    dialog.search();
    EXPECT_EQ(dialog.list()->currentIndex().row(), 2);
    on_next_dialog([](QDialog* search) {
        search->findChild<QLineEdit*>("text")->setText("NOWHERE");
        button_of(search, "Find")->click();
    });
    dialog.search();
    // A search without a match leaves the selection where the previous one put it, and the message
    // repeats the text searched for.
    EXPECT_EQ(dialog.list()->currentIndex().row(), 2);
    EXPECT_EQ(ui_.messages(), (std::vector<std::string>{"NOWHERE Not Found"}));
}

TEST_F(RemittanceDialogTest, ChangeViewTwiceReturnsToViewOne) {
    Remittance remittance(table_);
    RemittanceDetailDialog detail(remittance, 1);
    // The view change refills this same list, so the pointer stays good through both clicks.
    auto* list = detail.findChild<QListView*>("Remittance Data Detail");
    std::vector<std::string> first = lines_of(list);
    EXPECT_EQ(first, CTL39407E(remittance, 1, 1));
    button_of(&detail, "Change View")->click();
    EXPECT_EQ(detail.view(), 2);
    EXPECT_EQ(lines_of(list), CTL39407E(remittance, 1, 2));
    button_of(&detail, "Change View")->click();
    EXPECT_EQ(detail.view(), 1);
    EXPECT_EQ(lines_of(list), first);
}

TEST_F(RemittanceDialogTest, DetailPrintsEobAndRefusesA276) {
    Remittance remittance(table_);
    {
        RemittanceDetailDialog detail(remittance, 1);
        detail.show();
        button_of(&detail, "Create 276")->click();
        EXPECT_EQ(ui_.messages(), (std::vector<std::string>{"276 cannot be created from an 835."}));
        EXPECT_TRUE(detail.isVisible());
        answer_clipboard();
        button_of(&detail, "Print")->click();
        EXPECT_EQ(clipboard_lines(), closed_lines(CTL39407E(remittance, 1, 1)));
        EXPECT_FALSE(detail.isVisible());  // printing closes the window
    }
    RemittanceDetailDialog detail(remittance, 2);
    detail.show();
    answer_clipboard();
    button_of(&detail, "EOB")->click();
    EXPECT_EQ(clipboard_lines(), closed_lines(CTL39407Y(remittance, 2)));
    EXPECT_FALSE(detail.isVisible());
}

TEST_F(RemittanceDialogTest, Create835WritesTheItemToTheFileChosen) {
    Remittance remittance(table_);
    RemittanceDetailDialog detail(remittance, 2);
    std::string path = (std::filesystem::temp_directory_path() / "zk_item_2.x12").string();
    ui_.chosen_paths = {path};
    button_of(&detail, "Create 835")->click();
    FileError error;
    EXPECT_EQ(read_whole_file(path, error), item_as_835(remittance, 2));
    // Removed so that the last check means something: a file found there could only come from the
    // second click.
    std::filesystem::remove(path);
    ui_.chosen_paths = {""};  // the chooser closed: nothing written
    button_of(&detail, "Create 835")->click();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RemittanceDialogTest, PrintAllAndEobAllRunUnderTheProgressWindowAndCanBeCancelled) {
    RemittanceListDialog dialog(context_);
    // Text left by an earlier print would hide whether the cancelled run below copied anything.
    QApplication::clipboard()->clear();
    ui_.cancel_at_percent = 0;
    dialog.print_all(true);  // cancelled: no "Send to:" opens
    EXPECT_FALSE(ui_.progress_open_now);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // With -1 the scripted window no longer cancels, so the run goes on to "Send to:" and the
    // progress ends at 100.
    ui_.cancel_at_percent = -1;
    answer_clipboard();
    button_of(&dialog, "EOB All")->click();
    std::vector<std::string> eob = clipboard_lines();
    EXPECT_EQ(std::count(eob.begin(), eob.end(), "Explanation of Benefits"), 3);
    EXPECT_EQ(ui_.progress_values.back(), 100);

    answer_clipboard();
    button_of(&dialog, "Print All")->click();
    std::vector<std::string> sheet = clipboard_lines();
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet[0], "Remittance # :1");
    EXPECT_NE(std::find(sheet.begin(), sheet.end(), "Remittance # :3"), sheet.end());
}

TEST_F(RemittanceDialogTest, ListingAndExportOpenTheFieldListing) {
    RemittanceListDialog dialog(context_);
    for (const char* button : {"Listing", "Export"}) {
        QString title;
        on_next_dialog([&title](QDialog* window) {
            title = window->windowTitle();
            window->accept();
        });
        button_of(&dialog, button)->click();
        EXPECT_EQ(title, "X12 Field Listing") << button;
    }
}

TEST_F(RemittanceDialogTest, An835OpensTheRemittanceList) {
    QtViewerScreens screens(nullptr);
    QString title;
    on_next_dialog([&title](QDialog* window) {
        title = window->windowTitle();
        window->accept();
    });
    screens.show_view(context_);
    EXPECT_EQ(title, "View X12 835 Version 5010");
}

TEST_F(RemittanceDialogTest, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    RemittanceListDialog dialog(context_);
    dialog.show();
    zk::test::save_screenshot(&dialog, folder, "viewer_remittance_list.png");
    on_next_dialog([&](QDialog* window) {
        auto* detail = qobject_cast<RemittanceDetailDialog*>(window);
        ASSERT_NE(detail, nullptr);
        zk::test::save_screenshot(detail, folder, "viewer_remittance_detail_view1.png");
        detail->change_view();
        zk::test::save_screenshot(detail, folder, "viewer_remittance_detail_view2.png");
        detail->accept();
    });
    dialog.select();
}

}  // namespace
}  // namespace zk::viewer
