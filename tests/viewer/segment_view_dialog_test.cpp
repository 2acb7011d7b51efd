/*
 * Drives the viewer's Qt windows the way a user would, clicking buttons by caption and filling in
 * named fields, then checks rows, titles and choices. Where a call opens a further dialog, a
 * handler is queued with on_next_dialog before that call, since the checks after it depend on what
 * the handler did while the dialog was up. The tables come from interchanges built in memory with
 * ISA in row 0, GS in row 1 and ST in row 2, so the fixed row numbers depend on that layout. The
 * screenshot test saves images for people to look at and needs a folder to be configured.
 */
#include "viewer/segment_view_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "viewer/print_dialog.h"
#include "viewer/viewer_dialog.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using test::claims_837;
using test::interchange;
using test::set;
using zk::test::button_of;
using zk::test::on_next_dialog;

// One provider with two subscribers gives a body of 4 + 4 + 2 * 9 = 26 segments. With ST, SE and
// the four envelope segments the table has 32 rows, and the CLM segments stand in rows 15 and 24.
SegmentTable claims() {
    return load_segments(interchange({set("837", "0001", claims_837(1, 2))})).table;
}

// Needs a QLabel child whose object name is "caption". The label is read afresh on each call, so
// the result is the text after the latest click.
std::string caption_of(QDialog* dialog) {
    return dialog->findChild<QLabel*>("caption")->text().toStdString();
}

// The dialog opens in mode 2 and the clicks lead through 3, 4, 5 and 1 back to 2. That makes six
// captions for five clicks, the last equal to the first.
TEST(SegmentViewDialog, ChangeViewStepsThroughTheFiveModes) {
    SegmentTable table = claims();
    SegmentViewDialog dialog(table, "/tmp/claims.x12");
    EXPECT_EQ(dialog.list()->model()->rowCount(), static_cast<int>(table.size()));
    std::vector<std::string> captions = {caption_of(&dialog)};
    for (int i = 0; i < 5; ++i) {
        button_of(&dialog, "Change View")->click();
        captions.push_back(caption_of(&dialog));
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Data Segment", "ID   Segment Error Note",
                                                  "ID   Element Error Note", "Data Segment +2",
                                                  "Loop     Segment ID", "Data Segment"}));
    // The five clicks have returned to the starting mode, so this row is checked in the mode 2
    // format. Row 2 is the ST, numbered 1 because ISA and GS are not counted.
    EXPECT_EQ(dialog.list()->model()->index(2, 0).data().toString().toStdString(),
              "     1> - ST*837*0001*005010X222A1");
}

// The steps build on each other: the first search starts from the row that Go To left, and each
// later search starts from the row the one before it found.
TEST(SegmentViewDialog, GoToAndSearchMoveTheCurrentRow) {
    // Collects the messages that would otherwise appear in a window, for the check on the last
    // line. It is declared before the scope that installs it, so it outlives that scope.
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    SegmentTable table = claims();
    SegmentViewDialog dialog(table, "claims.x12");
    on_next_dialog([](QDialog* go) {
        EXPECT_EQ(go->windowTitle(), "Go To Segement");
        go->findChild<QLineEdit*>("number")->setText("1");
        button_of(go, "Go To")->click();
    });
    dialog.go_to();
    EXPECT_EQ(dialog.current_row(), 2u);  // segment 1 is the ST

    on_next_dialog([](QDialog* search) {
        // The blanks around the text and its lower case must not prevent a match: " clm* " finds
        // "CLM*C2...".
        search->findChild<QLineEdit*>("text")->setText(" clm* ");
        button_of(search, "Find")->click();
    });
    dialog.search();
    EXPECT_EQ(table.id(dialog.current_row()), "CLM");
    std::size_t first_claim = dialog.current_row();
    on_next_dialog([](QDialog* search) {
        EXPECT_EQ(search->findChild<QLineEdit*>("text")->text(), " clm* ");  // kept
        button_of(search, "Find")->click();
    });
    dialog.search();
    // A repeated search starts after the current row, so the same text moves on from the first
    // claim in row 15 to the second in row 24.
    EXPECT_GT(dialog.current_row(), first_claim);
    on_next_dialog([](QDialog* search) {
        search->findChild<QLineEdit*>("text")->setText("NOWHERE");
        button_of(search, "Find")->click();
    });
    std::size_t before = dialog.current_row();
    dialog.search();
    // A search without a hit reports the text and leaves the current row where it was.
    EXPECT_EQ(dialog.current_row(), before);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"NOWHERE Not Found"}));
}

// The set has a single body segment, so SV1 stands in row 3, right after ISA, GS and ST. List
// index 1 is element 2 because elements are numbered from 1.
TEST(SegmentViewDialog, SelectOpensTheSegmentAndElementWindows) {
    SegmentTable table = load_segments(interchange({set("837", "1", {"SV1*HC:99213*100"})})).table;
    SegmentViewDialog dialog(table, "x.x12");
    dialog.set_current_row(3);
    on_next_dialog([](QDialog* segment) {
        EXPECT_EQ(segment->windowTitle(), "SV1 Segment ");
        auto* list = segment->findChild<QListView*>("Line Data");
        EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Element 1 = 2 Subelements HC:99213");
        list->setCurrentIndex(list->model()->index(1, 0));
        // Queued from inside the outer handler because the element window opens only when Select
        // is clicked in the segment window. It has to be in place before that click.
        on_next_dialog([](QDialog* element) {
            EXPECT_EQ(element->windowTitle(), "Segment SV1 Element 2");
            EXPECT_EQ(element->findChild<QLineEdit*>("value")->text(), "100");
            button_of(element, "Exit")->click();
        });
        button_of(segment, "Select")->click();
        // Closing the element window leaves the segment window open, so it needs its own Exit.
        button_of(segment, "Exit")->click();
    });
    dialog.select();
}

// The choice is numbered from 1 while list rows start at 0, so picking list row 1 gives 2. The
// kind decides the button's caption: "Select Set" for sets, "Select Batch" for interchanges.
TEST(BatchListDialog, SelectChoosesTheCurrentLine) {
    SegmentTable table = claims();
    BatchListDialog dialog(BatchListDialog::Kind::kSets, {"837  1  A", "837  2  B"}, table, "f");
    EXPECT_EQ(dialog.windowTitle(), "Select Transaction Set (ST)");
    dialog.list()->setCurrentIndex(dialog.list()->model()->index(1, 0));
    button_of(&dialog, "Select Set")->click();
    EXPECT_EQ(dialog.chosen(), std::optional<std::size_t>(2));
    // "Error" is the line interchange_list_lines gives for a table without an interchange.
    // Pressing the button here must leave no choice.
    BatchListDialog none(BatchListDialog::Kind::kInterchanges, {"Error"}, table, "f");
    button_of(&none, "Select Batch")->click();
    EXPECT_EQ(none.chosen(), std::nullopt);
}

TEST(SendToDialog, EachButtonIsAChoice) {
    for (const char* name : {"Printer", "File", "Clipboard", "Cancel"}) {
        // A new dialog for each button keeps an earlier choice from passing for the current one.
        SendToDialog dialog;
        button_of(&dialog, name)->click();
        EXPECT_EQ(static_cast<int>(dialog.choice()),
                  std::string(name) == "Printer"  ? 0
                  : std::string(name) == "File"   ? 1
                  : std::string(name) == "Clipboard" ? 2
                                                     : 3)
            << name;
    }
}

TEST(ViewerWindows, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    auto save = [&](QWidget* widget, const char* name) { zk::test::save_screenshot(widget, folder, name); };
    SegmentTable table = claims();
    // Row 13 is the NM1*IL of the first subscriber. The first note belongs to the segment and the
    // second to its element, so the error marks have something to show in the pictures.
    table.set_notes(13, {"Segment Has Data Element Errors", "Invalid code value"});
    SegmentViewDialog view(table, "claims.x12");
    view.show();
    save(&view, "viewer_segments_mode2.png");
    // Four steps from mode 2 pass 3, 4 and 5 and stop at mode 1, the view with the loops.
    for (int i = 0; i < 4; ++i) view.change_view();
    save(&view, "viewer_segments_mode1.png");
    on_next_dialog([&](QDialog* d) {
        save(d, "viewer_go_to.png");
        d->reject();
    });
    view.go_to();
    on_next_dialog([&](QDialog* d) {
        save(d, "viewer_search.png");
        d->reject();
    });
    view.search();
    view.set_current_row(3);
    on_next_dialog([&](QDialog* segment) {
        save(segment, "viewer_segment_window.png");
        on_next_dialog([&](QDialog* element) {
            save(element, "viewer_element_window.png");
            element->accept();
        });
        button_of(segment, "Select")->click();
        segment->accept();
    });
    view.select();
    view.close();

    BatchListDialog isa(BatchListDialog::Kind::kInterchanges,
                        {"837  000000001  0001", "835  000000002  0001"}, table, "f");
    isa.show();
    save(&isa, "viewer_interchange_list.png");
    BatchListDialog sets(BatchListDialog::Kind::kSets, {"837  0001  SUBMITTER", "837  0002  SUBMITTER"},
                         table, "f");
    sets.show();
    save(&sets, "viewer_set_list.png");
    SendToDialog send;
    send.show();
    save(&send, "viewer_send_to.png");
    // "Print": "Send to:" Printer, then the preview of the dump's pages.
    on_next_dialog([&](QDialog* send_to) {
        // The preview opens only after this handler has clicked Printer, so the picture is taken
        // from a timer that fires while the preview is the active modal window. Rejecting it there
        // lets the print call return.
        QTimer::singleShot(1500, [&] {
            auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->windowTitle(), "Preview X12 File.");
            preview->resize(900, 860);
            save(preview, "viewer_dump_preview.png");
            preview->reject();
        });
        button_of(send_to, "Printer")->click();
    });
    CTL394PRTA(nullptr, table, "claims.x12");

    platform::QtUi qt_ui;
    qt_ui.progress_open("Please Wait..", "Loading File claims.x12");
    qt_ui.progress_set(40);
    // The window has to be saved between progress_open and progress_close, while it is on screen
    // at 40 percent.
    save(qt_ui.progress_window(), "viewer_progress.png");
    qt_ui.progress_close();
}

}  // namespace
}  // namespace zk::viewer
