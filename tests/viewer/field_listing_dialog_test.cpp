/*
 * Checks the window that lists the fields of an interchange as a table, and the Export and Print
 * buttons below it. The table model takes rows on in portions, so the tests compare it with a
 * complete walk_fields run over the same segments. Questions and messages go to a ScriptedUi,
 * which supplies the chosen path and records what was shown. Child windows are handled by
 * on_next_dialog, registered before the click that opens them.
 */
#include "viewer/field_listing_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using test::claims_837;
using test::interchange;
using test::set;
using zk::test::button_of;
using zk::test::on_next_dialog;

SegmentTable claims(int subscribers) {
    return load_segments(interchange({set("837", "0001", claims_837(1, subscribers))})).table;
}

std::string cell(QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString().toStdString();
}

TEST(FieldListingDialog, RowsAreTakenOnAsTheListScrolls) {
    SegmentTable table = claims(300);
    // The complete walk is the yardstick: row n of the view must show fields[n].
    std::vector<ListingField> fields;
    walk_fields(
        table, [&](const ListingField& f) { fields.push_back(f); }, "", true);
    FieldListingDialog dialog(table, "/data/claims.x12");
    EXPECT_EQ(dialog.windowTitle(), "X12 Field Listing");
    QTableView* view = dialog.view();
    const int first = view->model()->rowCount();
    // The first portion has at least 500 rows but not all of them; 300 subscribers make the
    // listing long enough for that.
    EXPECT_GE(first, 500);
    EXPECT_LT(first, static_cast<int>(fields.size()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Scrolling to the end makes the view ask its model for more rows, and processEvents lets the
    // view catch up before the next round.
    for (int i = 0; i < 5; ++i) {
        view->scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_GT(view->model()->rowCount(), first);
    while (view->model()->canFetchMore(QModelIndex())) view->model()->fetchMore(QModelIndex());
    // An assertion, because the rows picked below would lie outside the model if the counts
    // differed.
    ASSERT_EQ(view->model()->rowCount(), static_cast<int>(fields.size()));
    // The first row, the first one added after the opening portion, and the last: the places where
    // a portion could be joined wrongly.
    for (int row : {0, first, static_cast<int>(fields.size()) - 1}) {
        const ListingField& f = fields[static_cast<std::size_t>(row)];
        // Field rows count from 0, while the window numbers segments from 1.
        EXPECT_EQ(cell(view, row, 0), std::to_string(f.row + 1));
        EXPECT_EQ(cell(view, row, 1), f.id);
        EXPECT_EQ(cell(view, row, 2), f.reference);
        EXPECT_EQ(cell(view, row, 3), f.name);
        EXPECT_EQ(cell(view, row, 4), f.value);
    }
}

TEST(FieldListingDialog, InterchangeListingExportAndPrint) {
    platform::ScriptedUi ui;
    // The scripted answers apply while scope lives. It is declared after ui and so is destroyed
    // first.
    platform::ScopedUi scope(ui);
    SegmentTable table = claims(2);
    BatchListDialog isa(BatchListDialog::Kind::kInterchanges, {"837  000000001  0001"}, table,
                        "/data/claims.x12");
    on_next_dialog([](QDialog* listing) {
        EXPECT_EQ(listing->windowTitle(), "X12 Field Listing");
        auto* view = listing->findChild<QTableView*>("Fields");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(cell(view, 0, 2), "ISA01");
        button_of(listing, "Exit")->click();
    });
    button_of(&isa, "Listing")->click();
    BatchListDialog sets(BatchListDialog::Kind::kSets, {"837  0001  SUBMITTER"}, table, "f");
    // The Listing button belongs to the list of interchanges; the list of sets has none.
    EXPECT_EQ(sets.findChild<QPushButton*>("Listing"), nullptr);

    // The process ID keeps test runs at the same time from sharing a file.
    const std::filesystem::path csv = std::filesystem::temp_directory_path() /
                                      ("zk_listing_" + std::to_string(::getpid()) + ".csv");
    FieldListingDialog dialog(table, "/data/claims.x12");
    // Answers the question for a file name that Export asks.
    ui.chosen_paths = {csv.string()};
    button_of(&dialog, "Export")->click();
    EXPECT_TRUE(std::filesystem::exists(csv));
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Export File " + csv.string() + " Complete"}));
    std::filesystem::remove(csv);

    on_next_dialog([](QDialog* send_to) { button_of(send_to, "Clipboard")->click(); });
    button_of(&dialog, "Print")->click();
    // field_listing_lines returns an optional, which is empty when the listing was cancelled;
    // nothing cancels it here.
    std::vector<std::string> lines = *field_listing_lines(table);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);

    // A listing too long to hold in memory as lines is exported, not printed.
    SegmentTable big = claims(2300);
    // Guards the test's premise: if the fixture shrank, the table might fall below the length at
    // which printing is refused.
    ASSERT_GT(big.size(), 20'000u);
    FieldListingDialog big_dialog(big, "/data/big.x12");
    // No handler is registered, since a refused print shows a message and does not open the window
    // that offers the clipboard.
    button_of(&big_dialog, "Print")->click();
    EXPECT_EQ(ui.messages().back(),
              "The listing of " + std::to_string(big.size()) +
                  " segments is too long to print; Export writes it to a file.");
}

TEST(FieldListingDialog, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    // One set of each kind, so the listing holds fields named from the 837 dictionary and from the
    // 835 one.
    SegmentTable table = load_segments(interchange({set("837", "0001", claims_837(1, 3)),
                                                    set("835", "0002",
                                                        {"CLP*PCN1*1*100*80**MC", "CAS*CO*45*20",
                                                         "NM1*QC*1*DOE*JOHN****MI*X1"})}))
                             .table;
    FieldListingDialog dialog(table, "/data/claims.x12");
    dialog.show();
    dialog.view()->scrollTo(dialog.view()->model()->index(60, 0), QAbstractItemView::PositionAtTop);
    zk::test::save_screenshot(&dialog, folder, "viewer_field_listing.png");
}

}  // namespace
}  // namespace zk::viewer
