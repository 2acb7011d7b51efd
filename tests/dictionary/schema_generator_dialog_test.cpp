// "Schema Generator", "Schema Editor", the table dialog and its "Add Field"
// dialogs offscreen, driven through their buttons with scripted choosers.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dictionary/schema_generator_dialog.h"
#include "dictionary/table_dialog.h"
#include "parser/schema.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::button_of;
using test::on_next_dialog;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;
using Texts = std::vector<std::string>;

Texts rows_of(QWidget* window, const char* name) {
    auto* list = window->findChild<QListWidget*>(QString::fromLatin1(name));
    EXPECT_NE(list, nullptr) << name;
    Texts rows;
    for (int i = 0; list && i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

QLineEdit* entry_of(QWidget* window, const char* name) {
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

// Every text a person can read in the window: titles, labels, buttons,
// check boxes, list rows and what the entry fields display.
std::string visible_text(QWidget* window) {
    std::string text = window->windowTitle().toStdString();
    for (auto* w : window->findChildren<QLabel*>()) text += "|" + w->text().toStdString();
    for (auto* w : window->findChildren<QAbstractButton*>()) text += "|" + w->text().toStdString();
    for (auto* w : window->findChildren<QLineEdit*>()) text += "|" + w->displayText().toStdString();
    for (auto* w : window->findChildren<QListWidget*>())
        for (int i = 0; i < w->count(); ++i) text += "|" + w->item(i)->text().toStdString();
    return text;
}

class SchemaWindows : public testing::Test {
  protected:
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};
    platform::ScriptedUi ui_;
    platform::ScopedUi installed_{ui_};

    std::string map(const std::string& name, const std::string& text) {
        write_file(dir_ / name, text);
        return dir_ / name;
    }
};

TEST_F(SchemaWindows, GeneratorShowsTransactionsAndOpensTheTextEditor) {
    const std::string map_835 = map("835.cfg", "FIELD=CLP01,20\r\n");
    const std::string schema = dir_ / "s.dbs";
    write_file(schema, "[transactions]\r\n835=" + map_835 + "\r\n");
    write_file(dir_ / "editor.sh", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$1\")/opened\"\n");
    std::filesystem::permissions(dir_ / "editor.sh", std::filesystem::perms::owner_all);
    ScopedEnv editor("VISUAL", dir_ / "editor.sh");

    SchemaGeneratorDialog dialog(schema, dir_.path());
    EXPECT_EQ(dialog.windowTitle(), "Schema Generator");
    Texts captions;
    for (auto* box : dialog.findChildren<QCheckBox*>())
        captions.push_back(box->text().toStdString());
    EXPECT_EQ(
        captions,
        (Texts{"837I Institutional Claims", "837P Professional Claims", "837D Dental Claims",
               "835 Remittance : Map=" + map_835, "276 Claim Status Inquiry",
               "277 Claim Status Response", "270 Eligibility Inquiry", "271 Eligibility Response",
               "278 Review Request", "278 Review Response", "834 Enrolment", "820 Payment Order"}));
    auto* box_835 = dialog.findChild<QCheckBox*>("835");
    EXPECT_TRUE(box_835->isChecked());
    EXPECT_TRUE(dialog.findChild<QLabel*>("information")
                    ->text()
                    .toStdString()
                    .starts_with("Schema Loaded.\n\n\nSchema File Name : \n" + schema));

    // Ticking asks for the map; no answer leaves a box without a map unticked.
    auto* box_276 = dialog.findChild<QCheckBox*>("276");
    box_276->click();
    EXPECT_FALSE(box_276->isChecked());
    ui_.chosen_paths = {map("276.cfg", "")};
    box_276->click();
    EXPECT_TRUE(box_276->isChecked());
    EXPECT_EQ(box_276->text().toStdString(),
              "276 Claim Status Inquiry : Map=" + (dir_ / "276.cfg"));
    box_835->click();
    EXPECT_EQ(box_835->text().toStdString(), "835 Remittance");

    button_of(&dialog, "Text Edit")->click();
    for (int i = 0; i < 50 && !std::filesystem::exists(dir_ / "opened"); ++i) QTest::qWait(50);
    EXPECT_EQ(read_file(dir_ / "opened"), schema + "\n");

    // Without a schema file there is nothing to open.
    SchemaGeneratorDialog fresh(dir_ / "missing.dbs", dir_.path());
    button_of(&fresh, "Text Edit")->click();
    EXPECT_EQ(ui_.messages(), Texts{"No Schema File Name."});
    button_of(&fresh, "Exit")->click();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
}

// A new schema from the generator through the editor and the table dialog:
// add a table with fields from a map, edit it, delete another, and never show
// or store the password in clear.
TEST_F(SchemaWindows, EditorAddsEditsAndDeletesTables) {
    const std::string map_835 =
        map("835.cfg", "FIELD=CLP01,20\r\nFIELD=CLP02,5\r\nFIELD=CLP03,9\r\nFIELD=CLP04,9\r\n");
    const std::string schema = dir_ / "new.dbs";
    const std::string secret = "S3cret;pw";
    ui_.chosen_paths = {map_835, schema};

    SchemaGeneratorDialog generator("", dir_.path());
    generator.findChild<QCheckBox*>("835")->click();

    on_next_dialog([&](QDialog* editor) {
        EXPECT_EQ(rows_of(editor, "Tables"), Texts{});
        on_next_dialog([&](QDialog* table) {
            EXPECT_EQ(table->windowTitle(), "Add Table");
            EXPECT_TRUE(table->findChild<QCheckBox*>("835")->isChecked());
            EXPECT_EQ(table->findChild<QPushButton*>("Update"), nullptr);
            entry_of(table, "Table Name")->setText("PAYMENTS  ");
            entry_of(table, "Database Driver")->setText("SQLite3");
            entry_of(table, "Data Set Name")->setText("zk.sqlite");
            entry_of(table, "User")->setText("zk");
            entry_of(table, "Password")->setText(QString::fromStdString(secret));
            EXPECT_EQ(entry_of(table, "Password")->echoMode(), QLineEdit::Password);
            EXPECT_EQ(entry_of(table, "Table Name")->maxLength(), 255);

            on_next_dialog([](QDialog* select) {
                EXPECT_EQ(select->windowTitle(), "Select a Transaction Type");
                EXPECT_EQ(rows_of(select, "Transaction"), Texts{"835 Remittance"});
                on_next_dialog([](QDialog* fields) {
                    EXPECT_EQ(fields->windowTitle(), "Add Field to Table");
                    EXPECT_EQ(rows_of(fields, "Field"),
                              (Texts{"CLP01", "CLP02", "CLP03", "CLP04"}));
                    fields->findChild<QListWidget*>("Field")->setCurrentRow(1);
                    button_of(fields, "Select Down")->click();
                    button_of(fields, "Add Field(s)")->click();
                });
                button_of(select, "Select")->click();
            });
            button_of(table, "Add Field")->click();
            EXPECT_EQ(rows_of(table, "Fields"), (Texts{"CLP02", "CLP03"}));
            EXPECT_EQ(table->findChild<QLabel*>("total")->text(),
                      "Total Number of Fields in Table : 2");

            on_next_dialog([](QDialog* select) {
                on_next_dialog([](QDialog* fields) {
                    button_of(fields, "Select All")->click();
                    button_of(fields, "Add Field(s)")->click();
                });
                button_of(select, "Select")->click();
            });
            button_of(table, "Add Field")->click();
            table->findChild<QListWidget*>("Fields")->setCurrentRow(0);
            button_of(table, "Delete Field")->click();  // CLP02, listed twice
            EXPECT_EQ(rows_of(table, "Fields"), (Texts{"CLP03", "CLP01", "CLP03", "CLP04"}));
            EXPECT_EQ(visible_text(table).find(secret), std::string::npos);
            button_of(table, "Continue")->click();
        });
        button_of(editor, "Add Table")->click();
        EXPECT_EQ(rows_of(editor, "Tables"), Texts{"PAYMENTS  "});

        // A second table, then an edit of the first that is dropped by "Exit".
        on_next_dialog([](QDialog* table) {
            button_of(table, "Continue")->click();  // no name yet
            entry_of(table, "Table Name")->setText("SCRATCH");
            entry_of(table, "Database Driver")->setText("DBF");
            button_of(table, "Continue")->click();
        });
        button_of(editor, "Add Table")->click();
        EXPECT_EQ(rows_of(editor, "Tables"), (Texts{"PAYMENTS  ", "SCRATCH"}));

        editor->findChild<QListWidget*>("Tables")->setCurrentRow(0);
        on_next_dialog([&](QDialog* table) {
            EXPECT_EQ(table->windowTitle(), "Edit Table");
            EXPECT_EQ(entry_of(table, "Table Name")->text(), "PAYMENTS  ");
            EXPECT_EQ(visible_text(table).find(secret), std::string::npos);
            entry_of(table, "User")->setText("other");
            button_of(table, "Update")->click();
        });
        button_of(editor, "Edit Table")->click();

        editor->findChild<QListWidget*>("Tables")->setCurrentRow(1);
        on_next_dialog([](QDialog* table) { button_of(table, "Delete")->click(); });
        button_of(editor, "Edit Table")->click();
        EXPECT_EQ(rows_of(editor, "Tables"), Texts{"PAYMENTS  "});
        button_of(editor, "Save Schema")->click();
        button_of(editor, "Exit")->click();
    });
    button_of(&generator, "Edit Schema")->click();

    EXPECT_EQ(generator.generator().schema_path(), schema);
    EXPECT_TRUE(generator.findChild<QLabel*>("information")
                    ->text()
                    .toStdString()
                    .starts_with("Schema Loaded."));
    EXPECT_EQ(ui_.messages(),
              (Texts{"Schema Saved:\n" + schema, "Table Name Required.", "Schema Saved:\n" + schema,
                     "SCRATCH Table Deleted", "Schema Saved:\n" + schema}));
    const std::string text = read_file(schema);
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
    std::vector<TableDef> tables = CTLD48400AD(schema);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, "PAYMENTS");
    EXPECT_EQ(tables[0].transaction_type, "835");
    EXPECT_EQ(tables[0].user, "other");
    EXPECT_EQ(tables[0].password, secret);
    EXPECT_EQ(tables[0].columns, (Texts{"CLP03", "CLP01", "CLP03", "CLP04"}));
    EXPECT_EQ(CTLD50900H(schema, "835"), map_835);
}

// "Exit" drops what was not saved; an edited table keeps the KEYFIELD= and
// OPTIONS= lines written by hand.
TEST_F(SchemaWindows, EditorExitDropsUnsavedChangesAndSaveKeepsHandWrittenLines) {
    const std::string schema = dir_ / "old.dbs";
    const std::string old_text =
        "TABLE=CLAIMS\r\nTRANSACTIONTYPE=837P\r\nDRIVER=DBF\r\nDIRECTORY=d\r\n"
        "KEYFIELD=CLAIMID\r\nOPTIONS=LOOKUP,INDEXCDX\r\nFIELD=CLAIMID\r\n";
    write_file(schema, old_text);

    {
        SchemaEditorDialog editor(schema, dir_.path(), {});
        EXPECT_EQ(rows_of(&editor, "Tables"), Texts{"CLAIMS"});
        on_next_dialog([](QDialog* table) { button_of(table, "Delete")->click(); });
        button_of(&editor, "Edit Table")->click();
        button_of(&editor, "Exit")->click();
    }
    EXPECT_EQ(read_file(schema), old_text);

    SchemaEditorDialog editor(schema, dir_.path(), {});
    on_next_dialog([](QDialog* table) {
        EXPECT_TRUE(table->findChild<QCheckBox*>("837P")->isChecked());
        entry_of(table, "Table Name")->setText("CLAIMS2");
        button_of(table, "Update")->click();
    });
    button_of(&editor, "Edit Table")->click();
    button_of(&editor, "Save Schema")->click();
    std::vector<TableDef> tables = CTLD48400AD(schema);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, "CLAIMS2");
    EXPECT_EQ(tables[0].transaction_type, "837P");
    EXPECT_EQ(tables[0].key_column, "CLAIMID");
    EXPECT_EQ(tables[0].options, "LOOKUP,INDEXCDX");
}

TEST_F(SchemaWindows, Screenshot) {
    const std::string folder = test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    auto save = [&](QWidget* widget, const char* name) {
        test::save_screenshot(widget, folder, name);
    };
    const std::string map_835 =
        map("835.cfg", "FIELD=CLP01,20\r\nFIELD=CLP02,5\r\nFIELD=CLP03,9\r\nFIELD=CLP04,9\r\n");
    const std::string map_837p = map("837P.cfg", "FIELD=CLAIMID,20\r\nFIELD=PATNAME,30\r\n");
    const std::string schema = dir_ / "claims.dbs";
    write_file(schema, "837P=" + map_837p + "\r\n835=" + map_835 +
                           "\r\nTABLE=CLAIMS\r\nTRANSACTIONTYPE=837P\r\nDRIVER=SQLite3\r\n"
                           "DSN=zk.sqlite\r\nUSER=zk\r\nPASSWORD=pw\r\nFIELD=CLAIMID\r\n"
                           "FIELD=PATNAME\r\nTABLE=PAYMENTS\r\nDRIVER=DBF\r\n");

    SchemaGeneratorDialog fresh("", dir_.path());
    fresh.show();
    save(&fresh, "schema_generator_new.png");
    fresh.accept();

    SchemaGeneratorDialog generator(schema, dir_.path());
    generator.show();
    save(&generator, "schema_generator.png");
    on_next_dialog([&](QDialog* editor) {
        save(editor, "schema_editor.png");
        on_next_dialog([&](QDialog* table) {
            save(table, "schema_edit_table.png");
            on_next_dialog([&](QDialog* select) {
                save(select, "schema_select_transaction.png");
                on_next_dialog([&](QDialog* fields) {
                    fields->findChild<QListWidget*>("Field")->setCurrentRow(0);
                    button_of(fields, "Select Down")->click();
                    save(fields, "schema_add_field.png");
                    button_of(fields, "Exit")->click();
                });
                button_of(select, "Select")->click();
            });
            button_of(table, "Add Field")->click();
            button_of(table, "Exit")->click();
        });
        button_of(editor, "Edit Table")->click();
        on_next_dialog([&](QDialog* table) {
            save(table, "schema_add_table.png");
            button_of(table, "Exit")->click();
        });
        button_of(editor, "Add Table")->click();
        button_of(editor, "Exit")->click();
    });
    button_of(&generator, "Edit Schema")->click();
}

}  // namespace
}  // namespace zk
