/*
 * Drives the eligibility list dialog over a 271 response and a 270 request from the fixture files.
 * A handler for the child window is registered with on_next_dialog before the click or select()
 * call that opens it, and accepts the window when done. Values the handlers pick up are checked
 * after the click, so the handler must have run by the time click() returns.
 */
#include "viewer/eligibility_dialog.h"

#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/gui_test_support.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

using zk::test::button_of;
using zk::test::on_next_dialog;

TEST(EligibilityDialog, ResponseListAndDetail) {
    SegmentTable table = test::fixture_table("response271.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "response271.x12");
    EligibilityListDialog dialog(context);
    EXPECT_EQ(dialog.windowTitle(), "View X12 271");
    EXPECT_NE(dialog.findChild<QListView*>("Eligibility Response"), nullptr);
    QString listing;
    on_next_dialog([&listing](QDialog* window) {
        listing = window->windowTitle();
        window->accept();
    });
    button_of(&dialog, "Export")->click();
    EXPECT_EQ(listing, "X12 Field Listing");
    QString member;
    on_next_dialog([&member](QDialog* detail) {
        EXPECT_EQ(detail->windowTitle(), " Eligibility Data ");
        auto* list = detail->findChild<QListView*>("Eligibility Data Detail");
        // Row 8 is the ninth line of the detail: heading, blank, "Subscriber:", name, three
        // address lines, blank, then the member number.
        member = list->model()->index(8, 0).data().toString();
        detail->accept();
    });
    button_of(&dialog, "Select")->click();
    EXPECT_EQ(member, "          Member Number : W123456789");
}

TEST(EligibilityDialog, RequestWithoutSubscribersSelectsNothing) {
    SegmentTable table = test::fixture_table("request270.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "request270.x12");
    EligibilityListDialog dialog(context);
    auto* list = dialog.findChild<QListView*>("Eligibility Request");
    ASSERT_NE(list, nullptr);
    // The message stands in the list as an ordinary line, so it can be selected like a subscriber.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "No Requests Detected");
    dialog.select();  // no unit behind the line: nothing opens
}

TEST(EligibilityDialog, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    // Without a folder there is nowhere to save pictures, so the test is skipped and does not
    // fail.
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    SegmentTable table = test::fixture_table("response271.x12");
    ViewerSettings settings;
    ViewContext context = test::context_of(table, settings, "response271.x12");
    EligibilityListDialog dialog(context);
    dialog.show();
    zk::test::save_screenshot(&dialog, folder, "viewer_eligibility_list.png");
    // Has to come before select(), which opens the detail window this handler saves and closes.
    on_next_dialog([&](QDialog* detail) {
        zk::test::save_screenshot(detail, folder, "viewer_eligibility_detail.png");
        detail->accept();
    });
    dialog.select();
}

}  // namespace
}  // namespace zk::viewer
