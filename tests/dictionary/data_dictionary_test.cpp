// The data dictionary over real DBF tables: the definition file with its
// protected passwords, building tables, importing maps, adding and editing
// field records, and the trees.
#include "dictionary/data_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/ini_file.h"
#include "platform/dbf/dbf.h"
#include "platform/secrets.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;
using Texts = std::vector<std::string>;

// Sets columns by name, so the tests do not depend on where they stand in the record. The field
// name is the exception and is taken to be column 0. Columns not given stay empty.
FieldRecord field(std::string name, std::string width = "", std::string segment = "") {
    FieldRecord record;
    record[0] = std::move(name);
    record[static_cast<size_t>(dictionary_column("WIDTH"))] = std::move(width);
    record[static_cast<size_t>(dictionary_column("SEGMENT"))] = std::move(segment);
    return record;
}

Texts texts(const std::vector<DictionaryNode>& nodes) {
    Texts out;
    for (const DictionaryNode& n : nodes) out.push_back(n.text);
    return out;
}

// The order of the members matters: the scratch folder is built before the environment entry that
// uses its path, and the scripted UI before the scope that refers to it. They are torn down in
// reverse.
class DataDictionary : public ::testing::Test {
  protected:
    DataDictionary() : key_home_("XDG_CONFIG_HOME", dir_ / "config"), scoped_(ui_) {}
    std::string definition() const { return dir_ / "test1.ini"; }
    TempDir dir_;
    ScopedEnv key_home_;
    platform::ScriptedUi ui_;
    platform::ScopedUi scoped_;
};

TEST_F(DataDictionary, CreatingTablesWritesTheDefinitionWithAProtectedPassword) {
    DictionaryTable table;
    table.name = "Data_Dictionary";
    table.file_name = "Data_Dictionary";
    table.driver = "DBF";
    table.directory = "\\dd";
    table.password = "S3cret;pw";
    ASSERT_TRUE(add_dictionary_table(definition(), table));
    // Adding a name that is already declared succeeds and changes nothing in the list, which keeps
    // its single key 1.
    ASSERT_TRUE(add_dictionary_table(definition(), table));  // no second key
    EXPECT_EQ(ini_read_section(definition(), "Tables"),
              (std::vector<std::pair<std::string, std::string>>{{"1", "Data_Dictionary"}}));
    EXPECT_EQ(ini_read(definition(), "Data_Dictionary", "File Name"), "Data_Dictionary");
    EXPECT_EQ(ini_read(definition(), "Data_Dictionary", "Directory"), "\\dd");
    const std::string stored = ini_read(definition(), "Data_Dictionary", "Password");
    EXPECT_TRUE(secrets::is_protected(stored)) << stored;
    // The search leaves out ";pw", so it would also find a clear password that had been cut at the
    // semicolon.
    EXPECT_EQ(read_file(definition()).find("S3cret"), std::string::npos);
    EXPECT_EQ(read_dictionary_table(definition(), "Data_Dictionary").password, "S3cret;pw");

    // A clear password of an older file still reads.
    ini_write(definition(), "Data_Dictionary", "Password", "plain");
    EXPECT_EQ(read_dictionary_table(definition(), "Data_Dictionary").password, "plain");

    // 21 tables at most; a name that would leave the folder is refused.
    for (int n = 2; n <= 21; ++n) {
        // Data_Dictionary already holds the first place, so T2 to T21 fill places 2 to 21 and T22
        // would be the 22nd.
        table.name = "T" + std::to_string(n);
        EXPECT_TRUE(add_dictionary_table(definition(), table));
    }
    table.name = "T22";
    EXPECT_FALSE(add_dictionary_table(definition(), table));
    table.name = "../outside";
    EXPECT_FALSE(add_dictionary_table(definition(), table));
    Texts names = dictionary_tables(definition());
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names.back(), "T21");
    // The 22 accepted calls, the repeated one included, leave no message; the two refusals account
    // for both.
    EXPECT_EQ(ui_.messages().size(), 2u);
}

TEST_F(DataDictionary, ImportingAMapStoresItsComponentsByColumn) {
    const std::string dbf = dir_ / "Data_Dictionary.dbf";
    // The comment and the X12TRANSACTIONTYPE line give no record. The 38 generated fields, SUBID
    // and LAST make 40. The SUBID line also shows that leading blanks, a lower-case keyword and
    // blanks around the equals sign are accepted, and the LAST line that a bare LF may end a line.
    std::string map = "* a comment\r\nX12TRANSACTIONTYPE=837P\r\n";
    for (int i = 1; i <= 38; ++i) map += "FIELD=F" + std::to_string(i) + ",10,CLM,,,1\r\n";
    map += " field = SUBID,16,NM1,IL,2,9\r\n";
    map += "FIELD=LAST,8,DTP,472,2,3,1,CLAIMID,2,7,1,Service=Date,5,99,TOTAL,NM1,82,2,TOG,EXTRA\n";
    write_file(dir_ / "map.cfg", map);

    EXPECT_EQ(CTL51300A(dir_ / "map.cfg", dbf), -1);
    EXPECT_EQ(ui_.messages().back(), "Missing Table " + dbf);
    // Map and table are both absent here, and the last message is about the map.
    EXPECT_EQ(CTL51300A(dir_ / "none.cfg", dbf), -1);
    EXPECT_EQ(ui_.messages().back(), "Missing Map " + (dir_ / "none.cfg"));

    // Columns are looked up by name everywhere else, so the layout itself is checked once on the
    // empty table. It is closed before the import opens the same file.
    ASSERT_TRUE(CTL51300C(dbf));
    auto layout = dbf::Table::open(dbf, {.access = dbf::Access::ReadOnly});
    ASSERT_TRUE(layout.ok());
    ASSERT_EQ(layout->fields().size(), 19u);
    EXPECT_EQ(layout->fields()[0].name, "FIELDNAME");
    EXPECT_EQ(layout->fields()[0].length, 120);
    EXPECT_EQ(layout->fields()[11].name, "LEVEL");
    EXPECT_EQ(layout->fields()[11].length, 5);
    layout->close();

    EXPECT_EQ(CTL51300A(dir_ / "map.cfg", dbf), 40);
    std::vector<FieldRecord> records = read_field_records(dbf);
    ASSERT_EQ(records.size(), 40u);
    auto at = [](const FieldRecord& r, const char* column) {
        return r[static_cast<size_t>(dictionary_column(column))];
    };
    // F1 to F38 take indexes 0 to 37, which puts SUBID at 38 and LAST at 39.
    const FieldRecord& subid = records[38];
    EXPECT_EQ(at(subid, "FIELDNAME"), "SUBID");
    EXPECT_EQ(at(subid, "WIDTH"), "16");
    EXPECT_EQ(at(subid, "SEGMENT"), "NM1");
    EXPECT_EQ(at(subid, "SEGQUAL"), "IL");
    EXPECT_EQ(at(subid, "SEGQUALPOS"), "2");
    EXPECT_EQ(at(subid, "ELEMENTPOS"), "9");
    // The LAST line has 20 components. The 12th goes to DESC, although that is the second column
    // of the record, so the order in the map is not the order in the table. From the 15th on, the
    // skipped 14th component shifts the pairing again.
    const FieldRecord& last = records[39];
    EXPECT_EQ(at(last, "SUBELPOS"), "1");
    EXPECT_EQ(at(last, "CONDFIELD"), "CLAIMID");
    EXPECT_EQ(at(last, "OCCURRENCE"), "2");
    EXPECT_EQ(at(last, "LEVEL"), "7");
    EXPECT_EQ(at(last, "LINENO"), "1");
    EXPECT_EQ(at(last, "DESC"), "ServiceDate");  // further "=" dropped
    EXPECT_EQ(at(last, "DATASPOS"), "5");
    EXPECT_EQ(at(last, "FUNCTION"), "TOTAL");  // component 14 (99) has no column
    EXPECT_EQ(at(last, "PREVSEG"), "NM1");
    EXPECT_EQ(at(last, "PREVSEGQ"), "82");
    EXPECT_EQ(at(last, "PREVSEGQP"), "2");
    EXPECT_EQ(at(last, "TFIELD"), "TOG");
    // The 20th component, EXTRA, is dropped too: 18 of the 20 are stored, and TRANS is the one
    // column of the 19 left empty.
    EXPECT_EQ(at(last, "TRANS"), "");
    for (const FieldRecord& r : records)
        for (const std::string& value : r) EXPECT_EQ(value.find("99"), std::string::npos);
}

TEST_F(DataDictionary, TwoTablesNumberTheirOwnEntriesAndFindTheirOwnRecords) {
    // Missing is declared but gets no DBF, which gives the tree and the lookup below a table
    // without a file.
    for (const char* name : {"Claims", "Remits", "Missing"}) {
        DictionaryTable table;
        table.name = name;
        ASSERT_TRUE(add_dictionary_table(definition(), table));
    }
    ASSERT_TRUE(CTL51300C(dir_ / "Claims.dbf"));
    ASSERT_TRUE(CTL51300C(dir_ / "Remits.dbf"));
    // Record number 0 appends a new record; a number from 1 up rewrites that record, as the edit
    // further down does.
    for (const char* f : {"CLAIMID", "SUBID", "SUBLNAME"})
        ASSERT_TRUE(CTLD51303A(dir_ / "Claims.dbf", field(f, "16", "NM1"), 0));
    for (const char* f : {"CHECKNO", "PAID"})
        ASSERT_TRUE(CTLD51303A(dir_ / "Remits.dbf", field(f, "10", "CLP"), 0));

    DictionaryNode tree = dictionary_tree(dir_.path());
    EXPECT_EQ(tree.text, "Primary Table");
    EXPECT_EQ(texts(tree.children), (Texts{"Claims", "Remits", "Missing", "Options"}));
    EXPECT_EQ(texts(tree.children[0].children),
              (Texts{"Available Fields (3)", "Add Field to Claims"}));
    // Numbering starts at 1 in each table, so CHECKNO is entry 1 of Remits although Claims already
    // has three fields.
    EXPECT_EQ(texts(tree.children[1].children[0].children),
              (Texts{"(1-Remits) CHECKNO", "(2-Remits) PAID"}));
    EXPECT_EQ(texts(tree.children[2].children), Texts{"Build Table for Missing"});

    // The entry text is all that the lookup gets: it is split into number 2, table Remits and name
    // PAID, and the record found must agree with the name.
    auto entry = parse_field_entry("(2-Remits) PAID");
    ASSERT_TRUE(entry);
    auto paid = field_for_entry(dir_.path(), *entry);
    ASSERT_TRUE(paid);
    EXPECT_EQ((*paid)[0], "PAID");
    // Empty columns are left out, so the three filled ones give three pairs under their captions.
    EXPECT_EQ(field_attributes(*paid),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Field Name", "PAID"}, {"Field Width", "10"}, {"Segment", "CLP"}}));
    EXPECT_EQ((*field_for_entry(dir_.path(), *parse_field_entry("(2-Claims) SUBID")))[0], "SUBID");

    // Edit: the record found by its number is rewritten.
    FieldRecord changed = *paid;
    changed[static_cast<size_t>(dictionary_column("DESC"))] = "Amount paid";
    // The whole record is written back, which is why the change starts from a copy of the one
    // read. The count stays at 2 because nothing is appended.
    ASSERT_TRUE(CTLD51303A(dir_ / "Remits.dbf", changed, 2));
    EXPECT_EQ(read_field_records(dir_ / "Remits.dbf")[1][1], "Amount paid");
    EXPECT_EQ(read_field_records(dir_ / "Remits.dbf").size(), 2u);

    // An entry whose record does not carry its name, or whose table is gone.
    EXPECT_FALSE(field_for_entry(dir_.path(), *parse_field_entry("(1-Remits) PAID")));
    EXPECT_EQ(ui_.messages().back(), "Error db#xfld");
    EXPECT_FALSE(field_for_entry(dir_.path(), *parse_field_entry("(9-Remits) PAID")));
    EXPECT_EQ(ui_.messages().back(), "Error db#xfld");
    EXPECT_FALSE(field_for_entry(dir_.path(), *parse_field_entry("(1-Missing) X")));
    EXPECT_EQ(ui_.messages().back(), "Error Can't find Missing.dbf");
    // Tree entries that are not fields parse to nothing, which is how they are told from field
    // entries.
    EXPECT_FALSE(parse_field_entry("Available Fields (3)"));
    EXPECT_FALSE(parse_field_entry("Add Field to Claims"));
}

TEST_F(DataDictionary, BlankNamesAndMissingTablesWriteNothing) {
    ASSERT_TRUE(CTL51300C(dir_ / "Data_Dictionary.dbf"));
    // The bytes of the file are kept, since comparing them shows a change in the header as well as
    // an added record.
    const std::string before = read_file(dir_ / "Data_Dictionary.dbf");
    EXPECT_FALSE(CTLD51303A(dir_ / "Data_Dictionary.dbf", field("  ", "10"), 0));
    EXPECT_EQ(ui_.messages().back(), "Can't add Blank Field Name");
    EXPECT_EQ(read_file(dir_ / "Data_Dictionary.dbf"), before);
    EXPECT_FALSE(CTLD51303A(dir_ / "Other.dbf", field("X"), 0));
    EXPECT_EQ(ui_.messages().back(), "Cant find Other.dbf");
    // The failed add must not leave a new, empty table behind.
    EXPECT_FALSE(file_exists(dir_ / "Other.dbf"));

    // Without declared tables the tree offers to create one.
    DictionaryNode tree = dictionary_tree(dir_.path());
    // A DBF lies in the folder, but the tree goes by the tables declared in the definition file,
    // and there are none.
    EXPECT_EQ(texts(tree.children), (Texts{"Create a Primary Table", "Options"}));
}

TEST_F(DataDictionary, ImportMapAsksForTheMapAndNeedsTheTable) {
    write_file(dir_ / "claims.cfg", "FIELD=CLAIMID,20,CLM,,,1\r\nFIELD=SUBID,16,NM1,IL,2,9\r\n");
    // Declining the question gives -1, the same result as a failure.
    ui_.answers = {false};
    EXPECT_EQ(import_map(dir_.path(), "Data_Dictionary", dir_.path()), -1);
    ui_.answers = {true};
    // Answer and path are queued again before each import. This one has a map but no table to put
    // it in, so it still ends with -1.
    ui_.chosen_paths = {dir_ / "claims.cfg"};
    EXPECT_EQ(import_map(dir_.path(), "Data_Dictionary", dir_.path()), -1);
    EXPECT_EQ(ui_.messages().back(), "dtable not there Data_Dictionary.dbf");
    ASSERT_TRUE(CTL51300C(dir_ / "Data_Dictionary.dbf"));
    ui_.answers = {true};
    ui_.chosen_paths = {dir_ / "claims.cfg"};
    EXPECT_EQ(import_map(dir_.path(), "Data_Dictionary", dir_.path()), 2);
    // The import fills the DBF but does not declare the table, so the tree still offers to create
    // one.
    EXPECT_EQ(texts(dictionary_tree(dir_.path()).children),
              (Texts{"Create a Primary Table", "Options"}));
    EXPECT_EQ(read_field_records(dir_ / "Data_Dictionary.dbf")[1][0], "SUBID");
}

}  // namespace
}  // namespace zk
