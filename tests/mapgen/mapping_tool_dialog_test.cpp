// "Parser Mapping Tool" and its generation dialogs offscreen: the browses,
// captions and description panel, Review, Notepad, and a generation through
// the Qt dialogs (questions from a ScriptedUi).
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "mapgen/mapgen.h"
#include "mapgen/mapping_tool.h"
#include "mapgen/mapping_tool_dialog.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::button_of;
using test::on_dialog_titled;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// Returns the row texts in display order. The name is the widget's object name and must match a
// list in the dialog, because the pointer is used at once.
QStringList entries(QDialog& dialog, const char* name) {
    auto* list = dialog.findChild<QListWidget*>(name);
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QString label(QDialog& dialog, const char* name) {
    return dialog.findChild<QLabel*>(name)->text();
}

// Paths here are std::string while the widgets give QString, so expected texts are converted
// before comparing.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A small map with a comment line, a key line and a field line. The two commas before SUBID leave
// the seventh value empty, so the condition is the eighth.
const char kMap[] = "* test map\r\nKEYFIELD=CLM\r\nFIELD=SUBLNAME,32,NM1,IL,2,3,,SUBID\r\n";

// Follows one file from the list through Review to the description of a single row, checking the
// panels before and after each step.
TEST(MappingToolDialog, BrowsesCaptionsReviewAndDescription) {
    TempDir dir(true);
    // The file has to exist before the dialog is built, since the list is checked without any
    // refresh in between.
    write_file(dir / "only.cfg", kMap);
    MappingToolDialog dialog(dir.path(), "X12N");
    EXPECT_EQ(dialog.windowTitle(), "Parser Mapping Tool");
    EXPECT_EQ(label(dialog, "folder caption"), q("Working Folder : " + dir.path() + "/"));
    EXPECT_EQ(label(dialog, "file caption"), "");
    EXPECT_EQ(entries(dialog, "Configuration Files"), QStringList{"only.cfg"});
    // Before Review the row list is not empty but holds one blank row.
    EXPECT_EQ(entries(dialog, "Row File Data"), QStringList{""});
    EXPECT_EQ(label(dialog, "description"), "");

    // No row is selected by the test first: the only file in the list is already the current one.
    button_of(&dialog, "Review")->click();
    EXPECT_EQ(label(dialog, "file caption"), q("Selected File : " + dir / "only.cfg"));
    EXPECT_EQ(entries(dialog, "Row File Data"),
              (QStringList{"* test map", "KEYFIELD=CLM", "FIELD=SUBLNAME,32,NM1,IL,2,3,,SUBID"}));
    // Row 2 is the FIELD line. Its values appear in order as name, width, segment, qualifier, the
    // two positions and the condition. The expected text has to match the panel letter for letter,
    // including its spelling.
    dialog.findChild<QListWidget*>("Row File Data")->setCurrentRow(2);
    EXPECT_EQ(label(dialog, "description"),
              "Field Name \n  SUBLNAME\nWidth : 32\nSegment Type : NM1\nQualifier : IL\n"
              "Qulifier Position : 2\nElement Position : 3\nConditional Field\n  SUBID");
    // A line that isn't a FIELD has no description, and choosing it must also clear the text left
    // by the row before.
    dialog.findChild<QListWidget*>("Row File Data")->setCurrentRow(1);
    EXPECT_EQ(label(dialog, "description"), "");
}

TEST(MappingToolDialog, NotepadStartsTheEditorAndClosesTheTool) {
    TempDir dir(true);
    write_file(dir / "only.cfg", kMap);
    // The editor is taken from this variable. The command "true" ends at once, so the test starts
    // a real process without opening a window.
    ScopedEnv visual("VISUAL", "true");
    MappingToolDialog dialog(dir.path(), "X12N");
    // The dialog must be visible first, or the later check that it is hidden would prove nothing.
    dialog.show();
    button_of(&dialog, "Notepad")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.tool().current_path(), dir / "only.cfg");
}

// Runs the generation twice with the same choices: first into an empty folder, then over an
// existing file with the overwrite refused.
TEST(MappingToolDialog, GenerateThroughTheDialogsSavesAndListsTheMap) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    // Answers are used in the order the questions appear, so this list must follow the sequence of
    // the dialogs.
    ui.answers = {true, false};  // "Generate New Map?", no include file
    MappingToolDialog dialog(dir.path(), "X12N");
    EXPECT_TRUE(entries(dialog, "Configuration Files").isEmpty());

    // The handlers are set up before the click on Generate, because that click doesn't return
    // until the whole chain of modal dialogs has closed.
    on_dialog_titled("Generate X12N Configuration", [](QDialog* d) {
        QStringList captions;
        for (auto* b : d->findChildren<QPushButton*>()) captions << b->text();
        // Twelve transactions and the Exit button.
        EXPECT_EQ(captions.size(), 13);
        EXPECT_TRUE(captions.contains("820 Payment Order"));
        EXPECT_TRUE(captions.contains("Exit"));
        button_of(d, "271 Eligibility Response")->click();
    });
    on_dialog_titled("Select x12 Version Mapping Option", [](QDialog* d) {
        EXPECT_NE(button_of(d, "Transaction Based"), nullptr);
        EXPECT_NE(button_of(d, "Version Secific 4010"), nullptr);
        button_of(d, "Version Specific 5010")->click();
    });
    on_dialog_titled("Number of Service Lines", [](QDialog* d) {
        auto* number = d->findChild<QSpinBox*>("number");
        EXPECT_EQ(number->value(), 10);
        // Changed from the proposed 10 so that the comparison of the saved map below shows that
        // the number entered was really used.
        number->setValue(2);
        button_of(d, "Continue")->click();
    });
    on_dialog_titled("Number Message Segments", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QSpinBox*>("number")->value(), 1);
        d->reject();  // closing keeps the number shown
    });
    // Transaction 271 with version 5010 gives this default name, and the Save Map dialog must
    // offer it inside the working folder.
    const std::string proposed = dir / "005010X279B.cfg";
    on_dialog_titled("Save Map", [&](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("status")->text(), "File Not Present ");
        EXPECT_EQ(d->findChild<QLineEdit*>("name")->text(), q(proposed));
        button_of(d, "Continue")->click();
    });
    button_of(&dialog, "Generate")->click();

    // The new file must appear in the list and be the selected one without any action by the user.
    EXPECT_EQ(entries(dialog, "Configuration Files"), QStringList{"005010X279B.cfg"});
    EXPECT_EQ(label(dialog, "file caption"), q("Selected File : " + proposed));
    // Starts from the interactive defaults and sets only what was chosen in the dialogs, so the
    // body built from it must equal the one saved.
    MapOptions o;
    o.transaction = kMap271;
    o.version = kVersion5010;
    o.service_lines = 2;
    const std::string text = read_file(proposed);
    // The header contains the time of generation, so the whole file can't be compared. The body is
    // checked at the end and the fixed first line at the start.
    EXPECT_TRUE(text.ends_with(build_map_body(o)));
    EXPECT_TRUE(text.starts_with("********** Velt Software   Parser Map\r\n"));
    // Each line of the saved file must have its own row, counted by the line feeds.
    EXPECT_EQ(entries(dialog, "Row File Data").size(), std::count(text.begin(), text.end(), '\n'));

    // Saving again over it asks once; Cancel in Save Map writes nothing.
    write_file(proposed, "OLD\r\n");
    // Earlier questions are removed so that the count at the end covers only the second run.
    ui.shown.clear();
    ui.answers = {true, false, false};  // generate, no include file, OVERWRITE? no
    // The second run opens the same five dialogs, so each gets a handler again, this time
    // accepting the proposed numbers.
    on_dialog_titled("Generate X12N Configuration",
                     [](QDialog* d) { button_of(d, "271 Eligibility Response")->click(); });
    on_dialog_titled("Select x12 Version Mapping Option",
                     [](QDialog* d) { button_of(d, "Version Specific 5010")->click(); });
    on_dialog_titled("Number of Service Lines",
                     [](QDialog* d) { button_of(d, "Continue")->click(); });
    on_dialog_titled("Number Message Segments",
                     [](QDialog* d) { button_of(d, "Continue")->click(); });
    on_dialog_titled("Save Map", [&](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("status")->text(), "File Present ");
        button_of(d, "Continue")->click();
    });
    button_of(&dialog, "Generate")->click();
    // The marker text survives, so a refused overwrite leaves the file as it was.
    EXPECT_EQ(read_file(proposed), "OLD\r\n");
    // Counted by title, because the other questions of the run are recorded in the same list.
    EXPECT_EQ(std::count_if(ui.shown.begin(), ui.shown.end(),
                            [](const auto& s) { return s.title == "OVERWRITE?"; }),
              1);
}

// Makes pictures of the tool and its dialogs and is skipped when no output folder is named. It
// checks no values of its own.
TEST(MappingToolDialog, Screenshot) {
    const std::string folder = test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    auto save = [&](QWidget* widget, const char* name) {
        test::save_screenshot(widget, folder, name);
    };
    TempDir dir(true);
    // The header gets a fixed time, so the file shown in the picture has the same text on every
    // run.
    MapOptions o = automatic_map_options(kMap837P, kVersion5010);
    write_file(dir / "005010X222A2.cfg",
               map_header_block(o, "12/14/2026 04:30:00") + build_map_body(o));
    write_file(dir / "835.cfg", kMap);
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);

    MappingToolDialog dialog(dir.path(), "X12N");
    dialog.show();
    auto* files = dialog.findChild<QListWidget*>("Configuration Files");
    // Finds the row by its text, so the picture doesn't depend on the order in which the two files
    // are listed.
    for (int i = 0; i < files->count(); ++i)
        if (files->item(i)->text() == "005010X222A2.cfg") files->setCurrentRow(i);
    button_of(&dialog, "Review")->click();
    // Rows count from 0, so this is the eighteenth line, which lies past the header and inside the
    // map body.
    dialog.findChild<QListWidget*>("Row File Data")->setCurrentRow(17);
    save(&dialog, "mapping_tool.png");

    ui.answers = {true, false};
    on_dialog_titled("Generate X12N Configuration", [&](QDialog* d) {
        save(d, "mapping_tool_transaction.png");
        button_of(d, "837 Institutional Claim")->click();
    });
    on_dialog_titled("Select x12 Version Mapping Option", [&](QDialog* d) {
        save(d, "mapping_tool_version.png");
        button_of(d, "Version Specific 5010")->click();
    });
    on_dialog_titled("Number of Service Lines", [&](QDialog* d) {
        save(d, "mapping_tool_number.png");
        button_of(d, "Continue")->click();
    });
    // The institutional claim asks for nine more counts. Each title gets its own handler, and the
    // spelling must match the dialog's title exactly for the handler to be used.
    for (const char* prompt :
         {"Number of Other Diagnosis Segments", "Number of Other Procedure Segments",
          "Number of Occurence Span Segments", "Number of Occurence Codes Segments",
          "Number of Value Codes Segments", "Number of Condition Code Segments",
          "Number of Treatment Code Segments", "Number of Admitting Diagnosis Code Segments",
          "Number of Visit Reason Segments"})
        on_dialog_titled(prompt, [](QDialog* d) { button_of(d, "Continue")->click(); });
    on_dialog_titled("Save Map", [&](QDialog* d) {
        save(d, "mapping_tool_save_map.png");
        button_of(d, "Continue")->click();
    });
    // Everything above only prepares the answers; the dialogs open and their pictures are taken
    // during this click. The institutional map is new in the folder, so no overwrite answer is
    // needed.
    button_of(&dialog, "Generate")->click();
    save(&dialog, "mapping_tool_generated.png");
}

}  // namespace
}  // namespace zk
