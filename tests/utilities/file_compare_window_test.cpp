// "X12 File Compare" offscreen: both trees and the differences of two files.
#include "utilities/file_compare_window.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

// Runs the compare window without real file dialogs: the scripted UI hands out the queued paths,
// and each select_files() call takes two, the base file first. The files differ in one name, so a
// single difference line must come out. A second call finds no paths left, which counts as
// cancelling, and must wipe what the first one showed.
TEST(FileCompareWindow, ShowsTreesAndDifferencesOfTheChosenFiles) {
    test::TempDir dir;
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    FileCompareWindow window;
    EXPECT_EQ(window.windowTitle(), "X12 File Compare");
    auto* files = window.findChild<QTreeWidget*>("files");
    auto* comparison = window.findChild<QTreeWidget*>("comparison");
    auto* differences = window.findChild<QPlainTextEdit*>("differences");

    test::write_file(dir / "a.x12", test::interchange("NM1*IL*1*DOE~"));
    test::write_file(dir / "b.x12", test::interchange("NM1*IL*1*ROE~"));
    ui.chosen_paths = {dir / "a.x12", dir / "b.x12"};
    window.select_files();
    // The number counts the segment name as field 1: in NM1*IL*1*DOE the name DOE is field 4,
    // hence NM14.
    EXPECT_EQ(differences->toPlainText().toStdString(), "NM14 Source DOE Comparison ROE\n");
    ASSERT_EQ(files->topLevelItemCount(), 2);
    EXPECT_EQ(files->topLevelItem(0)->text(0).toStdString(), "Base File:" + (dir / "a.x12"));
    EXPECT_EQ(files->topLevelItem(1)->text(0).toStdString(), "Compare File:" + (dir / "b.x12"));
    EXPECT_EQ(comparison->topLevelItem(0)->text(0), "File Segment Comparison");
    EXPECT_TRUE(comparison->topLevelItem(0)->isExpanded());
    // Stops the test before the two indexed reads below if fewer prompts were recorded.
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].title, "Select the Base X12 File");
    EXPECT_EQ(ui.shown[1].title, "Select the X12 File to Compare to the Base File");

    window.select_files();  // both cancelled: the roots alone
    EXPECT_TRUE(differences->toPlainText().isEmpty());
    ASSERT_EQ(files->topLevelItemCount(), 2);
    EXPECT_EQ(files->topLevelItem(0)->text(0), "Base File:");
    EXPECT_EQ(files->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(comparison->topLevelItemCount(), 1);
}

}  // namespace
}  // namespace zk
