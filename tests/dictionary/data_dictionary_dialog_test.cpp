// The "Data Dictionary" window and its table and field dialogs offscreen,
// over real DBF tables in a scratch folder.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/ini_file.h"
#include "dictionary/data_dictionary_dialog.h"
#include "platform/secrets.h"
#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::button_of;
using test::on_dialog_titled;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;
using Texts = std::vector<std::string>;

// Reads the direct children only, so an assertion compares one depth of the tree and stays
// unaffected by what hangs below it.
Texts level(QTreeWidgetItem* parent) {
    Texts texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts.push_back(parent->child(i)->text(0).toStdString());
    return texts;
}

// Entries are found by object name, which is the caption in the table dialog and the column name
// in the field dialog. A missing entry is reported by that name.
QLineEdit* entry(QDialog* dialog, const char* name) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

// Members are built in the order of declaration: the scratch folder must exist before the
// environment entry that points into it, and the scripted UI before the scope that refers to it.
// Destruction runs the other way round. Pointing XDG_CONFIG_HOME at the scratch folder keeps the
// tests away from the user's own configuration.
class DictionaryWindows : public ::testing::Test {
  protected:
    DictionaryWindows() : keys_("XDG_CONFIG_HOME", dir_ / "config"), scoped_(ui_) {}
    TempDir dir_;
    ScopedEnv keys_;
    platform::ScriptedUi ui_;
    platform::ScopedUi scoped_;
};

TEST_F(DictionaryWindows, CreateBuildAddShowAndEdit) {
    DataDictionaryWindow window(dir_.path());
    EXPECT_EQ(window.windowTitle(), "Data Dictionary");
    QTreeWidgetItem* root = window.left()->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Primary Table");
    // No definition file exists yet, so the tree offers to create the first table.
    EXPECT_EQ(level(root), (Texts{"Create a Primary Table", "Options"}));

    // "Create a Primary Table" with the presets and a password.
    on_dialog_titled("Create a Primary Table", [](QDialog* dialog) {
        EXPECT_EQ(entry(dialog, "Table Name")->text(), "Data_Dictionary");
        EXPECT_EQ(entry(dialog, "Folder")->text(), "\\dd");
        EXPECT_EQ(entry(dialog, "File")->text(), "Data_Dictionary");
        EXPECT_EQ(dialog->findChild<QComboBox*>("Database Type")->currentText(), "DBF");
        EXPECT_EQ(entry(dialog, "Password")->echoMode(), QLineEdit::Password);
        entry(dialog, "Password")->setText("pw;1");
        button_of(dialog, "Create Table")->click();
    });
    // The handler has to be set before this call, because the dialog opens and is answered inside
    // it. The checks below then read what its button wrote.
    window.select_left("Create a Primary Table");
    const std::string definition = dir_ / "test1.ini";
    EXPECT_EQ(ini_read(definition, "Tables", "1"), "Data_Dictionary");
    EXPECT_TRUE(secrets::is_protected(ini_read(definition, "Data_Dictionary", "Password")));
    // The root is fetched anew after each action, so the test never relies on an item from before
    // the tree changed.
    root = window.left()->topLevelItem(0);
    EXPECT_EQ(level(root), (Texts{"Data_Dictionary", "Options"}));
    // The table is declared but has no DBF yet, so building it is the only entry. Once built, this
    // gives way to the field list and the entry for adding a field.
    EXPECT_EQ(level(root->child(0)), Texts{"Build Table for Data_Dictionary"});

    window.select_left("Build Table for Data_Dictionary");
    root = window.left()->topLevelItem(0);
    EXPECT_EQ(level(root->child(0)),
              (Texts{"Available Fields (0)", "Add Field to Data_Dictionary"}));

    on_dialog_titled("Add Field", [](QDialog* dialog) {
        entry(dialog, "FIELDNAME")->setText("SUBID");
        entry(dialog, "WIDTH")->setText("16");
        entry(dialog, "SEGMENT")->setText("NM1");
        entry(dialog, "SEGQUAL")->setText("IL");
        EXPECT_EQ(entry(dialog, "SEGMENT")->maxLength(), 5);
        button_of(dialog, "Add")->click();
    });
    window.select_left("Add Field to Data_Dictionary");
    root = window.left()->topLevelItem(0);
    // A field entry carries its record number, counted from 1, and the name of its table.
    EXPECT_EQ(level(root->child(0)->child(0)), Texts{"(1-Data_Dictionary) SUBID"});

    window.select_left("(1-Data_Dictionary) SUBID");
    QTreeWidgetItem* shown = window.right()->topLevelItem(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(0), "(1-Data_Dictionary) SUBID");
    // Only filled columns appear, each with its value as a child. The four values entered above
    // therefore give four captions, and the description is absent until the edit below fills it.
    EXPECT_EQ(level(shown), (Texts{"Field Name", "Field Width", "Segment", "Segment Qualifier"}));
    EXPECT_EQ(level(shown->child(3)), Texts{"IL"});

    on_dialog_titled("Edit Field in Data_Dictionary", [](QDialog* dialog) {
        EXPECT_EQ(entry(dialog, "FIELDNAME")->text(), "SUBID");
        entry(dialog, "DESC")->setText("Subscriber id");
        button_of(dialog, "Update")->click();
    });
    // Selecting the shown entry opens the edit dialog. After the update the right tree is empty,
    // so the old item must not be used again; the field is selected anew to read the changed
    // record.
    window.select_right(shown);
    EXPECT_EQ(window.right()->topLevelItemCount(), 0);
    window.select_left("(1-Data_Dictionary) SUBID");
    EXPECT_EQ(level(window.right()->topLevelItem(0))[1], "Field Description");
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(DictionaryWindows, TableDialogImportsAMapIntoItsTable) {
    DictionaryTable table;
    table.name = "Claims";
    // The table is declared and its DBF built directly, without the windows, because the import
    // needs a DBF to write to.
    ASSERT_TRUE(add_dictionary_table(dir_ / "test1.ini", table));
    ASSERT_TRUE(CTL51300C(dir_ / "Claims.dbf"));
    write_file(dir_ / "claims.cfg", "FIELD=CLAIMID,20,CLM,,,1\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n");
    // The name of an existing table opens the dialog for an update: the name is locked and the
    // button reads Update Table. The screenshot test below passes an empty name to get the form
    // for a new table.
    DictionaryTableDialog dialog(dir_.path(), "Claims", "Claims");
    EXPECT_TRUE(entry(&dialog, "Table Name")->isReadOnly());
    EXPECT_NE(dialog.findChild<QPushButton*>("Update Table"), nullptr);
    // The path must be waiting before the import asks for it. No answer is queued for the
    // question, so the import goes ahead on the scripted UI's default.
    ui_.chosen_paths = {dir_ / "claims.cfg"};
    dialog.import_map_chosen();
    EXPECT_EQ(ui_.shown.front().text, "Import Map?");
    EXPECT_EQ(read_field_records(dir_ / "Claims.dbf").size(), 2u);
}

TEST_F(DictionaryWindows, Screenshot) {
    const std::string folder = test::screenshot_folder();
    if (folder.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    DictionaryTable table;
    table.name = "Data_Dictionary";
    table.file_name = "Data_Dictionary";
    table.directory = "\\dd";
    ASSERT_TRUE(add_dictionary_table(dir_ / "test1.ini", table));
    // Only the name changes, so the second entry keeps the file name and folder of the first.
    table.name = "Remits";
    ASSERT_TRUE(add_dictionary_table(dir_ / "test1.ini", table));
    ASSERT_TRUE(CTL51300C(dir_ / "Data_Dictionary.dbf"));
    write_file(dir_ / "claims.cfg",
               "FIELD=CLAIMID,20,CLM,,,1,,,,0,,Claim Number\r\n"
               "FIELD=SUBID,16,NM1,IL,2,9,,CLAIMID,,7,,Member ID\r\n"
               "FIELD=PROC1,8,SV1,,,1,2,CLAIMID,,0,1,Procedure 1\r\n");
    // The result is the number of FIELD lines stored, here 3.
    ASSERT_EQ(CTL51300A(dir_ / "claims.cfg", dir_ / "Data_Dictionary.dbf"), 3);

    DataDictionaryWindow window(dir_.path());
    window.select_left("(2-Data_Dictionary) SUBID");
    window.show();
    test::save_screenshot(&window, folder, "data_dictionary.png");

    DictionaryTableDialog create(dir_.path(), "Create a Primary Table", "");
    create.show();
    test::save_screenshot(&create, folder, "data_dictionary_table.png");
    create.reject();

    // Index 1 of the records read is record number 2: the vector counts from 0, the dialog's last
    // argument from 1.
    FieldDialog field(dir_ / "Data_Dictionary.dbf", "Edit Field in Data_Dictionary",
                      read_field_records(dir_ / "Data_Dictionary.dbf")[1], 2);
    field.show();
    test::save_screenshot(&field, folder, "data_dictionary_field.png");
}

}  // namespace
}  // namespace zk
