// The examples and projects windows offscreen: downloading the lists from
// the shipped collection, installing by selecting a left-tree entry, running
// by selecting a right-tree entry, and "View File Using".
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"
#include "dictionary/samples_dialog.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::button_of;
using test::ScopedEnv;
using test::TempDir;
using Texts = std::vector<std::string>;

// Searches the whole tree for the exact text and expects a single match, so a test can't pick one
// of several equal entries unnoticed. With no match it reports the text and returns null.
QTreeWidgetItem* find_item(QTreeWidget* tree, const char* text) {
    auto found = tree->findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << text;
    return found.isEmpty() ? nullptr : found.front();
}

// Lists the entries directly below the first root. Variants and description lines hang one level
// deeper and are left out.
Texts children(QTreeWidget* tree) {
    Texts texts;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        texts.push_back(root->child(i)->text(0).toStdString());
    return texts;
}

// The tests share nothing but this set-up: a scratch folder that serves as the working folder, and
// a scripted UI that records messages. The UI is declared before the scope that refers to it, so
// it is built first and destroyed last.
class SampleWindows : public ::testing::Test {
  protected:
    // The parser front-ends run without their dialogs here.
    SampleWindows() : work_(true), location_("ZK_SAMPLES_URL", ""), scoped_(ui_) {
        set_front_end_dialogs({});
    }
    // Only the current folder is set; the windows derive their own folders from it, so what they
    // install and write can be checked below the scratch folder.
    FrontEndCall context() const {
        FrontEndCall call;
        call.current_folder = work_.path();
        return call;
    }
    TempDir work_;
    ScopedEnv location_;
    platform::ScriptedUi ui_;
    platform::ScopedUi scoped_;
};

TEST_F(SampleWindows, ExamplesDownloadInstallAndRun) {
    ExamplesWindow window(context());
    EXPECT_EQ(window.windowTitle(), "X12 Database Parser Examples");
    // The samples live in a qadb folder below the current folder. Opening the window lists nothing
    // yet; the download button fills the left tree.
    EXPECT_EQ(window.folder(), work_ / "qadb");
    EXPECT_EQ(window.available()->topLevelItem(0)->text(0), "Available Examples");
    EXPECT_EQ(window.available()->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(window.local()->topLevelItem(0)->text(0), "Your local X12 Examples");

    button_of(&window, "Download List of Available Examples")->click();
    ASSERT_EQ(window.available()->topLevelItem(0)->childCount(), 8);
    EXPECT_EQ(children(window.available())[6], "834 Benefit Enrollment");

    // Selecting a sample installs it; the right tree lists it.
    QTreeWidgetItem* basic = find_item(window.available(), "837P Professional Claims Basic DBF");
    // The signal is emitted by hand, so neither a mouse event nor a visible window is needed, and
    // the results can be checked right after the call.
    window.available()->itemClicked(basic, 0);
    EXPECT_EQ(children(window.local()), Texts{"837P Professional Claims Basic DBF"});
    EXPECT_TRUE(file_exists(work_ / "qadb/qadbt3/source.x12"));
    // Selecting a sample's name (not a variant) installs nothing.
    window.available()->itemClicked(find_item(window.available(), "835 Remittance"), 0);
    // 835 Remittance is a heading whose variants, such as 835 Remittance Basic DBF, lie below it,
    // so its folder must not appear.
    EXPECT_FALSE(std::filesystem::exists(work_ / "qadb/qadbt1"));

    // Selecting the local sample runs it (headless here: the parse runs at once
    // and its tables are missing, which the outcome reports).
    window.local()->itemClicked(window.local()->topLevelItem(0)->child(0), 0);
    // Stops here when there is no message, because the next check reads the last one.
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_TRUE(ui_.messages().back().starts_with("The parse reported problems"))
        << ui_.messages().back();
    EXPECT_TRUE(file_exists(work_ / "parse.log"));
}

TEST_F(SampleWindows, ProjectsDownloadInstallAndListDescriptions) {
    ProjectsWindow window(context());
    EXPECT_EQ(window.windowTitle(), "X12 Database Parser Project Samples");
    EXPECT_EQ(window.findChild<QPushButton*>("Build Log"), nullptr);
    button_of(&window, "Download List of Available Projects")->click();
    ASSERT_EQ(children(window.available()),
              (Texts{"837P Claims to CSV", "835 Remittance to XML", "837I Claims into DBF"}));
    // The levels differ from the examples window: here the upper entry is what gets installed, and
    // its children are lines of its description.
    QTreeWidgetItem* first = window.available()->topLevelItem(0)->child(0);
    EXPECT_GT(first->childCount(), 1);                    // the description in lines
    window.available()->itemClicked(first->child(0), 0);  // a description line: nothing
    EXPECT_TRUE(children(window.local()).empty());
    window.available()->itemClicked(first, 0);
    // An installed project is listed by its number and not by the description that was selected.
    EXPECT_EQ(children(window.local()), Texts{"Project 1"});

    window.local()->itemClicked(window.local()->topLevelItem(0)->child(0), 0);
    // The CSV lands in the project's own folder, which shows that the parse ran as part of the
    // selection.
    EXPECT_TRUE(file_exists(work_ / "qadb/project1/claims837p.csv"));
    EXPECT_EQ(ui_.messages().back(), "Parse Complete. The log is in parse.log.");
}

TEST_F(SampleWindows, ViewFileUsingClosesOnEveryButtonButTheViewer) {
    // Each caption gets a fresh dialog, because the click closes it.
    for (const char* caption : {"CSV Viewer", "Cancel"}) {
        ViewFileDialog dialog(work_ / "x.csv", "ZKX12P08");
        dialog.show();
        button_of(&dialog, caption)->click();
        EXPECT_FALSE(dialog.isVisible()) << caption;
    }
    // This dialog is never shown: its buttons exist as soon as it is built, so finding them by
    // name is enough.
    ViewFileDialog dialog(work_ / "x.csv", "ZKX12P08");
    for (const char* caption :
         {"X12 Viewer", "CSV Viewer", "DBF Viewer", "ODBC Viewer", "Notepad", "Cancel"})
        EXPECT_NE(dialog.findChild<QPushButton*>(caption), nullptr) << caption;
}

TEST_F(SampleWindows, Screenshot) {
    const std::string folder = test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    ExamplesWindow examples(context());
    button_of(&examples, "Download List of Available Examples")->click();
    // Installs one variant first, so that the right tree has an entry in the picture.
    examples.available()->itemClicked(find_item(examples.available(), "835 Remittance Basic DBF"),
                                      0);
    examples.show();
    test::save_screenshot(&examples, folder, "examples_window.png");
    // Closes the first window before the projects window is opened over the same folder.
    examples.accept();

    ProjectsWindow projects(context());
    button_of(&projects, "Download List of Available Projects")->click();
    // Child 1 is the second project, 835 Remittance to XML. It installs as project2, the folder of
    // the file named for the view dialog below.
    projects.available()->itemClicked(projects.available()->topLevelItem(0)->child(1), 0);
    projects.show();
    test::save_screenshot(&projects, folder, "projects_window.png");
    projects.accept();

    ViewFileDialog view(work_ / "qadb/project2/remit835.x12", "ZKX12P08");
    view.show();
    test::save_screenshot(&view, folder, "view_file_using.png");
}

}  // namespace
}  // namespace zk
