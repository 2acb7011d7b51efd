// "X12 Tessaline Parser" with "Source Format" and "Parser Output Type"
// offscreen, driven through their buttons with scripted choosers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include <gtest/gtest.h>

#include "parser/conversion_parser_dialog.h"
#include "parser/database_parser_dialog.h"
#include "parser/front_ends.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::button_of;
using test::on_next_dialog;
using test::TempDir;

// Looks the label up by its Qt object name, so the dialog must own a QLabel named "type";
// findChild returns null for any other name.
std::string type_of(QDialog& dialog) {
    return dialog.findChild<QLabel*>("type")->text().toStdString();
}

// Presses `format` in "Source Format", then `output` in "Parser Output Type"
// unless it is empty (no second dialog is expected then).
void choose_type(QDialog& dialog, const char* dash, const char* format, const char* output) {
    std::vector<std::string> titles;
    // Armed before the click that opens the dialog, since the handler has to be waiting by then.
    // It records titles by reference, so both dialogs must be finished when the click on the dash
    // button returns.
    on_next_dialog([&, format, output](QDialog* formats) {
        titles.push_back(formats->windowTitle().toStdString());
        // The test is for a null pointer, not for an empty string. The second handler is armed
        // from inside the first, ahead of the format click that brings up "Parser Output Type".
        if (output)
            on_next_dialog([&, output](QDialog* outputs) {
                titles.push_back(outputs->windowTitle().toStdString());
                EXPECT_EQ(outputs->findChildren<QPushButton*>().size(), 2);
                button_of(outputs, output)->click();
            });
        button_of(formats, format)->click();
    });
    button_of(&dialog, dash)->click();
    // The exact list checks order and count: X12 with CSV gives two titles, while CSV with a null
    // output gives just "Source Format".
    std::vector<std::string> expected{"Source Format"};
    if (output) expected.push_back("Parser Output Type");
    EXPECT_EQ(titles, expected);
}

TEST(ConversionParserDialog, DashButtonsSetTheTypeFromTheTwoChoices) {
    ConversionParserDialog dialog({"", "", "", "", ""}, "/tmp");
    EXPECT_EQ(dialog.windowTitle(), "X12 Tessaline Parser");
    struct Row {
        const char* dash;
        const char* format;
        const char* output;
        const char* type;
    };
    // Both dash buttons set the same type. An X12 source needs the second choice, as in X12 then
    // XML giving "X12,XML"; a CSV or XML source settles the output as X12 at once.
    const Row rows[] = {
        {"type -", "X12", "CSV", "X12,CSV"},
        {"destination -", "X12", "XML", "X12,XML"},
        {"type -", "CSV", nullptr, "CSV,X12"},
        {"destination -", "XML", nullptr, "XML,X12"},
    };
    // One dialog serves all rows, so each choice must also replace the type left by the row
    // before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        choose_type(dialog, row.dash, row.format, row.output);
        EXPECT_EQ(type_of(dialog), row.type);
        EXPECT_EQ(dialog.request().type, row.type);
    }
}

TEST(ConversionParserDialog, FoldersWithABlankAreRefusedAndTheFieldCleared) {
    TempDir dir;
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    // Answers are used up in order, one per folder button press: two names with a blank, then the
    // temporary folder twice.
    ui.chosen_paths = {dir / "my files", dir / "out put", dir.path(), dir.path()};
    // The folders start filled in, so the empty values checked below prove that a refusal clears
    // the field instead of keeping the old entry.
    ConversionParserDialog dialog({"X12,CSV", "/was/here", "/was/there", "", ""}, dir.path());

    button_of(&dialog, "source Folder")->click();
    EXPECT_EQ(dialog.request().source, "");
    button_of(&dialog, "destination Folder")->click();
    EXPECT_EQ(dialog.request().destination_parameter, "");
    const std::string warning =
        "WARNING : Folder contains a SPACE in it's name. Your selection cannot be used";
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{warning, warning}));

    button_of(&dialog, "source Folder")->click();
    button_of(&dialog, "destination Folder")->click();
    EXPECT_EQ(dialog.request().source, dir.path());
    EXPECT_EQ(dialog.request().destination_parameter, dir.path());
    EXPECT_EQ(ui.shown[0].title, "Source Folder");
    // Index 2 because the warning for the refused source folder sits between the two choosers.
    EXPECT_EQ(ui.shown[2].title, "Destination Folder");
}

// Installed as the conversion front-end's dialog: the conversion runs with
// what the dialog gathered and writes the output and the parse log.
TEST(ConversionParserDialog, TheFrontEndConvertsWhatTheDialogBegins) {
    TempDir dir(true);
    for (const char* name : {"claims837p.x12", "claims837p.cfg"})
        std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/" + name, dir / name);
    std::filesystem::create_directory(dir / "out");
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    // The order must match the presses below: "source File" takes the first path, "destination
    // Folder" the second.
    ui.chosen_paths = {dir / "claims837p.x12", dir / "out"};
    install_parser_dialogs(dir.path(), "ZKX12P08", nullptr);
    FrontEndCall call;
    call.current_folder = dir.path();
    call.mode = 3;

    // Must be armed before the front end is called, because the dialog opens inside that call.
    // choose_type arms further handlers while this one is still running.
    on_next_dialog([&](QDialog* dialog) {
        choose_type(*dialog, "type -", "X12", "CSV");
        button_of(dialog, "source File")->click();
        button_of(dialog, "destination Folder")->click();
        dialog->findChild<QLineEdit*>("options")->setText(
            QString::fromStdString("HO,MAP=" + (dir / "claims837p.cfg")));
        button_of(dialog, "Begin")->click();
    });
    FrontEndResult result = CTLD48403(call);
    // Removes the installed dialogs before the checks, so that they do not carry over into later
    // tests.
    set_front_end_dialogs({});
    // The streamed message is evaluated only on failure, so front() is not reached when the
    // conversion succeeds.
    EXPECT_TRUE(result.ok()) << result.problems.front();
    EXPECT_EQ(ui.shown[0].title, "Select X12 File");
    EXPECT_EQ(ui.shown[0].text, "*.*");
    std::string log = test::read_file(dir / "parse.log");
    EXPECT_NE(log.find(" - Parse X12 to CSV."), std::string::npos) << log;
    EXPECT_NE(log.find(" - Type Paramter : X12,CSV"), std::string::npos) << log;
    // The output takes the source's base name with the extension of the chosen format, in the
    // destination folder; the log stays in the current folder.
    EXPECT_FALSE(test::read_file(dir / "out/claims837p.csv").empty());
}

}  // namespace
}  // namespace zk
