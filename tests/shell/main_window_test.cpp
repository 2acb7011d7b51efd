// The main window offscreen: its toolbar and menus, the recent lists it shows,
// the exit screen, and a parse started from it.
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/product.h"
#include "parser/database_parser_dialog.h"
#include "parser/tables.h"
#include "platform/dbf/dbf.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "shell/information_dialog.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "utilities/dbf_fixture.h"
#include "utilities/dbf_viewer_dialog.h"
#include "utilities/deidentify.h"
#include "utilities/file_compare_window.h"
#include "utilities/file_information_window.h"
#include "utilities/odbc_viewer.h"
#include "utilities/select_table_dialog.h"

namespace zk::shell {
namespace {

using test::button_of;
using test::on_next_dialog;
using test::TempDir;
using test::write_file;

// Separators come out as "-", so one comparison covers the order of the items and where the groups
// divide. The menu must not be null.
std::vector<std::string> texts_of(const QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
}

// Compares the exact title and gives null when the menu bar has no such entry, so a wrong title
// shows up at the caller.
QMenu* menu_named(QMainWindow& window, const QString& title) {
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Returns the first action whose text matches exactly. Entries of a recent list carry their number
// in the text, so they are asked for as "&1 /in/a.x12" and not by path alone. The result is null
// when nothing matches, and most callers here use it without a check.
QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST(MainWindow, ToolbarButtonsHaveTheirCaptionsTooltipsAndMessages) {
    // The true argument makes the temporary folder the current one, so a relative name such as
    // ZKX12P08.mru means a file in it. The same folder is also handed to the window as its start
    // and data folder.
    TempDir dir(true);
    MainWindow window({dir.path(), dir.path(), {}});
    EXPECT_EQ(window.windowTitle(), "Quorvane");
    struct Row {
        const char* caption;
        const char* tooltip;
        const char* message;
        bool enabled;
        bool drop_down;
    };
    // A row's first text serves twice: as the object name by which the button is found and as its
    // caption. Tooltip and status message are separate columns because they differ for some
    // buttons, as "Exit" shows with "End Application" and no message.
    const Row rows[] = {
        {"Database Parser", "Database Parser", "Database Parser", true, true},
        {"View X12 File", "View X12 File", "View X12 File", true, true},
        {"ODBC Viewer", "ODBC Viewer", "ODBC Viewer", true, true},
        {"Documentation", "Documentation", "", true, false},
        {"Information", "Information", "", true, false},
        {"Exit", "End Application", "", true, false},
    };
    QList<QToolButton*> buttons = window.findChildren<QToolButton*>();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        auto* button = window.findChild<QToolButton*>(row.caption);
        // The lines below use the pointer, so a missing button has to end the test here and not
        // just be recorded.
        ASSERT_NE(button, nullptr);
        // A caption may be broken over lines on the button. The newline is read as a blank so that
        // the table can hold it on one line.
        EXPECT_EQ(button->text().replace('\n', ' '), row.caption);
        EXPECT_EQ(button->toolTip(), row.tooltip);
        EXPECT_EQ(button->statusTip(), row.message);
        EXPECT_EQ(button->isEnabled(), row.enabled);
        // The three buttons with a recent list carry a menu; for the others menu() has to be null.
        EXPECT_EQ(button->menu() != nullptr, row.drop_down);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_FALSE(window.findChild<QLabel*>("resting notice")->text().isEmpty());
}

TEST(MainWindow, MenusHoldEveryItemWithItsMessageOnAFreshStart) {
    TempDir dir(true);
    MainWindow window({dir.path(), dir.path(), {}});
    QMenu* functions = menu_named(window, "Functions");
    QMenu* exit = menu_named(window, "Exit");
    // Both menus are used without further checks below, so a missing one stops the test here.
    ASSERT_TRUE(functions && exit);
    // No recent-list file: no lists and no separators after their commands.
    EXPECT_EQ(texts_of(functions), (std::vector<std::string>{"Database Parser",
                                                             "Clear Database Parser File List",
                                                             "-",
                                                             "ANSI X12 EDI Viewer",
                                                             "Clear Viewer File List",
                                                             "-",
                                                             "ODBC Viewer",
                                                             "Clear ODBC File List",
                                                             "-",
                                                             "DBF Viewer",
                                                             "X12 File De-Identifier",
                                                             "X12 File Information",
                                                             "X12 File Compare",
                                                             "Database Parser Examples",
                                                             "Database Parser Projects",
                                                             "X12 File Conversion",
                                                             "Data Dictionary",
                                                             "View Parse Log",
                                                             "View Build Log",
                                                             "Documentation",
                                                             "Information"}));
    EXPECT_EQ(texts_of(exit), std::vector<std::string>{"Quit Application"});

    // The blank at the end of "Complete System Reference Manual " belongs to the expected text. A
    // clear command has an empty message, which is checked like any other.
    const std::pair<const char*, const char*> messages[] = {
        {"Database Parser", "X12 Database Parser"},
        {"ANSI X12 EDI Viewer", "ANSI X12 EDI Viewer"},
        {"DBF Viewer", "View DBF File"},
        {"Documentation", "Complete System Reference Manual "},
        {"Information", "Information about this system"},
        {"Clear Viewer File List", ""},
        {"X12 File Conversion", "Convert X12 to CSV or XML, or CSV or XML to X12"},
    };
    for (auto [caption, message] : messages)
        EXPECT_EQ(action_named(functions, caption)->statusTip(), message) << caption;
    EXPECT_EQ(action_named(exit, "Quit Application")->statusTip(), "Terminate This Application");
    // Not every item is listed: Database Parser, the ANSI X12 EDI Viewer, Documentation and the
    // clear commands are left out, so this loop says nothing about their state.
    for (const char* caption :
         {"Information", "View Parse Log", "View Build Log", "X12 File Conversion",
          "X12 File De-Identifier", "X12 File Information", "X12 File Compare", "DBF Viewer",
          "ODBC Viewer", "Database Parser Examples", "Database Parser Projects", "Data Dictionary"})
        EXPECT_TRUE(action_named(functions, caption)->isEnabled()) << caption;
}

TEST(MainWindow, SampleAndDictionaryEntriesOpenTheirWindows) {
    TempDir dir(true);
    MainWindow window({dir.path(), dir.path(), {}});
    const std::pair<Command, const char*> windows[] = {
        {Command::ParserExamples, "X12 Database Parser Examples"},
        {Command::ParserProjects, "X12 Database Parser Project Samples"},
        {Command::DataDictionary, "Data Dictionary"},
    };
    for (auto [command, title] : windows) {
        bool opened = false;
        // The handler has to be in place before the command runs, because the dialog must appear
        // and be closed inside run(). Accepting it lets run() return, and the flag then tells
        // whether a dialog with this title came up at all.
        test::on_dialog_titled(title, [&](QDialog* dialog) {
            opened = true;
            dialog->accept();
        });
        window.run(command);
        EXPECT_TRUE(opened) << title;
    }
}

TEST(MainWindow, MenuListsFollowTheirCommandAndClearingEmptiesMenuAndFile) {
    TempDir dir(true);
    // Each list is a section of the file, with its entries numbered from 1. The ODBC section is
    // there to show later that clearing one list leaves the others alone.
    write_file("ZKX12P08.mru",
               "[Database-Files]\n1=/in/a.x12\n2=/in/b.x12\n[ODBC-Table]\n1=claims\n");
    // The file must exist before the window is built, since the Functions menu is read below
    // without being opened first.
    MainWindow window({dir.path(), dir.path(), {}});
    QMenu* functions = menu_named(window, "Functions");
    std::vector<std::string> texts = texts_of(functions);
    // Guards the slice of the first five texts below against running past the end of a menu that
    // is too short.
    ASSERT_GE(texts.size(), 12u);
    // With entries present, the list sits between its command and its clear command, led by a
    // separator. The "&" before the number makes that digit the entry's keyboard shortcut in Qt.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{"Database Parser", "-", "&1 /in/a.x12", "&2 /in/b.x12",
                                        "Clear Database Parser File List"}));
    EXPECT_EQ(action_named(functions, "&1 /in/a.x12")->statusTip(),
              "Database Parser Most Recently Used Files..");

    window.run(Command::ClearDatabaseFiles);
    texts = texts_of(functions);
    // The separator goes together with the entries, so the clear command moves from index 4 up to
    // index 1, as on a start without a file.
    EXPECT_EQ(texts[1], "Clear Database Parser File List");
    // The emptied section loses its header too, while the ODBC section survives. The file was
    // written with plain newlines and comes back with CR LF, so it is rewritten as a whole.
    EXPECT_EQ(test::read_file("ZKX12P08.mru"), "[ODBC-Table]\r\n1=claims\r\n");
    // The toolbar's drop-down for the same list has to be empty as well, even though nobody has
    // opened it since.
    EXPECT_TRUE(window.CTLD48500D(kDatabaseFiles)->actions().isEmpty());
}

TEST(MainWindow, DropDownIsRebuiltFromTheFileEachTimeItOpens) {
    TempDir dir(true);
    MainWindow window({dir.path(), dir.path(), {}});
    QMenu* drop_down = window.CTLD48500D(kDatabaseFiles);
    // Emitting the signal stands for the user opening the menu, without showing a popup. The first
    // time there is no recent-list file, which has to give an empty menu and no error.
    emit drop_down->aboutToShow();
    EXPECT_TRUE(drop_down->actions().isEmpty());
    // This changes the file without going through the window. The entry can reach the drop-down
    // only if opening the menu reads the file again.
    CTLD48500E("ZKX12P08", "/in/new.x12", kDatabaseFiles);  // added while the program runs
    emit drop_down->aboutToShow();
    ASSERT_EQ(drop_down->actions().size(), 1);
    // The drop-down shows the bare path, without the "&1 " that the same entry has in the
    // Functions menu.
    EXPECT_EQ(drop_down->actions()[0]->text(), "/in/new.x12");
}

TEST(MainWindow, InformationScreenShowsTheFoldersOfThisMoment) {
    TempDir dir(true);
    std::vector<std::string> labels;
    on_next_dialog([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Information");
        // The texts are copied while the dialog exists, because the comparisons are made after
        // ZKINFO has returned and the labels may be gone. Empty labels are skipped.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty()) labels.push_back(label->text().toStdString());
        dialog->findChild<QPushButton*>()->click();  // "Continue"
    });
    // The start folder is an invented path and the data folder a real one, so that the two lines
    // cannot be mistaken for each other. The click on the button above is what lets this call
    // return.
    ZKINFO(nullptr, "ZKX12P08", "/where/it/started", dir.path(), "");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Data Directory : " + dir.path()),
              labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Base Directory : /where/it/started"),
              labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "   Version: 1.25C-31"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Tessaline"), labels.end());
}

TEST(MainWindow, QuitApplicationEndsAfterAboutOneSecond) {
    TempDir dir(true);
    MainWindow window({dir.path(), dir.path(), {}});
    window.show();
    QElapsedTimer clock;
    clock.start();
    // Triggering the action returns at once and leaves the exit screen open as a child of the
    // window, which is why it can be looked up by name on the next line.
    action_named(menu_named(window, "Exit"), "Quit Application")->trigger();
    auto* screen = window.findChild<QDialog*>("exit screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), "Model 2P08 Quorvane");
    EXPECT_TRUE(window.isVisible());  // the window still takes input meanwhile
    // The wait runs the event loop, without which the delayed end would not come. It stops as soon
    // as the window is hidden and gives up after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    // The bounds are loose on purpose of timing: Qt's coarse timers may be 5 percent off, so one
    // of 1000 ms can fire at 950, and a busy machine may add a good deal at the upper end.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LE(clock.elapsed(), 3000);
}

// The sample's files in `dir`, its tables built.
void copy_sample(const TempDir& dir) {
    // ZK_SAMPLES is the samples folder, fixed when the tests are built. copy_file throws when the
    // target exists, so this can run once per folder.
    for (const char* name : {"claims837p.x12", "claims837p.cfg", "sample.dbs"})
        std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/" + name, dir / name);
    // The schema script builds the tables in the same folder, and a parse needs them to be there.
    // ASSERT_TRUE works only in a void function and leaves just this helper; the calling test
    // carries on with the failure recorded.
    ASSERT_TRUE(
        CTL48501(dir / "sample.dbs", "/", dir.path()).starts_with("Build Tables Complete."));
}

// A function that returns a value cannot use ASSERT, so a table that fails to open is recorded
// with its message and counted as 0. Callers expect 5, so their own check fails as well.
std::uint64_t claims_written(const TempDir& dir) {
    auto table = dbf::Table::open(dir / "CLAIMS.dbf", {.access = dbf::Access::ReadOnly});
    EXPECT_TRUE(table.ok()) << table.status().message();
    return table.ok() ? table->record_count() : 0;
}

TEST(MainWindow, ParseStartedFromTheToolbarWritesItsTables) {
    TempDir dir(true);
    copy_sample(dir);
    platform::ScriptedUi ui;
    // Installed after it is declared, the scripted UI outlives its installation, since locals are
    // destroyed in reverse order. It answers file choosers from chosen_paths and keeps the
    // messages for the checks below.
    platform::ScopedUi installed(ui);
    // The paths are handed out in order, one per chooser. This order has to match the clicks
    // below: "File" takes the data file and "Select Schema" the script.
    ui.chosen_paths = {dir / "claims837p.x12", dir / "sample.dbs"};
    MainWindow window({dir.path(), dir.path(), {}});
    install_parser_dialogs(dir.path(), "ZKX12P08", &window);

    // Starts as true so that the check below also fails when the handler never ran.
    bool menus_enabled = true;
    on_next_dialog([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "X12 Tessaline Database Parser");
        // The state has to be read while the dialog is open, because the menus are enabled again
        // by the time the click on the toolbar button returns.
        menus_enabled = window.menuBar()->isEnabled();
        button_of(dialog, "File")->click();
        button_of(dialog, "Select Schema")->click();
        button_of(dialog, "Begin")->click();
    });
    window.findChild<QToolButton*>("Database Parser")->click();
    // The dialogs were installed with the address of this window, so they are taken out before the
    // window is destroyed at the end of the test.
    set_front_end_dialogs({});

    EXPECT_FALSE(menus_enabled);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back(), "Parse Complete. The log is in parse.log.");
    EXPECT_NE(test::read_file(dir / "parse.log").find("Table 2 - CLAIMS\r\n"), std::string::npos);
    EXPECT_EQ(claims_written(dir), 5u);
    // The parse has put its source at position 1 of the recent list. Positions count from 1, as in
    // the file.
    EXPECT_EQ(CTLD48500I("ZKX12P08", kDatabaseFiles, 1), dir / "claims837p.x12");
    EXPECT_FALSE(window.busy());
    EXPECT_TRUE(window.menuBar()->isEnabled());
}

// The menu passes the command-line parameters: given a type and a source it
// parses at once; otherwise the dialog opens with the source preset.
TEST(MainWindow, MenuHandsOverTheCommandLineParameters) {
    TempDir dir(true);
    copy_sample(dir);
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    // The first two parameters are the output types and the source. The third is left empty, and
    // the fourth names the schema that the toolbar test picks by hand.
    MainWindow window({dir.path(),
                       dir.path(),
                       {"X12,ODBC", dir / "claims837p.x12", "", "SCHEMA=" + (dir / "sample.dbs")}});
    install_parser_dialogs(dir.path(), "ZKX12P08", &window);
    // A dialog that opened anyway is noted and left.
    QTimer dialog_check;
    // A zero timer fires only once an event loop runs. If a modal dialog opened, its own loop
    // would deliver the timeout, and rejecting the dialog turns what would be a hang into a
    // failure. Without a dialog, activeModalWidget() is null and nothing happens.
    dialog_check.setSingleShot(true);
    QObject::connect(&dialog_check, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog opened: " << dialog->windowTitle().toStdString();
            dialog->reject();
        }
    });
    // Has to be started before the trigger, since the line after the trigger is not reached while
    // a modal dialog is open.
    dialog_check.start(0);
    action_named(menu_named(window, "Functions"), "Database Parser")->trigger();
    EXPECT_EQ(ui.messages().back(), "Parse Complete. The log is in parse.log.");
    EXPECT_EQ(claims_written(dir), 5u);
    set_front_end_dialogs({});
}

TEST(MainWindow, RecentEntriesOpenTheDialogWithTheEntryAsSource) {
    TempDir dir(true);
    write_file("ZKX12P08.mru", "[Database-Files]\n1=/in/a.x12\n2=/in/b.x12\n");
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    MainWindow window({dir.path(), dir.path(), {}});
    install_parser_dialogs(dir.path(), "ZKX12P08", &window);
    std::vector<std::string> presets;
    // Notes the source the dialog opened with, then leaves it. One registration serves one dialog,
    // so the handler is handed over again before the second entry is opened.
    auto leave = [&](QDialog* dialog) {
        presets.push_back(dialog->findChild<QLineEdit*>("source")->text().toStdString());
        button_of(dialog, "Exit")->click();
    };
    on_next_dialog(leave);
    // The second entry is opened from the menu and the first by its position, so the order of the
    // presets shows that both routes pick the entry asked for and not simply the top one.
    action_named(menu_named(window, "Functions"), "&2 /in/b.x12")->trigger();
    on_next_dialog(leave);
    window.CTLD48500G(kDatabaseFiles, 1);
    set_front_end_dialogs({});

    EXPECT_EQ(presets, (std::vector<std::string>{"/in/b.x12", "/in/a.x12"}));
    // "Exit" clears the type: nothing runs, and leaving says so.
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Parser Output Type Required.",
                                                       "Parser Output Type Required."}));
    // No sample tables are built in this test, so a CLAIMS.dbf could come only from a parse that
    // ran after all.
    EXPECT_FALSE(std::filesystem::exists(dir / "CLAIMS.dbf"));
}

TEST(MainWindow, OdbcViewerOpensBlankOrWithTheRememberedLoadOfAnEntry) {
    TempDir dir(true);
    // Settings kept under the configuration folder go to the temporary one, so the remembered load
    // neither reads nor changes those of the person running the tests.
    test::ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    // An empty file is a valid, empty SQLite database. Its sqlite_master table exists and has no
    // rows, which is where "0 Total Records" comes from below.
    write_file(dir / "claims.sqlite", "");
    // An empty string means success. This has to come before the window is built, because the
    // entry is later expected in the Functions menu, which is not refreshed by hand.
    ASSERT_EQ(remember_odbc_load("ZKX12P08", {"SQLite3", "", dir / "claims.sqlite", "sqlite_master",
                                              "", "pw", ""}),
              "");
    MainWindow window({dir.path(), dir.path(), {}});
    struct Seen {
        std::string title, table, dsn, password, record_status;
    };
    std::vector<Seen> seen;
    // Copies the field texts and leaves the dialog. It is used for the three routes in turn: the
    // toolbar button, the drop-down entry and the menu entry.
    auto look = [&](QDialog* dialog) {
        auto text = [&](const char* name) {
            return dialog->findChild<QLineEdit*>(name)->text().toStdString();
        };
        seen.push_back({dialog->windowTitle().toStdString(), text("Table"), text("DSN"),
                        text("Password"),
                        dialog->findChild<QLabel*>("record status")->text().toStdString()});
        button_of(dialog, "Exit")->click();
    };
    on_next_dialog(look);
    window.findChild<QToolButton*>("ODBC Viewer")->click();
    QMenu* drop_down = window.CTLD48500D(kOdbcTable);
    // The drop-down is filled when it is about to show, so it has to be announced before its
    // actions are counted.
    emit drop_down->aboutToShow();
    ASSERT_EQ(drop_down->actions().size(), 1);
    on_next_dialog(look);
    drop_down->actions()[0]->trigger();
    on_next_dialog(look);
    // The entry is labelled with the table name alone. The data source and the password have to
    // come from the remembered load.
    action_named(menu_named(window, "Functions"), "&1 sqlite_master")->trigger();

    // The entries are used by index below, so all three dialogs must have been seen.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "SQL ODBC Viewer");
    EXPECT_EQ(seen[0].table, "");
    EXPECT_EQ(seen[0].record_status, "Ready");
    for (const Seen& entry : {seen[1], seen[2]}) {
        EXPECT_EQ(entry.table, "sqlite_master");
        EXPECT_EQ(entry.dsn, dir / "claims.sqlite");
        EXPECT_EQ(entry.password, "pw");
        EXPECT_EQ(entry.record_status, "0 Total Records");  // loaded at once
    }
}

TEST(MainWindow, ViewerOpensItsRecentEntryAndTheFileJoinsTheLists) {
    TempDir dir(true);
    std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/claims837p.x12", dir / "claims837p.x12");
    const std::string path = dir / "claims837p.x12";
    // The path is the real copy in the temporary folder, because the viewer opens the file, unlike
    // the tests that merely look at a preset.
    write_file("ZKX12P08.mru", "[Viewer-Files]\n1=" + path + "\n");
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    MainWindow window({dir.path(), dir.path(), {}});
    std::vector<std::string> titles;
    auto leave = [&](QDialog* dialog) {
        titles.push_back(dialog->windowTitle().toStdString());
        button_of(dialog, "Exit")->click();
    };
    on_next_dialog(leave);
    window.CTLD48500G(kViewerFiles, 1);
    // The menu list starts empty here only when the entry is new to it.
    std::filesystem::remove(dir / "ZKX12P08.mru");
    on_next_dialog(leave);
    // The action still carries its path although the list file has just been deleted. Opening it
    // has to write the file anew, which the lookup of position 1 below confirms.
    action_named(menu_named(window, "Functions"), QString::fromStdString("&1 " + path))->trigger();
    EXPECT_EQ(titles, (std::vector<std::string>{"View X12 ", "View X12 "}));
    EXPECT_EQ(CTLD48500I(kProductId, kViewerFiles, 1), path);
    // No file chosen: the viewer ends at once.
    ui.chosen_paths = {""};
    window.run(Command::ViewX12File);
    // The chooser is still the last thing shown, so no message followed the empty answer. No
    // dialog handler is registered either, so a viewer that opened would hold up the test.
    EXPECT_EQ(ui.shown.back().kind, "file");
    EXPECT_EQ(ui.shown.back().title, "Select X12 File");
}

TEST(MainWindow, FileConversionOpensTheConversionDialog) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    MainWindow window({dir.path(), dir.path(), {}});
    install_parser_dialogs(dir.path(), "ZKX12P08", &window);
    std::string title;
    on_next_dialog([&](QDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        button_of(dialog, "Exit")->click();
    });
    action_named(menu_named(window, "Functions"), "X12 File Conversion")->trigger();
    set_front_end_dialogs({});
    // The conversion has a title of its own; the dialog from the toolbar says "X12 Tessaline
    // Database Parser".
    EXPECT_EQ(title, "X12 Tessaline Parser");
    // Leaving without an output type is noted in the log of the data folder.
    EXPECT_NE(test::read_file(dir / "parse.log").find(" - Parameter 1 empty. "), std::string::npos);
}

// Pictures of the main window and its dialogs, for a person to look at.
TEST(MainWindow, FileWindowsStayOpenBesideTheMainWindowOncePerKind) {
    TempDir dir(true);
    MainWindow window({dir.path(), dir.path(), {}});
    window.show();
    // These windows are not modal, so run() returns while they are open and both can be examined
    // side by side.
    window.run(Command::X12FileInformation);
    window.run(Command::X12FileCompare);
    QWidget* information = window.information_window();
    QWidget* compare = window.compare_window();
    ASSERT_TRUE(information && compare);
    EXPECT_TRUE(information->isVisible() && !information->isModal());
    EXPECT_EQ(information->windowTitle(), "X12 File Information");
    EXPECT_EQ(compare->windowTitle(), "X12 File Compare");
    // No system menu: only "Exit" closes them.
    EXPECT_FALSE(information->windowFlags() & Qt::WindowCloseButtonHint);
    window.run(Command::X12FileInformation);
    // A second command gives back the window that is already open, hence the comparison of the
    // pointers.
    EXPECT_EQ(window.information_window(), information);
    information->findChild<QPushButton*>("Exit")->click();
    // A closed window is deleted through a posted event, and no event loop is running here.
    // Sending the deferred deletions by hand makes the pointer null before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.information_window(), nullptr);
    window.run(Command::X12FileInformation);
    // Compared with null and not with the old pointer, because a new window may be given the
    // address of the deleted one.
    EXPECT_NE(window.information_window(), nullptr);
}

TEST(MainWindow, Screenshot) {
    const std::string folder = test::screenshot_folder();
    // Without a folder to save to, the test counts as skipped, not as passed.
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    auto save = [&](QWidget* widget, const char* name) {
        test::save_screenshot(widget, folder, name);
    };
    TempDir dir(true);
    copy_sample(dir);
    write_file("ZKX12P08.mru", "[Database-Files]\n1=/data/inbox/claims837p.x12\n");
    MainWindow window({dir.path(), dir.path(), {}});
    window.show();
    save(&window, "main_window.png");

    on_next_dialog([&](QDialog* dialog) {
        save(dialog, "information.png");
        dialog->accept();
    });
    window.run(Command::Information);

    platform::ScriptedUi scripted;
    install_parser_dialogs(dir.path(), "ZKX12P08", &window);
    {
        // The scripted UI answers file choosers for this block only; the progress window further
        // down is drawn by the Qt one.
        platform::ScopedUi installed(scripted);
        scripted.chosen_paths = {dir / "claims837p.x12", dir / "sample.dbs"};
        on_next_dialog([&](QDialog* dialog) {
            save(dialog, "database_parser_no_schema.png");
            button_of(dialog, "File")->click();
            button_of(dialog, "Select Schema")->click();
            save(dialog, "database_parser.png");
            // Rejecting leaves the dialog without a parse, which is enough for a picture.
            dialog->reject();
        });
        window.run(Command::DatabaseParser);

        on_next_dialog([&](QDialog* dialog) {
            // Each handler registers the next before it clicks the button that brings that dialog
            // up: "type -" leads to the source format, and "X12" there leads to the output type.
            // Registered later, a handler would come too late for its modal dialog.
            on_next_dialog([&](QDialog* format) {
                save(format, "source_format.png");
                on_next_dialog([&](QDialog* output) {
                    save(output, "parser_output_type.png");
                    button_of(output, "CSV")->click();
                });
                button_of(format, "X12")->click();
            });
            button_of(dialog, "type -")->click();
            dialog->findChild<QLineEdit*>("source")->setText("/data/inbox/claims837p.x12");
            dialog->findChild<QLineEdit*>("destination")->setText("/data/out");
            dialog->findChild<QLineEdit*>("options")->setText("HO,OW");
            save(dialog, "conversion_parser.png");
            dialog->reject();
        });
        window.run(Command::X12FileConversion);
    }
    set_front_end_dialogs({});

    // Shown without being run modally, so the picture can be taken from the next line.
    SelectTableDialog tables({"CLAIMS", "LINES", "PAYERS"}, &window);
    tables.show();
    save(&tables, "select_table.png");
    tables.close();

    {
        platform::ScopedUi installed(scripted);
        on_next_dialog([&](QDialog* dialog) {
            dialog->findChild<QCheckBox*>("strict")->setChecked(true);
            save(dialog, "deidentify.png");
            button_of(dialog, "Exit")->click();
        });
        window.run(Command::X12DeIdentifier);

        scripted.chosen_paths = {dir / "claims837p.x12"};
        window.run(Command::X12FileInformation);
        // The window hands out a plain QWidget, while select_file() belongs to the derived class.
        // The cast is unchecked and relies on the command above having opened that window.
        auto* information = static_cast<FileInformationWindow*>(window.information_window());
        information->select_file();
        save(information, "file_information.png");
        information->close();

        // De-identifying the sample writes DI_claims837p.x12 beside it, which the comparison below
        // takes as its second file. Without it there would be nothing to compare.
        ASSERT_TRUE(CTLD49200A(dir / "claims837p.x12"));
        scripted.chosen_paths = {dir / "claims837p.x12", dir / "DI_claims837p.x12"};
        window.run(Command::X12FileCompare);
        auto* compare = static_cast<FileCompareWindow*>(window.compare_window());
        compare->select_files();
        save(compare, "file_compare.png");
        compare->close();
    }

    test::write_dbf_fixture(dir / "CLAIMS.dbf", dbf::IndexKind::Ntx,
                            {"CLM0001", "CLM0002", "CLM0003", "CLM0004"});
    auto claims = DbfBrowser::open(dir / "CLAIMS.dbf");
    ASSERT_TRUE(claims.ok());
    {
        // The inner block ends the viewer before the table it shows is closed.
        DbfViewerDialog viewer(*claims, &window);
        viewer.show();
        save(&viewer, "dbf_viewer.png");
    }
    claims->close();

    platform::QtUi ui(&window);
    ui.progress_open("Please Wait..", "Loading File /data/inbox/claims837p.x12");
    ui.progress_set(42);
    save(ui.progress_window(), "progress.png");
    ui.progress_close();

    // Kept for the end because the command closes the window about a second later. The picture is
    // taken before that can happen, since no event loop has run in between.
    window.run(Command::QuitApplication);
    save(window.findChild<QDialog*>("exit screen"), "exit_screen.png");
}

}  // namespace
}  // namespace zk::shell
