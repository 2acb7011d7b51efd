// The "SQL ODBC Viewer" window offscreen: its controls, loading a table of
// SQLite or PostgreSQL, the column listing, stepping through rows with the
// status texts, a failed connection, remembered loads and "Clear MRU".
#include "utilities/odbc_viewer_dialog.h"

#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/recent_files.h"
#include "platform/secrets.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/private_odbc_ini.h"
#include "support/test_support.h"
#include "utilities/odbc_viewer_fixture.h"

namespace zk {
namespace {

using test::Kind;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;

// Drives the viewer as a user would, by filling fields, clicking buttons found by caption and
// reading back the list and the two status texts. A load goes from the fields to the database and
// into the remembered list, whose passwords are kept apart in a password store. Tests that need a
// database run once per backend, against tables made by the fixture, while the rest use only files
// in a folder of their own. The private ODBC configuration is registered here before main, so that
// it is ready when the first connection is made.
[[maybe_unused]] ::testing::Environment* const odbc_ini =
    ::testing::AddGlobalTestEnvironment(new test::PrivateOdbcIni);

constexpr std::string_view kId = "ZKX12P08";

// Converts the rows to plain strings so that a whole list can be compared at once; an empty value
// keeps its place as an empty string.
std::vector<std::string> lines_of(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// Reads the remembered tables as the open window shows them, which can differ from what the file
// holds by then.
std::vector<std::string> recent_of(const OdbcViewerDialog& dialog) {
    std::vector<std::string> lines;
    for (int i = 0; i < dialog.recent()->topLevelItemCount(); ++i)
        lines.push_back(dialog.recent()->topLevelItem(i)->text(0).toStdString());
    return lines;
}

// Captions double as object names. A missing button is reported here with its caption, before the
// caller uses the null pointer.
QPushButton* button(const OdbcViewerDialog& dialog, const char* caption) {
    auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(caption));
    EXPECT_NE(b, nullptr) << caption;
    return b;
}

// Sets all seven fields, so values from an earlier load cannot linger. Nothing is loaded until the
// button is clicked.
void fill(OdbcViewerDialog& dialog, const OdbcLoad& load) {
    auto set = [&](const char* name, const std::string& value) {
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))
            ->setText(QString::fromStdString(value));
    };
    set("Driver", load.driver);
    set("Server", load.server);
    set("DSN", load.dsn);
    set("Table", load.table);
    set("User", load.user);
    set("Password", load.password);
    set("Options", load.options);
}

// Each case in its own current folder, with a password store of its own.
class OdbcViewerWindow : public ::testing::Test {
  protected:
    // The order of these members matters: config_ builds its path from dir_, and installed_ refers
    // to ui_. Destruction runs in reverse, so the UI is uninstalled and the variable restored
    // before the folder object goes.
    TempDir dir_{true};
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};
    platform::ScriptedUi ui_;
    platform::ScopedUi installed_{ui_};
};

TEST_F(OdbcViewerWindow, OpensWithEveryControlBlankFieldsAndReadyStatuses) {
    // Number 2 is left out on purpose: the list must show a blank item there, so that an item's
    // position still matches its number in the file.
    write_file("ZKX12P08.mru", "[ODBC-Table]\n1=CLAIMS\n3=LINES\n");
    OdbcViewerDialog dialog(kId, {});
    EXPECT_EQ(dialog.windowTitle(), "SQL ODBC Viewer");
    std::vector<std::string> labels;
    // Only labels tied to an input field count as captions; other labels in the window are passed
    // over.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy()) labels.push_back(label->text().toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Driver:", "Server:", "DSN:", "Table:", "User:",
                                                "Password:", "Options:"}));
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        EXPECT_EQ(field->maxLength(), 255) << field->objectName().toStdString();
        EXPECT_TRUE(field->text().isEmpty());
    }
    EXPECT_EQ(dialog.findChild<QLineEdit*>("Password")->echoMode(), QLineEdit::Password);
    for (const char* caption :
         {"Exit", "Load Table", "Fields", "Previous Record", "Next Record", "Clear MRU"})
        EXPECT_TRUE(button(dialog, caption)->isEnabled());
    EXPECT_EQ(dialog.recent()->headerItem()->text(0), "MRU Tables");
    EXPECT_EQ(recent_of(dialog), (std::vector<std::string>{"CLAIMS", "", "LINES"}));
    EXPECT_EQ(dialog.list()->count(), 0);
    EXPECT_EQ(dialog.field_status(), "Ready");
    EXPECT_EQ(dialog.record_status(), "Ready");

    // Nothing loaded: stepping moves nothing and says so.
    button(dialog, "Next Record")->click();
    EXPECT_EQ(lines_of(dialog.list()), std::vector<std::string>{"Table Not Loaded"});
    EXPECT_EQ(dialog.record(), 0);
    EXPECT_EQ(dialog.record_status(), "");
}

// Adds the tables of one backend to the window fixture; the parameter chooses SQLite or
// PostgreSQL.
class OdbcViewerWindowDatabase : public OdbcViewerWindow,
                                 public ::testing::WithParamInterface<Kind> {
  protected:
    // The process id in the prefix keeps test programs that share a PostgreSQL server from
    // touching each other's tables. A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        prefix_ = "V" + std::to_string(::getpid());
        if (!test::odbc_viewer_tables(GetParam(), dir_.path(), prefix_, load_))
            GTEST_SKIP() << "ZK_PG_CONNECTION names no PostgreSQL server";
    }
    // Column names as the database keeps them: PostgreSQL folds them.
    std::string column(const std::string& name) const {
        // An unquoted NAME1 is stored by PostgreSQL as name1, so the expected listing must follow
        // the backend.
        return GetParam() == Kind::kPostgres ? QString::fromStdString(name).toLower().toStdString()
                                             : name;
    }
    std::string prefix_;
    OdbcLoad load_;
};

TEST_P(OdbcViewerWindowDatabase, LoadListsColumnsStepsThroughRowsAndRemembersTheLoad) {
    OdbcViewerDialog dialog(kId, {});
    OdbcLoad padded = load_;
    padded.table = "  " + load_.table + " ";  // the fields are trimmed for the load
    fill(dialog, padded);
    button(dialog, "Load Table")->click();
    // On failure the first UI text is printed, as it may tell why the load did not succeed.
    ASSERT_TRUE(dialog.table().loaded()) << (ui_.shown.empty() ? "" : ui_.shown[0].text);
    const std::vector<std::string> columns{"Field=" + column("NAME1") + "  Type=C Len=10.0",
                                           "Field=" + column("AMT") + "  Type=N Len=8.2"};
    EXPECT_EQ(lines_of(dialog.list()), columns);
    EXPECT_EQ(dialog.field_status(), "Field 1 of 2");
    EXPECT_EQ(dialog.record_status(), "3 Total Records");
    // The status counts from 1 while list rows count from 0, so row 1 reads as field 2.
    dialog.list()->setCurrentRow(1);
    EXPECT_EQ(dialog.field_status(), "Field 2 of 2");

    // Previous right after loading shows row 1; Next on the last row stays.
    struct Step {
        const char* button;
        std::vector<std::string> lines;
        const char* status;
    };
    // Numbers in the database's text form: PostgreSQL keeps the scale.
    const std::string anne_amount = GetParam() == Kind::kPostgres ? "1.50" : "1.5";
    // The record number runs 1, 2, 3, 3, stays 3 while the columns are listed, then goes to 2. The
    // "Fields" step shows that switching the list does not lose the position, since "Previous
    // Record" goes on from 3 and not from the start.
    const Step steps[] = {
        {"Previous Record", {"ANNE", anne_amount}, "Record 1 of 3"},
        {"Next Record", {"BEN", ""}, "Record 2 of 3"},
        {"Next Record", {"CARL", "3.25"}, "Record 3 of 3"},
        {"Next Record", {"CARL", "3.25"}, "Record 3 of 3"},
        {"Fields", columns, "Record 3 of 3"},
        {"Previous Record", {"BEN", ""}, "Record 2 of 3"},
    };
    for (const Step& step : steps) {
        button(dialog, step.button)->click();
        EXPECT_EQ(lines_of(dialog.list()), step.lines) << step.button;
        EXPECT_EQ(dialog.record_status(), step.status) << step.button;
    }

    // A table without rows: "Next Record" stays at 0.
    fill(dialog, {load_.driver, load_.server, load_.dsn, prefix_ + "EMPTY", load_.user,
                  load_.password, load_.options});
    // Loading into the same window must replace the earlier table and its position: the record
    // number was 2 and has to end at 0.
    button(dialog, "Load Table")->click();
    EXPECT_EQ(dialog.record_status(), "0 Total Records");
    button(dialog, "Next Record")->click();
    EXPECT_EQ(lines_of(dialog.list()), std::vector<std::string>{"No Records In Table"});
    EXPECT_EQ(dialog.record(), 0);

    // Both loads are remembered; the password only in the store.
    EXPECT_EQ(CTLD48500H(kId, kOdbcTable),
              (std::vector<std::string>{load_.table, prefix_ + "EMPTY"}));
    // Entry numbers start at 1 and the earlier load comes first, so entry 1 is the table with
    // rows, remembered without the blanks typed around its name.
    EXPECT_EQ(recent_odbc_load(kId, 1).dsn, load_.dsn);
    EXPECT_EQ(recent_odbc_load(kId, 1).password, load_.password);
    // Searching for an empty string succeeds at position 0, so without this guard a load that has
    // no password would fail the check.
    if (!load_.password.empty()) {
        EXPECT_EQ(read_file("ZKX12P08.mru").find(load_.password), std::string::npos);
    }
    // The list of the open window is not refreshed.
    EXPECT_TRUE(recent_of(dialog).empty());
}

TEST_P(OdbcViewerWindowDatabase, AFailedConnectionShowsWhyAndLeavesNothingLoaded) {
    OdbcViewerDialog dialog(kId, {});
    OdbcLoad broken = load_;
    // Only the driver name is changed, so the failure comes from connecting and not from the
    // table.
    broken.driver = "No Such Driver";
    fill(dialog, broken);
    button(dialog, "Load Table")->click();
    ASSERT_EQ(ui_.messages().size(), 1u);
    // Only the start is fixed; the rest of the message is left open.
    EXPECT_TRUE(ui_.messages()[0].starts_with("Unable connect to server\n")) << ui_.messages()[0];
    EXPECT_EQ(lines_of(dialog.list()), std::vector<std::string>{"Table Not Loaded"});
    // Both statuses turn blank after a failed load; "Ready" belongs to a window where nothing has
    // been tried.
    EXPECT_EQ(dialog.field_status(), "");
    EXPECT_EQ(dialog.record_status(), "");

    // A table that is not there: the same state, without a message.
    OdbcLoad missing = load_;
    missing.table = "NOSUCH";
    fill(dialog, missing);
    button(dialog, "Load Table")->click();
    // The count is still 1 from the failed connection, which shows that the missing table added no
    // message.
    EXPECT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(lines_of(dialog.list()), std::vector<std::string>{"Table Not Loaded"});
    EXPECT_EQ(dialog.record_status(), "");
    // Failed loads are remembered too.
    EXPECT_EQ(CTLD48500H(kId, kOdbcTable), (std::vector<std::string>{load_.table, "NOSUCH"}));
}

TEST_P(OdbcViewerWindowDatabase, ARememberedLoadOpensByItsTableAndFillsTheFieldsOnDoubleClick) {
    // Gives the load a password where it has none, so that the trip through the password store is
    // tested on both backends.
    load_.password = load_.password.empty() ? "unused-by-sqlite" : load_.password;
    ASSERT_EQ(remember_odbc_load(kId, load_), "");
    {
        // The table alone: the viewer takes the rest from its list and loads.
        OdbcLoad given;
        // With only the table set, every other value shown by the dialog must have come from the
        // remembered entry, the password included.
        given.table = load_.table;
        OdbcViewerDialog dialog(kId, given);
        EXPECT_TRUE(dialog.table().loaded());
        EXPECT_EQ(dialog.record_status(), "3 Total Records");
        EXPECT_EQ(dialog.fields().password, load_.password);
        EXPECT_EQ(dialog.fields().dsn, load_.dsn);
    }
    OdbcViewerDialog dialog(kId, {});
    // Opening without a given load only lists the remembered tables; it does not connect by
    // itself.
    EXPECT_FALSE(dialog.table().loaded());
    ASSERT_EQ(recent_of(dialog), std::vector<std::string>{load_.table});
    QTreeWidgetItem* item = dialog.recent()->topLevelItem(0);
    // The signal is emitted directly, so the handler runs at once without a visible window or
    // mouse events.
    emit dialog.recent()->itemDoubleClicked(item, 0);
    OdbcLoad shown = dialog.fields();
    EXPECT_EQ(shown.table, load_.table);
    EXPECT_EQ(shown.driver, load_.driver);
    EXPECT_EQ(shown.dsn, load_.dsn);
    EXPECT_EQ(shown.user, load_.user);
    EXPECT_EQ(shown.password, load_.password);
    EXPECT_EQ(shown.options, load_.options);
    EXPECT_FALSE(dialog.table().loaded());  // nothing until "Load Table"
    button(dialog, "Load Table")->click();
    EXPECT_TRUE(dialog.table().loaded());
}

INSTANTIATE_TEST_SUITE_P(Backends, OdbcViewerWindowDatabase,
                         ::testing::Values(Kind::kSqlite, Kind::kPostgres), test::kind_name);

TEST_F(OdbcViewerWindow, ClearMruAsksAndKeepsTheOpenListAsItWas) {
    write_file("ZKX12P08.mru", "[Viewer-Files]\n1=/v/a.x12\n[ODBC-Table]\n1=CLAIMS\n");
    // CLAIMS already holds number 1, so this load becomes number 2 and its password is stored
    // under that number, the one asked for after clearing.
    ASSERT_EQ(remember_odbc_load(kId, {"SQLite3", "", "a.db", "LINES", "", "pw", ""}), "");
    OdbcViewerDialog dialog(kId, {});
    // Queues a yes for the confirmation, which has to be given before the click because the
    // question is answered during it.
    ui_.answers = {true};
    button(dialog, "Clear MRU")->click();
    EXPECT_EQ(ui_.shown.at(0).text, "Are you sure?");
    // Only the ODBC section goes; the viewer's own files stay. The file is written back with CR LF
    // although it was created with bare LF.
    EXPECT_EQ(read_file("ZKX12P08.mru"), "[Viewer-Files]\r\n1=/v/a.x12\r\n");
    EXPECT_FALSE(secrets::fetch(odbc_password_name(kId, 2)).found);
    // The window still shows both tables because its list was filled before the clearing.
    EXPECT_EQ(recent_of(dialog), (std::vector<std::string>{"CLAIMS", "LINES"}));
}

// A picture of the window with a table loaded, for a person to look at.
TEST_F(OdbcViewerWindow, Screenshot) {
    const std::string folder = zk::test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    OdbcLoad load;
    ASSERT_TRUE(test::odbc_viewer_tables(Kind::kSqlite, dir_.path(), "", load));
    // Set only after the tables exist, so that the picture shows a masked password in its field.
    load.password = "secret";
    remember_odbc_load(kId, load);
    // A second remembered entry gives the list more than one row; it is never connected to.
    remember_odbc_load(
        kId, {"PostgreSQL Unicode", "db.example", "claims", "LINES", "clerk", "pw", "CONN0"});
    OdbcViewerDialog dialog(kId, {});
    fill(dialog, load);
    button(dialog, "Load Table")->click();
    // Switches the list from the column listing to the values of a row before the picture is
    // taken.
    button(dialog, "Next Record")->click();
    dialog.show();
    test::save_screenshot(&dialog, folder, "odbc_viewer.png");
}

}  // namespace
}  // namespace zk
