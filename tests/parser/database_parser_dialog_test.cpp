// "X12 Tessaline Database Parser" offscreen, driven through its buttons with
// scripted choosers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/recent_files.h"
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
using test::write_file;

// Looks the tree up by its Qt object name, "Tables", and reads column 0 of the top-level items
// only, so anything nested below a table would not appear in the result.
std::vector<std::string> tree_of(QDialog& dialog) {
    auto* tree = dialog.findChild<QTreeWidget*>("Tables");
    std::vector<std::string> entries;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        entries.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return entries;
}

// The label is found by its object name "status", not by its text, so the wording can change
// without breaking the lookup.
std::string status_of(QDialog& dialog) {
    return dialog.findChild<QLabel*>("status")->text().toStdString();
}

TEST(DatabaseParserDialog, ButtonsChooseSourceAndSchemaAndBuildTheTables) {
    TempDir dir(true);
    // The schema is copied into the temporary directory, which is also the dialog's current
    // folder, so the build.log and CLAIMS.dbf checked below are expected there.
    std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/sample.dbs", dir / "sample.dbs");
    write_file(dir / "claims.x12", "ISA");
    std::filesystem::create_directory(dir / "inbox");
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    // The scripted choosers hand these paths out in order, one per click: "File" gets claims.x12,
    // "Folder" gets inbox and "Select Schema" gets sample.dbs. Changing the order of the clicks
    // means changing this list too.
    ui.chosen_paths = {dir / "claims.x12", dir / "inbox", dir / "sample.dbs"};

    // The "ML" in the braces must show up in the options field. The empty second argument means no
    // schema, which gives the "Generate a Schema" status and the placeholder entry in the tree.
    DatabaseParserDialog dialog({"", "", "", "ML", ""}, "", dir.path(), "ZKX12P08");
    EXPECT_EQ(dialog.windowTitle(), "X12 Tessaline Database Parser");
    EXPECT_EQ(status_of(dialog), "You will need to Generate a Schema.");
    EXPECT_EQ(tree_of(dialog), std::vector<std::string>{"No schema loaded."});
    EXPECT_EQ(dialog.findChild<QTreeWidget*>("Tables")->headerItem()->text(0), "Tables");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("options")->text(), "ML");
    for (const char* name : {"Mapping Tool", "Schema Generator"})
        EXPECT_TRUE(button_of(&dialog, name)->isEnabled()) << name;

    // Each chosen source goes into the field and into "Database-Files".
    button_of(&dialog, "File")->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("source")->text().toStdString(), dir / "claims.x12");
    button_of(&dialog, "Folder")->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("source")->text().toStdString(), dir / "inbox");
    // Entries are numbered from 1 in the order they were chosen. The folder adds a second entry
    // here although it replaced the file in the source field.
    EXPECT_EQ(CTLD48500I("ZKX12P08", kDatabaseFiles, 1), dir / "claims.x12");
    EXPECT_EQ(CTLD48500I("ZKX12P08", kDatabaseFiles, 2), dir / "inbox");

    button_of(&dialog, "Select Schema")->click();
    EXPECT_EQ(status_of(dialog), dir / "sample.dbs Ready");
    // The sample schema holds two tables of the same name, and the tree must list both instead of
    // merging them.
    EXPECT_EQ(tree_of(dialog), (std::vector<std::string>{"CLAIMS", "CLAIMS"}));

    button_of(&dialog, "Build Tables")->click();
    // Stops the test when no message was shown, because the next lines call back() on these lists.
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages().back().starts_with("Build Tables Complete.")) << ui.messages().back();
    EXPECT_EQ(ui.shown.back().title, "Build Tables");
    EXPECT_TRUE(std::filesystem::exists(dir / "build.log"));
    EXPECT_TRUE(std::filesystem::exists(dir / "CLAIMS.dbf"));

    // The first three windows shown are the choosers, in click order; the "Build Tables" message
    // came after them. The folder chooser has an empty text where the file choosers carry their
    // pattern.
    const std::vector<std::pair<std::string, std::string>> choosers = {
        {"Select X12 File", "*.*"}, {"Source Folder", ""}, {"Select a Schema", "*.dbs"}};
    for (size_t i = 0; i < choosers.size(); ++i) {
        EXPECT_EQ(ui.shown[i].title, choosers[i].first);
        EXPECT_EQ(ui.shown[i].text, choosers[i].second);
    }

    button_of(&dialog, "Begin")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read after "Begin" has accepted the dialog. The source is the last one chosen, inbox, and
    // the schema is put in front of the typed options with a comma: "SCHEMA=<path>,ML".
    ParseRequest request = dialog.request();
    EXPECT_EQ(request.type, "X12,ODBC");
    EXPECT_EQ(request.source, dir / "inbox");
    EXPECT_EQ(request.options, "SCHEMA=" + (dir / "sample.dbs") + ",ML");
}

// "Schema Generator" opens the generator on the dialog's schema; a schema
// made and saved there becomes the dialog's.
TEST(DatabaseParserDialog, SchemaGeneratorMakesTheSchema) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    // The only scripted path; it serves as the file name when the editor saves.
    ui.chosen_paths = {dir / "made.dbs"};
    DatabaseParserDialog dialog({"", "", "", "", ""}, "", dir.path(), "ZKX12P08");

    // A handler must be registered before the click that opens its window. The editor opens from
    // within the generator, so its handler is registered inside the generator's handler, just
    // before "Edit Schema" is clicked.
    on_next_dialog([](QDialog* generator) {
        EXPECT_EQ(generator->windowTitle(), "Schema Generator");
        on_next_dialog([](QDialog* editor) {
            EXPECT_EQ(editor->windowTitle(), "Schema Editor");
            button_of(editor, "Save Schema")->click();
            button_of(editor, "Exit")->click();
        });
        button_of(generator, "Edit Schema")->click();
        button_of(generator, "Exit")->click();
    });
    button_of(&dialog, "Schema Generator")->click();
    EXPECT_EQ(dialog.schema_path(), dir / "made.dbs");
    EXPECT_EQ(status_of(dialog), dir / "made.dbs Ready");
    // The schema was saved without adding a table, so the tree shows a different placeholder from
    // the "No schema loaded." of a dialog without any schema.
    EXPECT_EQ(tree_of(dialog), std::vector<std::string>{"No tables defined in schema."});
}

// Installed as the front-end's dialog: "Begin" runs the parse, which writes
// the tables and the parse log; "Exit" runs nothing.
TEST(DatabaseParserDialog, TheFrontEndRunsWhatTheDialogBegins) {
    TempDir dir(true);
    for (const char* name : {"claims837p.x12", "claims837p.cfg", "sample.dbs"})
        std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/" + name, dir / name);
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    install_parser_dialogs(dir.path(), "ZKX12P08", nullptr);
    FrontEndCall call;
    call.current_folder = dir.path();
    call.mode = 3;
    call.source = dir / "claims837p.x12";
    call.schema_path = dir / "sample.dbs";

    // First call: leaving by "Exit" must run the engine zero times and show only the output type
    // message.
    on_next_dialog([](QDialog* dialog) { button_of(dialog, "Exit")->click(); });
    FrontEndResult left = CTLD48503(call);
    EXPECT_EQ(left.engine_runs, 0);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Parser Output Type Required."});

    // Second call with the same FrontEndCall: the dialog must open already filled with its source
    // and schema. The captures by reference hold because CTLD48503 returns before call and dir go
    // out of scope.
    on_next_dialog([&](QDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>("source")->text().toStdString(), call.source);
        EXPECT_EQ(status_of(*dialog), dir / "sample.dbs Ready");
        button_of(dialog, "Build Tables")->click();
        button_of(dialog, "Begin")->click();
    });
    FrontEndResult result = CTLD48503(call);
    // Puts an empty set of dialogs back, so that a later test calling CTLD48503 does not get this
    // one's dialog and its temporary folder.
    set_front_end_dialogs({});
    EXPECT_TRUE(result.ok()) << result.problems.front();
    EXPECT_EQ(result.engine_runs, 1);
    std::string log = test::read_file(dir / "parse.log");
    EXPECT_NE(log.find(" - The source is a file."), std::string::npos);
    // The second of the sample schema's two tables, both named CLAIMS.
    EXPECT_NE(log.find("Table 2 - CLAIMS\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "CLAIMS.dbf"));
}

// "Mapping Tool" opens the tool on the current folder, and on the schema's
// folder once a schema was selected.
TEST(DatabaseParserDialog, MappingToolOpensOnTheCurrentOrTheSchemaFolder) {
    TempDir dir(true);
    std::filesystem::create_directory(dir / "schemas");
    write_file(dir / "schemas/s.dbs", "");
    write_file(dir / "schemas/m.cfg", "FIELD=A,1,NM1\r\n");
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    ui.chosen_paths = {dir / "schemas/s.dbs"};
    // The schema handed in does not count as selected.
    DatabaseParserDialog dialog({"", "", "", "", ""}, dir / "schemas/s.dbs", dir.path(),
                                "ZKX12P08");

    std::vector<std::string> captions;
    // Used for both openings. It is registered anew before each click, since one registration
    // covers one dialog, and it collects the captions in order for the comparison at the end.
    auto look = [&](QDialog* tool) {
        EXPECT_EQ(tool->windowTitle(), "Parser Mapping Tool");
        captions.push_back(tool->findChild<QLabel*>("folder caption")->text().toStdString());
        button_of(tool, "Exit")->click();
    };
    on_next_dialog(look);
    button_of(&dialog, "Mapping Tool")->click();
    button_of(&dialog, "Select Schema")->click();
    on_next_dialog(look);
    button_of(&dialog, "Mapping Tool")->click();
    // The first caption is the current folder although a schema was handed in; only the click on
    // "Select Schema" moves the tool to the schemas folder. Both captions end in a slash.
    EXPECT_EQ(captions, (std::vector<std::string>{"Working Folder : " + dir.path() + "/",
                                                  "Working Folder : " + dir / "schemas/"}));
}

}  // namespace
}  // namespace zk
