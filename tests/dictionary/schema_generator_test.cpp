// The schema generator's logic: the file it writes, the records it reads back
// (protected and clear passwords, hand-written KEYFIELD=/OPTIONS= lines), the
// generator's transaction choices and the table dialog's field list.
#include "dictionary/schema_generator.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "parser/schema.h"
#include "parser/tables.h"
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

// Positions in schema order.
constexpr int k837I = 0;
// These numbers index both SchemaSelection::selected and SchemaSelection::maps, and
// TableForm::offered() returns the same numbers. A change in the order of the transactions would
// have to be followed here.
constexpr int k835 = 3;
constexpr int k276 = 6;
constexpr int k278b = 9;

// Every protected value replaced by "ENC1:<protected>", so a file compares byte
// for byte.
std::string mask_protected(const std::string& text) {
    // The class holds the base64 characters and stops at the carriage return, so line ends are
    // still compared. The regex is static, so it is compiled once for all cases.
    static const std::regex value("ENC1:[A-Za-z0-9+/=]+");
    return std::regex_replace(text, value, "ENC1:<protected>");
}

// A folder for the files of a test, with the user's key under it.
class SchemaGeneratorTest : public testing::Test {
  protected:
    // Members are built in the order declared: the folder must exist before config_ takes its
    // path, and ui_ before installed_ refers to it. They are destroyed in reverse, so the scripted
    // dialogs are uninstalled before ui_ goes.
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_ / "config"};
    platform::ScriptedUi ui_;
    platform::ScopedUi installed_{ui_};

    // Writes a map file and returns its full path. The default text gives one field, A; tests that
    // only need the file to exist use it unchanged.
    std::string map(const std::string& name, const std::string& text = "FIELD=A,1\r\n") {
        write_file(dir_ / name, text);
        return dir_ / name;
    }
};

// A record from its eight slots.
TableRecord record_of(Texts slots) {
    // The slots are read by position without a size check, so callers must pass all eight, in the
    // order listed in the loop. The key field and options are not among them and keep their
    // defaults.
    TableRecord r;
    std::size_t i = 0;
    for (std::string* slot : {&r.name, &r.transactions, &r.driver, &r.data_set, &r.server, &r.user,
                              &r.password, &r.fields})
        *slot = slots[i++];
    return r;
}

// For the DBF driver the data set is written as DIRECTORY and the server as DRIVE. Field names are
// kept as one string, each name ended by CR LF.
TableRecord dbf_table(const std::string& name) {
    return record_of({name, "837I", "DBF", "claims", "/data", "", "", "CLAIMID\r\nPATNAME\r\n"});
}

// For a driver other than DBF the same two slots are written as DSN and SERVER, followed by USER
// and PASSWORD.
TableRecord sql_table(const std::string& name, const std::string& password) {
    return record_of(
        {name, "835", "PostgreSQL Unicode", "zkdb", "db1", "zk", password, "CLP01\r\n"});
}

// Sets the tick and the map together, since they are separate: a map can be stored for a
// transaction that is not ticked. The path is not checked, so a test may name a map that does not
// exist.
SchemaSelection selection_of(std::initializer_list<std::pair<int, std::string>> maps) {
    SchemaSelection selection;
    for (const auto& [t, path] : maps) {
        selection.selected[static_cast<std::size_t>(t)] = true;
        selection.maps[static_cast<std::size_t>(t)] = path;
    }
    return selection;
}

// The expected text is written with the mask because the protected value depends on a key kept in
// the test's own folder.
struct FileCase {
    const char* name;
    SchemaSelection selection;
    std::vector<TableRecord> records;
    std::string expected;  // protected values masked
};

TEST_F(SchemaGeneratorTest, FileTextInTheSchemaLayout) {
    std::vector<TableRecord> three = {dbf_table("ONE"), dbf_table("TWO"), dbf_table("THREE")};
    // CTLD50900K has three forms: a path reads records, a list with a record appends, and a list
    // with a number deletes at that zero-based position. Here 1 removes TWO, and the expected file
    // numbers THREE as Database 2, without a gap.
    CTLD50900K(three, 1);
    // Blanks follow the name, transaction, driver, directory, drive and field name, so each of
    // these has to be trimmed when it is written. The field's blanks stand before its CR LF, not
    // at the end of the slot.
    TableRecord blanks =
        record_of({"NAME  ", "837I ", "DBF  ", "dir ", "drive ", "", "", "F1  \r\n"});
    // Only 835 is ticked; 837I gets a map without a tick, and that must not be enough to write its
    // line.
    SchemaSelection unselected_map = selection_of({{k835, "835.cfg"}});
    unselected_map.maps[k837I] = "kept.cfg";

    const std::vector<FileCase> cases = {
        {"two transactions, no tables",
         selection_of({{k837I, "/maps/837I.cfg"}, {k835, "/maps/835.cfg"}}),
         {TableRecord{}},
         "************************** Transaction List\r\n[transactions]\r\n"
         "837I=/maps/837I.cfg\r\n835=/maps/835.cfg\r\n"},
        {"278 keys in lower case, schema order",
         selection_of({{k278b, "b.cfg"}, {k276, "276.cfg"}}),
         {},
         "************************** Transaction List\r\n[transactions]\r\n"
         "276=276.cfg\r\n278b=b.cfg\r\n"},
        {"an unselected map is not written",
         unselected_map,
         {},
         "************************** Transaction List\r\n[transactions]\r\n835=835.cfg\r\n"},
        {"DBF and ODBC tables",
         selection_of({{k835, "835.cfg"}}),
         {dbf_table("CLAIMS"), sql_table("PAYMENTS", "S3cret;pw")},
         "************************** Transaction List\r\n[transactions]\r\n835=835.cfg\r\n"
         "************************** Database 1\r\n[database]\r\nTABLE=CLAIMS\r\n"
         "TRANSACTIONTYPE=837I\r\nDRIVER=DBF\r\nDIRECTORY=claims\r\nDRIVE=/data\r\n"
         "FIELD=CLAIMID\r\nFIELD=PATNAME\r\n"
         "************************** Database 2\r\n[database]\r\nTABLE=PAYMENTS\r\n"
         "TRANSACTIONTYPE=835\r\nDRIVER=PostgreSQL Unicode\r\nDSN=zkdb\r\nSERVER=db1\r\n"
         "USER=zk\r\nPASSWORD=ENC1:<protected>\r\nFIELD=CLP01\r\n"},
        {"delete the second of three",
         {},
         three,
         "************************** Transaction List\r\n[transactions]\r\n"
         "************************** Database 1\r\n[database]\r\nTABLE=ONE\r\n"
         "TRANSACTIONTYPE=837I\r\nDRIVER=DBF\r\nDIRECTORY=claims\r\nDRIVE=/data\r\n"
         "FIELD=CLAIMID\r\nFIELD=PATNAME\r\n"
         "************************** Database 2\r\n[database]\r\nTABLE=THREE\r\n"
         "TRANSACTIONTYPE=837I\r\nDRIVER=DBF\r\nDIRECTORY=claims\r\nDRIVE=/data\r\n"
         "FIELD=CLAIMID\r\nFIELD=PATNAME\r\n"},
        {"trailing blanks dropped",
         {},
         {blanks},
         "************************** Transaction List\r\n[transactions]\r\n"
         "************************** Database 1\r\n[database]\r\nTABLE=NAME\r\n"
         "TRANSACTIONTYPE=837I\r\nDRIVER=DBF\r\nDIRECTORY=dir\r\nDRIVE=drive\r\nFIELD=F1\r\n"},
        {"an empty password stays empty",
         {},
         {sql_table("T", "")},
         "************************** Transaction List\r\n[transactions]\r\n"
         "************************** Database 1\r\n[database]\r\nTABLE=T\r\n"
         "TRANSACTIONTYPE=835\r\nDRIVER=PostgreSQL Unicode\r\nDSN=zkdb\r\nSERVER=db1\r\n"
         "USER=zk\r\nPASSWORD=\r\nFIELD=CLP01\r\n"},
    };
    for (const FileCase& c : cases) {
        std::string error;
        // The text is built in memory without touching a file, and a failure is reported through
        // the error string, which must stay empty in these cases.
        std::string text = schema_file_text(c.selection, c.records, &error);
        EXPECT_EQ(mask_protected(text), c.expected) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

TEST_F(SchemaGeneratorTest, WrittenSchemaIsReadBackByTheParserAndTheEditor) {
    const std::string path = dir_ / "new.dbs";
    // The scripted dialog answers the file name request with this path.
    ui_.chosen_paths = {path};
    SchemaSelection selection = selection_of({{k837I, map("837I.cfg")}, {k835, map("835.cfg")}});
    std::vector<TableRecord> records = {dbf_table("CLAIMS"), sql_table("PAYMENTS", "S3cret;pw")};

    // An empty schema path makes the save ask for a file name; the path chosen is returned.
    EXPECT_EQ(CTLD50900G("", dir_.path(), selection, records), path);
    // Two items are shown, the file dialog and the saved message. messages() leaves the dialog
    // out, so it holds one text.
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[0].kind, "file");
    EXPECT_EQ(ui_.shown[0].title, "Enter File Name");
    EXPECT_EQ(ui_.shown[0].text, "*.dbs");
    EXPECT_EQ(ui_.messages(), Texts{"Schema Saved:\n" + path});

    const std::string text = read_file(path);
    EXPECT_EQ(text.find("S3cret"), std::string::npos) << text;

    std::vector<TableDef> tables = CTLD48400AD(path);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].source, "claims");
    EXPECT_EQ(tables[0].server, "/data");
    EXPECT_EQ(tables[1].password, "S3cret;pw");
    EXPECT_EQ(tables[1].columns, Texts{"CLP01"});
    // Tables are numbered from 1 in this call, so 2 is PAYMENTS, the same table as tables[1].
    EXPECT_EQ(CTL48501B(path, 2, kItemPassword), "S3cret;pw");
    EXPECT_EQ(CTLD50900H(path, "835"), dir_ / "835.cfg");

    // Comparing whole records also checks that the password comes back in clear and that the field
    // list keeps its CR LF form.
    EXPECT_EQ(CTLD50900K(path), records);

    // An existing file is overwritten without a question.
    records.pop_back();
    EXPECT_EQ(CTLD50900G(path, dir_.path(), selection, records), path);
    // Only the saved message is added to the earlier two; a file dialog would have made it four.
    EXPECT_EQ(ui_.shown.size(), 3u);
    EXPECT_EQ(CTLD50900K(path), records);
}

// The tables of a generated schema are built, and neither the build log nor
// the summary shows the password, also when a connection is refused.
TEST_F(SchemaGeneratorTest, TablesBuildFromTheWrittenSchemaWithoutShowingThePassword) {
    const std::string path = dir_ / "built.dbs";
    // The file must exist before the save, otherwise a file name would be asked for and no answer
    // is scripted.
    write_file(path, "");
    const std::string secret = "S3cret;pw";
    SchemaSelection selection = selection_of({{k835, map("835.cfg", "FIELD=CLP01,20\r\n")}});
    TableRecord dbf = record_of({"PAYMENTS", "835", "DBF", dir_.path(), "", "", "", "CLP01\r\n"});
    // No driver has this name, so connecting fails while a password is in use, which is when an
    // error text could repeat it.
    TableRecord refused =
        record_of({"REFUSED", "835", "No Such Driver", "db", "host", "zk", secret, "CLP01\r\n"});
    ASSERT_EQ(CTLD50900G(path, dir_.path(), selection, {dbf, refused}), path);

    std::vector<std::string> problems;
    std::string summary = CTL48501(path, "/", dir_.path(), &problems);
    // The DBF table stands before the refused one and is built all the same.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "PAYMENTS.dbf"));
    const std::string log = read_file(dir_ / "build.log");
    EXPECT_NE(log.find("Table Name :REFUSED\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Password :********\r\n"), std::string::npos) << log;
    EXPECT_FALSE(problems.empty());
    // The schema file is searched too, since it holds the password in protected form only.
    for (const std::string& text : {log, summary, read_file(path)})
        EXPECT_EQ(text.find("S3cret"), std::string::npos) << text;
    for (const std::string& problem : problems)
        EXPECT_EQ(problem.find("S3cret"), std::string::npos) << problem;
    for (const std::string& message : ui_.messages())
        EXPECT_EQ(message.find("S3cret"), std::string::npos) << message;
}

TEST_F(SchemaGeneratorTest, CancelledFileNameWritesNothing) {
    // A path whose file does not exist is not used directly: the name is asked for again. With no
    // scripted answer the dialog counts as cancelled, and the result is an empty path with no
    // message.
    EXPECT_EQ(CTLD50900G(dir_ / "missing.dbs", dir_.path(), {}, {dbf_table("T")}), "");
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].title, "Enter File Name");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.dbs"));
}

TEST_F(SchemaGeneratorTest, PasswordThatCannotBeProtectedIsNeverWrittenInClear) {
    // A plain file stands where the configuration folder should be, so no key can be stored under
    // it. The local ScopedEnv replaces the fixture's setting for the rest of this test.
    write_file(dir_ / "not-a-folder", "");
    ScopedEnv config("XDG_CONFIG_HOME", dir_ / "not-a-folder");
    const std::string path = dir_ / "old.dbs";
    write_file(path, "TABLE=T\r\n");

    EXPECT_EQ(CTLD50900G(path, dir_.path(), {}, {sql_table("T", "S3cret;pw")}), "");
    // The old content must survive a failed save, so protecting the password has to succeed before
    // the file is replaced.
    EXPECT_EQ(read_file(path), "TABLE=T\r\n");
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(ui_.messages()[0].starts_with("Schema Not Saved")) << ui_.messages()[0];
    EXPECT_EQ(ui_.messages()[0].find("S3cret"), std::string::npos);
}

TEST_F(SchemaGeneratorTest, OldFileWithClearPasswordAndHandWrittenLines) {
    const std::string path = dir_ / "old.dbs";
    // A TABLE= line starts a record even without a [database] heading. The lines also cover a key
    // in lower case, OPTIONS= after the fields, and a repeated KEYFIELD=, where the last one, NEW,
    // wins.
    write_file(path,
               "[transactions]\r\n835=835.cfg\r\n"
               "TABLE=FIRST\r\nDRIVER=DBF\r\nDIRECTORY=d\r\nKEYFIELD=CLAIMID\r\n"
               "options=INDEXCDX,LOOKUP\r\nFIELD=CLAIMID\r\n"
               "TABLE=SECOND\r\nTRANSACTIONTYPE=835\r\nDRIVER=SQLite3\r\nDSN=db\r\n"
               "USER=zk\r\nPASSWORD=clear pw\r\nFIELD=CLP01\r\nOPTIONS=ADD\r\n"
               "TABLE=THIRD\r\nDRIVER=SQLite3\r\nKEYFIELD=OLD\r\nKEYFIELD=NEW\r\nFIELD=X\r\n");

    SchemaEditor editor(path, dir_.path(), selection_of({{k835, "835.cfg"}}));
    EXPECT_EQ(editor.table_names(), (Texts{"FIRST", "SECOND", "THIRD"}));
    EXPECT_EQ(editor.records()[1].password, "clear pw");
    EXPECT_EQ(editor.records()[0].key_field, "CLAIMID");
    EXPECT_EQ(editor.records()[0].options, "INDEXCDX,LOOKUP");

    // The first goes, the second is edited through the table dialog.
    TableForm form(editor.selection(), editor.records()[1]);
    form.name = "RENAMED";
    // The update comes before the deletion because positions shift: SECOND is at 1 now and at 0
    // once FIRST is gone.
    editor.update_table(1, form.record(editor.records()[1]));
    editor.delete_table(0);
    EXPECT_EQ(ui_.messages(), Texts{"FIRST Table Deleted"});
    ASSERT_TRUE(editor.save());

    const std::string text = read_file(path);
    EXPECT_EQ(text.find("clear pw"), std::string::npos) << text;
    std::vector<TableDef> tables = CTLD48400AD(path);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "RENAMED");
    EXPECT_EQ(tables[0].password, "clear pw");
    // The clear password of the old file is protected by the save, although nobody typed it again.
    EXPECT_TRUE(secrets::is_protected(tables[0].stored_password));
    EXPECT_EQ(tables[0].options, "ADD");
    // The key field of the deleted FIRST must not pass to the table that takes its place.
    EXPECT_EQ(tables[0].key_column, "");
    EXPECT_EQ(tables[1].name, "THIRD");
    EXPECT_EQ(tables[1].key_column, "NEW");
    EXPECT_EQ(tables[1].columns, Texts{"X"});
}

TEST_F(SchemaGeneratorTest, PasswordOfAnotherUsersKeyIsKeptAsStored) {
    // Protecting a value creates the key under the configuration folder; removing that folder then
    // leaves a protected text that cannot be read.
    std::string stored = secrets::protect("theirs");
    ASSERT_TRUE(secrets::is_protected(stored));
    std::filesystem::remove_all(dir_ / "config");  // now no key decrypts it
    const std::string path = dir_ / "theirs.dbs";
    write_file(path, "TABLE=T\r\nDRIVER=SQLite3\r\nPASSWORD=" + stored +
                         "\r\nTABLE=U\r\n"
                         "DRIVER=SQLite3\r\nPASSWORD=" +
                         stored + "\r\n");

    SchemaEditor editor(path, dir_.path(), {});
    // A password that cannot be decrypted is shown as empty. Saving that empty text would lose it,
    // so the record has to carry the stored form along.
    EXPECT_EQ(editor.records()[0].password, "");
    TableForm kept(editor.selection(), editor.records()[0]);
    // The form's password is left empty, which for this record means unchanged, and the stored
    // text is written back as it was.
    editor.update_table(0, kept.record(editor.records()[0]));
    TableForm replaced(editor.selection(), editor.records()[1]);
    // A typed password replaces the stored one and is protected with a key made anew, so the
    // parser can read it back.
    replaced.password = "mine";
    editor.update_table(1, replaced.record(editor.records()[1]));
    ASSERT_TRUE(editor.save());

    std::vector<TableDef> tables = parse_schema(read_file(path));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].stored_password, stored);
    EXPECT_EQ(tables[1].password, "mine");
}

TEST_F(SchemaGeneratorTest, AppendingAndDeletingTableRecords) {
    std::vector<TableRecord> records = CTLD50900K(dir_ / "missing.dbs");
    // A missing file gives one empty record, not an empty list. The first append replaces it, so
    // after A and B there are two records and not three.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(is_empty_record(records[0]));

    CTLD50900K(records, dbf_table("A"));
    CTLD50900K(records, dbf_table("B"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "A");
    // A position past the end changes nothing.
    CTLD50900K(records, 5);  // no such record
    EXPECT_EQ(records.size(), 2u);
    CTLD50900K(records, 0);
    // Position 0 again, as B has moved up. Deleting the last record leaves one empty record, so
    // the list is never empty.
    CTLD50900K(records, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(is_empty_record(records[0]));

    // TABLE= without a name starts no record, and the FIELD line after it is dropped with it.
    write_file(dir_ / "none.dbs", "[transactions]\r\nTABLE=\r\nFIELD=X\r\n");
    EXPECT_TRUE(is_empty_record(CTLD50900K(dir_ / "none.dbs").at(0)));
}

TEST_F(SchemaGeneratorTest, TransactionMapOfASchema) {
    const std::string path = dir_ / "maps.dbs";
    // Keys must match whole and in case: 278a skips the 278A line, and neither 8370I nor 837I2
    // answers for 837I. Blanks around a line are ignored, the first of two 835 lines wins, and a
    // bare LF ends a line as well.
    write_file(path,
               "[transactions]\r\n278A=upper.cfg\r\n278a=lower.cfg\r\n  835=first.cfg  \r\n"
               "835=second.cfg\r\n8370I=x\r\n837I2=y\n837I=lf.cfg\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"278a", "lower.cfg"}, {"835", "first.cfg"}, {"837I", "lf.cfg"}, {"837P", ""}};
    for (const auto& [key, expected] : cases) EXPECT_EQ(CTLD50900H(path, key), expected) << key;
    EXPECT_EQ(CTLD50900H(dir_ / "missing.dbs", "835"), "");
}

TEST_F(SchemaGeneratorTest, GeneratorTicksTransactionsWhoseMapsExist) {
    const std::string map_837i = map("837I.cfg");
    const std::string path = dir_ / "s.dbs";
    // The map of 837I exists and that of 835 does not. Both paths are loaded, but only the first
    // transaction is ticked.
    write_file(path, "837I=" + map_837i + "\r\n835=" + (dir_ / "gone.cfg") + "\r\n");

    SchemaGenerator generator(path, dir_.path());
    EXPECT_TRUE(generator.selection().selected[k837I]);
    EXPECT_FALSE(generator.selection().selected[k835]);
    EXPECT_EQ(generator.selection().maps[k835], dir_ / "gone.cfg");
    EXPECT_EQ(generator.check_box_text(k837I), "837I Institutional Claims : Map=" + map_837i);
    // The label names the map only while the transaction is ticked, although the path of 835 is
    // stored.
    EXPECT_EQ(generator.check_box_text(k835), "835 Remittance");
    EXPECT_EQ(generator.information_text(), "Schema Loaded.\n\n\nSchema File Name : \n" + path +
                                                "\n\n\n\nData Directory : \n" + dir_.path());

    // Unticking keeps the map; ticking asks for one, and no answer keeps it.
    EXPECT_FALSE(generator.set_selected(k837I, false));
    EXPECT_EQ(generator.check_box_text(k837I), "837I Institutional Claims");
    // The result is the new state of the tick. The dialog gets no answer here, so the earlier map
    // stays and the tick is set.
    EXPECT_TRUE(generator.set_selected(k837I, true));
    EXPECT_EQ(generator.selection().maps[k837I], map_837i);
    ui_.chosen_paths = {map("new835.cfg")};
    EXPECT_TRUE(generator.set_selected(k835, true));
    EXPECT_EQ(generator.check_box_text(k835), "835 Remittance : Map=" + (dir_ / "new835.cfg"));
    // With neither an answer nor an earlier map the tick is refused.
    EXPECT_FALSE(generator.set_selected(k276, true));  // no map at all
    // The three dialogs come from the three attempts to tick; unticking asked for nothing.
    ASSERT_EQ(ui_.shown.size(), 3u);
    for (const auto& shown : ui_.shown) {
        EXPECT_EQ(shown.title, "Select Map File");
        EXPECT_EQ(shown.text, "*.cfg");
    }
}

TEST_F(SchemaGeneratorTest, GeneratorWithoutSchemaFile) {
    SchemaGenerator generator(dir_ / "missing.dbs", "/data");
    // A path whose file is missing is dropped, so the text shows an empty file name and the
    // opening instructions in place of "Schema Loaded."
    EXPECT_EQ(generator.schema_path(), "");
    EXPECT_EQ(generator.information_text(),
              "Select the X12 transactions that\nyou would like to have included\n"
              "in your database schema.\n\n\nSchema File Name : \n\n\n\n\nData Directory : \n"
              "/data");
    for (int t = 0; t < kSchemaTransactionCount; ++t)
        EXPECT_FALSE(generator.selection().selected[static_cast<std::size_t>(t)]);
}

TEST_F(SchemaGeneratorTest, TableFormTransactionsAndFields) {
    SchemaSelection selection =
        selection_of({{k835, map("835.cfg",
                                 "KEYFIELD=CLP\r\nFIELD=CLP01,20,CLP,,,1\r\n"
                                 "  field=CLP02,5\r\nFIELD=,1\r\nFIELD=CLP01\r\n")},
                      {k276, dir_ / "gone.cfg"},
                      {k837I, map("837I.cfg")}});

    TableForm add(selection);
    EXPECT_EQ(add.title(), "Add Table");
    // A selected transaction is offered even if its map file is gone, as for 276; it then simply
    // has no fields to list.
    EXPECT_EQ(add.offered(), (std::vector<int>{k837I, k835, k276}));
    EXPECT_EQ(add.transaction_list(), "837I,835,276");
    add.set_ticked(k835, false);
    EXPECT_EQ(add.transaction_list(), "837I,276");
    // Unticking 835 takes it out of the transaction list, but its map still supplies fields.
    EXPECT_EQ(add.field_sources(), (std::vector<int>{k837I, k835, k276}));
    // The name is the text up to the first comma. KEYFIELD is not taken for FIELD, an indented
    // lower-case key is accepted, and empty and repeated names are kept.
    EXPECT_EQ(add.fields_of(k835), (Texts{"CLP01", "CLP02", "", "CLP01"}));
    EXPECT_EQ(add.fields_of(k276), Texts{});
    EXPECT_EQ(add.fields_of(-1), Texts{});
    EXPECT_EQ(add.problem(), "Table Name Required.");

    add.add_fields(add.fields_of(k835));
    // Adding drops the empty name but keeps the duplicate, so four names become three.
    EXPECT_EQ(add.fields(), (Texts{"CLP01", "CLP02", "CLP01"}));
    EXPECT_EQ(add.field_total_text(), "Total Number of Fields in Table : 3");
    // Both CLP01 entries go, since deletion is by name and not by position.
    add.delete_field("CLP01");
    EXPECT_EQ(add.fields(), Texts{"CLP02"});
    add.name = "T";
    EXPECT_EQ(add.problem(), "");
    EXPECT_EQ(add.record().fields, "CLP02\r\n");

    // Editing ticks the record's own transactions and offers those not
    // selected in the generator too.
    TableRecord record = sql_table("P", "pw");
    // The stored list is out of order, has a blank after the comma and a lower-case letter. The
    // form turns it into "835,278B", in schema order and upper case, and also offers 278b, which
    // the generator has not selected.
    record.transactions = "278b, 835";
    TableForm edit(selection, record);
    EXPECT_EQ(edit.title(), "Edit Table");
    EXPECT_EQ(edit.offered(), (std::vector<int>{k837I, k835, k276, k278b}));
    EXPECT_EQ(edit.transaction_list(), "835,278B");
    EXPECT_EQ(edit.password, "pw");
    EXPECT_EQ(edit.fields(), Texts{"CLP01"});
    EXPECT_EQ(edit.record(record).transactions, "835,278B");
}

}  // namespace
}  // namespace zk
