/*
 * Opens the viewer's dialogs on fixture files and checks what they show: the window title, the
 * labels, the list and the buttons. Each test loads a segment table, wraps it with settings in a
 * context and hands that to a dialog or to the viewer's screens. Where a dialog opens another one,
 * a handler is registered first and then the opening action is triggered. The last test saves
 * pictures and is skipped without a folder for them.
 */
#include "viewer/acknowledgement_dialog.h"

#include <QLabel>
#include <QListView>

#include <gtest/gtest.h>

#include "support/gui_test_support.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

using zk::test::button_of;
using zk::test::on_next_dialog;

// Reads the lines through the list's model, so rows that are scrolled out of view are included.
std::vector<std::string> list_lines(QListView* list) {
    std::vector<std::string> lines;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        lines.push_back(list->model()->index(r, 0).data().toString().toStdString());
    return lines;
}

TEST(AcknowledgementDialog, ShowsTheHeaderLinesAndTheErrorList) {
    SegmentTable table = test::fixture_table("ack997.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "ack997.x12");
    AcknowledgementDialog dialog(context);
    EXPECT_EQ(dialog.windowTitle(), "997/999 Acknowledgement");
    EXPECT_EQ(dialog.findChild<QLabel*>("count")->text(), "Acknowledgement Error Count :  1");
    std::vector<std::string> lines = list_lines(dialog.list());
    // Three response lines, each followed by a blank one, take rows 0 to 5. The one error entry
    // starts at row 6 and fills five lines, and a blank line at row 11 ends the list.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[6], "1) In Segment 22, Loop 2300, the CLM");
    // "View Data" opens the generic view of the set.
    on_next_dialog([](QDialog* view) {
        EXPECT_EQ(view->windowTitle(), "View X12 ");
        view->accept();
    });
    button_of(&dialog, "View Data")->click();
}

TEST(AcknowledgementDialog, TheViewerOpensEachSetsView) {
    struct Case {
        const char* file;
        const char* title;
    };
    // The title shows which view was chosen for the set in the file. Titles are compared whole, so
    // the blank at the end of "View X12 " counts.
    for (const Case& c :
         {Case{"ack999.x12", "997/999 Acknowledgement"}, Case{"message864.x12", "View X12 "},
          Case{"status277.x12", "View X12 277"}, Case{"response271.x12", "View X12 271"}}) {
        SegmentTable table = test::fixture_table(c.file);
        ViewerSettings settings;
        QtViewerScreens screens(nullptr);
        QString title;
        on_next_dialog([&title](QDialog* view) {
            // The title is copied while the dialog is open, and accept() then closes it so that
            // show_view can return.
            title = view->windowTitle();
            view->accept();
        });
        screens.show_view(test::context_of(table, settings, c.file));
        EXPECT_EQ(title.toStdString(), c.title) << c.file;
    }
}

TEST(AcknowledgementDialog, MessageViewShowsTheTitle) {
    SegmentTable table = test::fixture_table("message864.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "message864.x12");
    MessageDialog dialog(context);
    // The six blanks in front are part of the title text that message_title builds.
    EXPECT_EQ(dialog.findChild<QLabel*>("title")->text(), "      CLAIM REJECTION REPORT");
    EXPECT_NE(button_of(&dialog, "Print"), nullptr);
}

TEST(AcknowledgementDialog, Screenshot) {
    // An empty name means that no pictures are wanted, and the test is skipped instead of failing.
    const std::string folder = zk::test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    SegmentTable table = test::fixture_table("ack997.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "ack997.x12");
    AcknowledgementDialog dialog(context);
    dialog.show();
    zk::test::save_screenshot(&dialog, folder, "viewer_acknowledgement.png");
    SegmentTable message = test::fixture_table("message864.x12");
    ViewContext message_context = test::context_of(message, settings, "message864.x12");
    MessageDialog message_dialog(message_context);
    message_dialog.show();
    zk::test::save_screenshot(&message_dialog, folder, "viewer_message.png");
}

}  // namespace
}  // namespace zk::viewer
