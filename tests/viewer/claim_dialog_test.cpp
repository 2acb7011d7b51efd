/*
 * Drives the claim list and the claim screen over fixture files and checks rows, titles, buttons,
 * status line and the files they write. A scripted UI stands in for messages and file choosers: a
 * test puts the path to be chosen into it before a click and reads the messages afterwards.
 * Windows that open from a dialog are handled by a callback registered before the action. The list
 * opens the screen for its current row, and the screen shows one unit of a claim catalogue in
 * three views that follow each other in a circle.
 */
#include "viewer/claim_dialog.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

#include "common/files.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "viewer/claim_transactions.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

using zk::test::button_of;
using zk::test::on_next_dialog;

QString row_text(QListView* list, int row) {
    return list->model()->index(row, 0).data().toString();
}

// The version is set by hand here and appears in the list's title as "Version 5010".
ViewContext claims_context(const SegmentTable& table, const ViewerSettings& settings) {
    ViewContext context = test::context_of(table, settings, "claim837p.x12");
    context.version = "5010";
    return context;
}

TEST(ClaimDialog, ListShowsTheClaimsAndSearchesThem) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    SegmentTable table = test::fixture_table("claim837p.x12");
    ViewerSettings settings;
    ViewContext context = claims_context(table, settings);
    ClaimListDialog dialog(context);
    EXPECT_EQ(dialog.windowTitle(), "View X12 837 Version 5010 PROFESSIONAL");
    // Three rows stand for the four claims of the status line, so a row number must not be taken
    // for a claim number.
    ASSERT_EQ(dialog.list()->model()->rowCount(), 3);
    EXPECT_TRUE(row_text(dialog.list(), 2).startsWith("P BROWN ROSE"));
    EXPECT_EQ(dialog.status()->text(), "4 claims with a total of $475.75");
    for (const char* caption : {"Exit", "Select", "Print", "Load 997/999", "View Data", "Search",
                                "Export", "CMS-1500", "Format"})
        EXPECT_NE(dialog.findChild<QPushButton*>(caption), nullptr) << caption;

    // The callback has to be registered before search() is called, since it fills in and confirms
    // the window while that call runs.
    auto search_for = [&dialog](const char* text) {
        on_next_dialog([text](QDialog* search) {
            EXPECT_EQ(search->windowTitle(), "Search");
            search->findChild<QLineEdit*>("text")->setText(text);
            button_of(search, "Find")->click();
        });
        dialog.search();
    };
    // Lower case finds "BROWN", so the search ignores case.
    search_for("brown");
    EXPECT_EQ(dialog.list()->currentIndex().row(), 2);
    // A search without a hit shows a message and leaves the current row where it was, at 2.
    search_for("okafor");
    EXPECT_EQ(dialog.list()->currentIndex().row(), 2);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"okafor Not Found"});

    QString listing;
    on_next_dialog([&listing](QDialog* window) {
        listing = window->windowTitle();
        window->accept();
    });
    button_of(&dialog, "Export")->click();
    EXPECT_EQ(listing, "X12 Field Listing");
}

// The claim form is offered for professional claims only, in the list and on the screen.
TEST(ClaimDialog, CmsFormButtonOnlyForProfessionalClaims) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    ViewerSettings settings;
    // The button must be missing altogether, not just disabled, so the test looks for the object
    // and not for its state.
    for (auto [file, offered] : {std::pair{"claim837p.x12", true}, std::pair{"claim837i.x12", false},
                                 std::pair{"claim837d.x12", false}}) {
        SegmentTable table = test::fixture_table(file);
        ViewContext context = test::context_of(table, settings, file);
        ClaimListDialog list(context);
        EXPECT_EQ(list.findChild<QPushButton*>("CMS-1500") != nullptr, offered) << file;
        ClaimCatalogue catalogue(table);
        ClaimScreenDialog screen(catalogue, 0, context);
        EXPECT_EQ(screen.findChild<QPushButton*>("CMS-1500") != nullptr, offered) << file;
    }
}

TEST(ClaimDialog, LoadAcknowledgementRebuildsTheLines) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    SegmentTable table = test::fixture_table("claim837p.x12");
    ViewerSettings settings;
    ViewContext context = claims_context(table, settings);
    ClaimListDialog dialog(context);

    // This acknowledgement belongs to another batch, so loading it gives a message and the rows
    // stay as they were.
    ui.chosen_paths = {std::string(ZK_TEST_DATA) + "/viewer/ack997.x12"};
    dialog.load_acknowledgement();
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"The 997/999 for batch 4711 was not found in this file."});
    EXPECT_TRUE(row_text(dialog.list(), 0).endsWith("RFP-23-0001"));

    ui.chosen_paths = {std::string(ZK_TEST_DATA) + "/viewer/claim_ack997.x12"};
    // The second load goes through the button, the first called the method directly; both must
    // take the path from the same chooser.
    button_of(&dialog, "Load 997/999")->click();
    // The list was built under the progress window; then the file chooser.
    auto chooser = std::find_if(ui.shown.begin(), ui.shown.end(),
                                [](const auto& shown) { return shown.kind == "file"; });
    ASSERT_NE(chooser, ui.shown.end());
    EXPECT_EQ(chooser->title, "Select 997 File");
    // A matching acknowledgement puts its result at the end of the claim lines, with a blank after
    // it. Row 0 ended in the claim number before.
    EXPECT_TRUE(row_text(dialog.list(), 0).endsWith("No Errors Noted "));
    EXPECT_TRUE(row_text(dialog.list(), 1).endsWith("Segment/Element Error "));
    // The result for the set takes the place of the number of claims and their total in the status
    // line.
    EXPECT_EQ(dialog.status()->text(), "Rejected Advised - One or more segments in error");
    // The viewer's own table is untouched: the dialog marks its copy.
    EXPECT_EQ(table.notes(59), nullptr);
}

TEST(ClaimDialog, SelectOpensTheClaimScreenWithItsThreeViews) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ViewerSettings settings;
    ViewContext context = claims_context(table, settings);
    ClaimListDialog dialog(context);
    // Row 1 is made current because select() opens the claim of the current row.
    dialog.list()->setCurrentIndex(dialog.list()->model()->index(1, 0));
    QStringList firsts;
    bool has_view_data = false;
    on_next_dialog([&](QDialog* window) {
        auto* screen = qobject_cast<ClaimScreenDialog*>(window);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->windowTitle(), " Claim Data ");
        has_view_data = screen->findChild<QPushButton*>("View Data") != nullptr;
        // The first line is read before each change, so the three views are recorded in order. The
        // third change leads back to the first view, which the check after the loop confirms.
        for (int view = 0; view < 3; ++view) {
            firsts << row_text(screen->list(), 0);
            button_of(screen, "Change View")->click();
        }
        EXPECT_EQ(screen->view(), ClaimView::kByParty);
        screen->accept();
    });
    dialog.select();
    EXPECT_EQ(firsts, (QStringList{"Subscriber:", "Loop 2000A : - Billing Pay-Provider Name",
                                   "Box 1 : Type of Coverage "}));
    EXPECT_TRUE(has_view_data);

    // Merged sets: the screen offers no "View Data", "Create 837" or "Create 276".
    context.merged = true;
    ClaimCatalogue catalogue(table);
    ClaimScreenDialog merged(catalogue, 0, context);
    for (const char* caption : {"View Data", "Create 837", "Create 276"})
        EXPECT_EQ(merged.findChild<QPushButton*>(caption), nullptr) << caption;
}

// "Create 837" and "Create 276" write the shown claims, and the list's
// "Create 276" every claim, to the file chosen; a file that cannot be
// written shows the file error message.
TEST(ClaimDialog, CreateWritesTheClaimsToTheFileChosen) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    SegmentTable table = test::fixture_table("claim837p.x12");
    ViewerSettings settings;
    ViewContext context = claims_context(table, settings);
    ClaimCatalogue catalogue(table);
    // Unit 1 holds claim RFP-23-0002, which is why the inquiry written below must contain that
    // number and not RFP-23-0001.
    ClaimScreenDialog screen(catalogue, 1, context);
    // The process number keeps test programs that run at the same time from writing to the same
    // file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zk_create_" + std::to_string(::getpid()) + ".x12"))
                                 .string();
    // Reads the file and removes it, so each check sees what its own click wrote and not what an
    // earlier one left behind.
    auto written = [&path] {
        FileError error;
        std::string text = read_whole_file(path, error);
        std::filesystem::remove(path);
        return text;
    };
    ui.chosen_paths = {path};
    button_of(&screen, "Create 837")->click();
    // The button must write exactly what unit_as_837 returns for the same unit, without changing
    // anything on the way to the file.
    EXPECT_EQ(written(), unit_as_837(catalogue, 1));
    ui.chosen_paths = {path};
    button_of(&screen, "Create 276")->click();
    std::string inquiry = written();
    EXPECT_NE(inquiry.find("~ST*276*0001*005010X212~"), std::string::npos);
    EXPECT_NE(inquiry.find("~TRN*1*RFP-23-0002~"), std::string::npos);
    EXPECT_EQ(inquiry.find("~TRN*1*RFP-23-0001~"), std::string::npos);

    // The list works on the whole file, so all four claims are expected, including the two that
    // share a row.
    ClaimListDialog list(context);
    ui.chosen_paths = {path};
    button_of(&list, "Create 276")->click();
    inquiry = written();
    for (const char* claim : {"RFP-23-0001", "RFP-23-0002", "RFP-23-0003", "RFP-23-0004"})
        EXPECT_NE(inquiry.find(std::string("~TRN*1*") + claim + "~"), std::string::npos) << claim;

    // No message so far, so the single one counted below comes from the folder that does not
    // exist.
    EXPECT_TRUE(ui.messages().empty());
    ui.chosen_paths = {"/no-such-folder-zk/claim.x12"};
    button_of(&screen, "Create 837")->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    // rfind with position 0 can only match at the start, so this tests how the message begins; the
    // error number after it is left open.
    EXPECT_EQ(ui.messages()[0].rfind("Cfile <ERROR> FC-Open #", 0), 0u) << ui.messages()[0];
}

TEST(ClaimDialog, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    SegmentTable table = test::fixture_table("claim837p.x12");
    ViewerSettings settings;
    ViewContext context = claims_context(table, settings);
    ClaimListDialog dialog(context);
    dialog.show();
    zk::test::save_screenshot(&dialog, folder, "viewer_claim_list.png");
    on_next_dialog([&](QDialog* window) {
        auto* screen = qobject_cast<ClaimScreenDialog*>(window);
        zk::test::save_screenshot(screen, folder, "viewer_claim_screen.png");
        // Two changes lead from the opening view past the loops to the form view.
        screen->change_view();
        screen->change_view();
        zk::test::save_screenshot(screen, folder, "viewer_claim_screen_form.png");
        screen->accept();
    });
    dialog.select();

    SegmentTable institutional = test::fixture_table("claim837i.x12");
    ClaimCatalogue catalogue(institutional);
    ViewContext institutional_context = test::context_of(institutional, settings, "claim837i.x12");
    ClaimScreenDialog screen(catalogue, 0, institutional_context);
    screen.show();
    // The same two steps reach the form view here, on a screen built directly from a catalogue
    // instead of through the list.
    screen.change_view();
    screen.change_view();
    zk::test::save_screenshot(&screen, folder, "viewer_claim_screen_form_institutional.png");
}

}  // namespace
}  // namespace zk::viewer
