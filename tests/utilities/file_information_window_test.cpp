// "X12 File Information" offscreen: values, report and tree of the chosen file.
#include "utilities/file_information_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

// Feeds the information window two different files and then a cancelled choice, checking after
// each that values, report and tree belong to the latest choice alone. The scripted UI supplies
// one path per select_file() call. Values are read through labels found by object name, which is
// the full caption with its colon and trailing blank, so a changed caption breaks the lookup.
std::string value_of(QWidget& window, const char* label) {
    return window.findChild<QLabel*>(label)->text().toStdString();
}

TEST(FileInformationWindow, ShowsTheLastChosenFileOnlyAndZerosWhenCancelled) {
    test::TempDir dir;
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    QWidget main_window;
    FileInformationWindow window(&main_window);
    EXPECT_EQ(window.windowTitle(), "X12 File Information");
    auto* tree = window.findChild<QTreeWidget*>("tree");
    auto* report = window.findChild<QPlainTextEdit*>("report");

    std::string lines = test::interchange("CLM*A*12.5~SV1*HC:1*12.5~");
    // The ISA segment fills offsets 0 to 105, so the inserted CR lands at 106 and the LF at 107,
    // the two positions the report must name.
    lines.insert(106, "\r\n");  // a line break after the ISA
    test::write_file(dir / "lines.x12", lines);
    test::write_file(dir / "remit.x12", test::interchange("CLP*A*1*30*20~SVC*HC:1*30*20~"));
    ui.chosen_paths = {dir / "lines.x12", dir / "remit.x12"};
    window.select_file();
    EXPECT_EQ(value_of(window, "Claims: "), "1");
    EXPECT_EQ(value_of(window, "Claims Total: "), "12.50");
    EXPECT_EQ(report->toPlainText().toStdString(),
              "Character(13):Position(106)\nCharacter(10):Position(107)\n");
    window.select_file();
    EXPECT_EQ(value_of(window, "Claims: "), "0");
    EXPECT_EQ(value_of(window, "Remittances: "), "1");
    // The total takes the 30 of CLP*A*1*30*20, not the 20 that follows it.
    EXPECT_EQ(value_of(window, "Remittance Total: "), "30.00");
    EXPECT_EQ(value_of(window, "Service Line Count: "), "1");
    EXPECT_TRUE(report->toPlainText().isEmpty());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), dir / "remit.x12");
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // Choosing an item shows its text as the main window's caption.
    QTreeWidgetItem* isa = tree->topLevelItem(0)->child(1);
    // Emitting the signal stands in for a mouse click, so the window need not be visible. The
    // caption changes on the parent given to the constructor.
    emit tree->itemClicked(isa, 0);
    EXPECT_EQ(main_window.windowTitle(), "ISA");

    window.select_file();  // cancelled
    for (const char* label : {"Batches: ", "Claims: ", "Remittances: ", "Service Line Count: "})
        EXPECT_EQ(value_of(window, label), "0") << label;
    EXPECT_EQ(value_of(window, "Service Line Total: "), "0.00");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "");
    EXPECT_EQ(ui.shown.back().kind, "file");
    EXPECT_EQ(ui.shown.back().title, "Select X12 File");
}

}  // namespace
}  // namespace zk
