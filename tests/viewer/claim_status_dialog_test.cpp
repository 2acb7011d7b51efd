/*
 * Works the 277 list dialog through its own widgets, found by object name or caption, on a fixture
 * with three status units. A window that opens in answer to a click is met by a callback set
 * beforehand, which reads what the test needs and accepts the window. The second test saves
 * pictures of the list and the detail.
 */
#include "viewer/claim_status_dialog.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/gui_test_support.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

using zk::test::button_of;
using zk::test::on_next_dialog;

TEST(ClaimStatusDialog, ListSelectOpensTheDetailOfTheCurrentLine) {
    SegmentTable table = test::fixture_table("status277.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "status277.x12");
    ClaimStatusListDialog dialog(context);
    EXPECT_EQ(dialog.windowTitle(), "View X12 277");
    EXPECT_EQ(dialog.list()->model()->rowCount(), 3);
    EXPECT_EQ(dialog.findChild<QLabel*>("status")->text(), "997 Not Loaded");
    QString listing;
    // The callback must be in place before the click, because listing is compared right after
    // click() returns.
    on_next_dialog([&listing](QDialog* window) {
        listing = window->windowTitle();
        window->accept();
    });
    button_of(&dialog, "Export")->click();
    EXPECT_EQ(listing, "X12 Field Listing");
    // Select opens the current line, so row 2, the third unit, is made current first. Its patient
    // name is the ninth detail line, hence index 8 below.
    dialog.list()->setCurrentIndex(dialog.list()->model()->index(2, 0));
    QString first_line;
    on_next_dialog([&first_line](QDialog* detail) {
        EXPECT_EQ(detail->windowTitle(), " Response Data ");
        auto* list = detail->findChild<QListView*>("Claim Data");
        first_line = list->model()->index(8, 0).data().toString();
        detail->accept();
    });
    button_of(&dialog, "Select")->click();
    EXPECT_EQ(first_line, "      TOMMY J. GREEN");
}

TEST(ClaimStatusDialog, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    // Without a folder there is nowhere to save, so the test counts as skipped, not failed.
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    SegmentTable table = test::fixture_table("status277.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "status277.x12");
    ClaimStatusListDialog dialog(context);
    dialog.show();
    zk::test::save_screenshot(&dialog, folder, "viewer_claim_status_list.png");
    on_next_dialog([&](QDialog* detail) {
        zk::test::save_screenshot(detail, folder, "viewer_claim_status_detail.png");
        detail->accept();
    });
    dialog.select();
}

}  // namespace
}  // namespace zk::viewer
