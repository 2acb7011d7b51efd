/*
 * Checks how schema text becomes table definitions, first from strings and then from files. The
 * string cases share one parameterized body that flattens a parsed definition into ten texts and
 * compares them by position. The file cases use a fixture that owns a temporary folder and points
 * XDG_CONFIG_HOME into it. Two ways of reading a file are compared there: the full load drops a
 * nameless table, while reads by table number count it.
 */
#include "parser/schema.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/secrets.h"

namespace zk {
namespace {

// Test names from the `name` member of a case row.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& row) {
    // GoogleTest builds the test's name from this text, so it may hold only letters, digits and
    // underscores and must not repeat within the suite.
    return row.param.name;
}

using Texts = std::vector<std::string>;

// The ten items of a table, in the order of the table list.
Texts items(const TableDef& t) {
    // Expected rows are written by position, so a changed order here shifts the cases.
    // column_list() gives each column followed by CR LF; password_error is left out and has to be
    // checked separately.
    return {t.name, t.transaction_type, t.driver,        t.source,     t.server,
            t.user, t.password,         t.column_list(), t.key_column, t.options};
}

struct SchemaCase {
    const char* name;
    std::string text;
    std::vector<Texts> tables;  // expected items of every table
};

class SchemaText : public testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaText, TableList) {
    const SchemaCase& c = GetParam();
    std::vector<TableDef> tables = parse_schema(c.text);
    // Stops before the loop on a wrong count, since c.tables[i] could otherwise be read past its
    // end.
    ASSERT_EQ(tables.size(), c.tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(items(tables[i]), c.tables[i]) << "table " << i;
        EXPECT_EQ(tables[i].password_error, "");
    }
}

// Ten empty texts, as many as items() returns. Text that names no table parses to one such entry,
// not to an empty list.
const Texts kEmpty(10);

const char kFull[] =
    "********************\r\n"
    "[transactions]\r\n"
    "837P=005010X222A1.cfg\r\n"
    "[database]\r\n"
    "TABLE=Claims\r\n"
    "TRANSACTIONTYPE=837I,837P\r\n"
    "DRIVER=DBF\r\n"
    "DIRECTORY=\\data\r\n"
    "DRIVE=C:\r\n"
    "USER=zk\r\n"
    "PASSWORD=S3cret;pw\r\n"
    "FIELD=CLAIMNO\r\n"
    "FIELD=SUBLNAME\r\n"
    "KEYFIELD=CLAIMNO\r\n"
    "OPTIONS=ADD,LOOKUP,INDEXCDX\r\n";

// DSN and DIRECTORY share the source item, SERVER and DRIVE the server item, and the later line of
// a pair replaces the earlier: DSN=db followed by DIRECTORY=dir gives dir. A TABLE= of blanks
// starts a table that is dropped with its keys, so USER=b reaches neither A nor C. An empty FIELD=
// still adds a column, which shows as a lone CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaText,
    testing::Values(
        SchemaCase{"generated_block",
                   kFull,
                   {{"Claims", "837I,837P", "DBF", "\\data", "C:", "zk", "S3cret;pw",
                     "CLAIMNO\r\nSUBLNAME\r\n", "CLAIMNO", "ADD,LOOKUP,INDEXCDX"}}},
        SchemaCase{"empty_text_one_empty_entry", "", {kEmpty}},
        SchemaCase{"no_table_line_one_empty_entry", "DSN=x\r\nFIELD=A\r\n", {kEmpty}},
        SchemaCase{"keys_before_first_table_ignored",
                   "DRIVER=DBF\r\nUSER=early\r\nFIELD=EARLY\r\nTABLE=T\r\nUSER=u\r\n",
                   {{"T", "", "", "", "", "u", "", "", "", ""}}},
        SchemaCase{"directory_after_dsn_wins",
                   "TABLE=T\r\nDSN=db\r\nSERVER=host\r\nDIRECTORY=dir\r\nDRIVE=D:\r\n",
                   {{"T", "", "", "dir", "D:", "", "", "", "", ""}}},
        SchemaCase{"dsn_after_directory_wins",
                   "TABLE=T\r\nDIRECTORY=dir\r\nDSN=db\r\n",
                   {{"T", "", "", "db", "", "", "", "", "", ""}}},
        SchemaCase{"nameless_table_keys_do_not_leak",
                   "TABLE=A\r\nUSER=a\r\nTABLE=   \r\nUSER=b\r\nFIELD=B\r\nTABLE=C\r\nFIELD=C\r\n",
                   {{"A", "", "", "", "", "a", "", "", "", ""},
                    {"C", "", "", "", "", "", "", "C\r\n", "", ""}}},
        SchemaCase{"only_nameless_table", "TABLE=\r\nDSN=x\r\n", {kEmpty}},
        SchemaCase{"lower_case_keys_values_as_written",
                   "  table=claims \r\n\tdsn= My Db\r\nfield=a\r\nKeyField=a\r\n",
                   {{"claims", "", "", " My Db", "", "", "", "a\r\n", "a", ""}}},
        SchemaCase{"line_feed_only_file",
                   "TABLE=T\nDRIVER=SQLite3\nFIELD=A\nFIELD=B\n",
                   {{"T", "", "SQLite3", "", "", "", "", "A\r\nB\r\n", "", ""}}},
        SchemaCase{"later_line_wins_and_driver_not_drive",
                   "TABLE=T\r\nDRIVER=one\r\nDRIVER=two\r\nDRIVE=E:\r\nOPTIONS=ADD\r\n"
                   "OPTIONS=LOOKUP\r\n",
                   {{"T", "", "two", "", "E:", "", "", "", "", "LOOKUP"}}},
        SchemaCase{"garbage_ignored",
                   "TABLE=T\r\n* TABLE=X\r\nTABLES=Y\r\nDSN x\r\n=DSN=z\r\n\x01\xff\r\n"
                   "FIELD=\r\n",
                   {{"T", "", "", "", "", "", "", "\r\n", "", ""}}}),
    CaseName<SchemaCase>);

// A temporary folder for schema files and for the user's key
// (XDG_CONFIG_HOME points into it for the test).
class SchemaFile : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/zk_schema_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = getenv("XDG_CONFIG_HOME")) old_xdg_ = old;
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    }
    void TearDown() override {
        if (old_xdg_)
            setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir_);
    }

    std::string write(const std::string& text) {
        std::string path = dir_ + "/test.dbs";
        // Binary mode keeps CR LF and bare LF as given. The temporary stream closes at the end of
        // the statement, before a test can read the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir_;
    // Without a value when the variable was unset, which is not the same as set to an empty text.
    std::optional<std::string> old_xdg_;
};

TEST_F(SchemaFile, MissingFileGivesOneEmptyEntry) {
    std::vector<TableDef> tables = CTLD48400AD(dir_ + "/missing.dbs");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(items(tables[0]), kEmpty);
    EXPECT_EQ(CTL48501A(dir_ + "/missing.dbs"), 0);
    EXPECT_EQ(CTL48501B(dir_ + "/missing.dbs", 1, kItemTable), "");
    EXPECT_TRUE(CTL48501C(dir_ + "/missing.dbs", 1).empty());
}

// By number, the nameless TABLE= is table 2 and table=Third is 3. Where two lines share a slot,
// the expected items come from the earlier line, zkdb and host1; the full load further down gives
// ignored and host2.
TEST_F(SchemaFile, ItemsByTableNumber) {
    std::string path = write(
        "DSN=before\r\n"
        "TABLE=First\r\n"
        "TRANSACTIONTYPE=835\r\n"
        "DRIVER=PostgreSQL Unicode\r\n"
        "DSN=zkdb\r\n"
        "DIRECTORY=ignored\r\n"
        "DRIVE=host1\r\n"
        "SERVER=host2\r\n"
        "USER=zk\r\n"
        "PASSWORD=pw\r\n"
        "OPTIONS=ADD\r\n"
        "KEYFIELD=CLP01\r\n"
        "FIELD=CLP01\r\n"
        "FIELD=CLP02\r\n"
        "TABLE=\r\n"
        "FIELD=NAMELESS\r\n"
        "table=Third\r\n"
        "field=X\r\n");
    EXPECT_EQ(CTL48501A(path), 3);
    const Texts expected = {"First", "835",  "PostgreSQL Unicode", "zkdb", "host1", "zk", "pw",
                            "ADD",   "CLP01"};
    // Item numbers start at 1, hence the item - 1. Their order is not that of items(): options
    // come eighth and the key column ninth, and 0 and 10 lie outside the range.
    for (int item = kItemTable; item <= kItemKeyColumn; ++item) {
        EXPECT_EQ(CTL48501B(path, 1, item), expected[item - 1]) << "item " << item;
    }
    EXPECT_EQ(CTL48501B(path, 1, 0), "");
    EXPECT_EQ(CTL48501B(path, 1, 10), "");
    EXPECT_EQ(CTL48501B(path, 3, kItemTable), "Third");
    EXPECT_EQ(CTL48501B(path, 3, kItemSource), "");
    EXPECT_EQ(CTL48501B(path, 0, kItemSource), "");
    EXPECT_EQ(CTL48501B(path, 4, kItemTable), "");
    EXPECT_EQ(CTL48501C(path, 1), (Texts{"CLP01", "CLP02"}));
    EXPECT_EQ(CTL48501C(path, 2), (Texts{"NAMELESS"}));
    EXPECT_EQ(CTL48501C(path, 3), (Texts{"X"}));

    // The full load keeps the later of the shared-slot lines and skips the nameless table.
    std::vector<TableDef> tables = CTLD48400AD(path);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].source, "ignored");
    EXPECT_EQ(tables[0].server, "host2");
    EXPECT_EQ(tables[1].name, "Third");
    EXPECT_EQ(tables[1].columns, (Texts{"X"}));
}

TEST_F(SchemaFile, ProtectedPasswordIsDecrypted) {
    std::string error;
    std::string stored = secrets::protect("S3cret;pw", &error);
    ASSERT_TRUE(secrets::is_protected(stored)) << error;
    std::string path = write("TABLE=T\r\nPASSWORD=" + stored + "\r\nTABLE=U\r\nPASSWORD=clear\r\n");

    std::vector<TableDef> tables = CTLD48400AD(path);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].password, "S3cret;pw");
    EXPECT_EQ(tables[0].password_error, "");
    EXPECT_EQ(tables[1].password, "clear");
    EXPECT_EQ(CTL48501B(path, 1, kItemPassword), "S3cret;pw");
    EXPECT_EQ(CTL48501B(path, 2, kItemPassword), "clear");
}

TEST_F(SchemaFile, DamagedProtectedPasswordIsReported) {
    std::string stored = secrets::protect("S3cret;pw");
    ASSERT_TRUE(secrets::is_protected(stored));
    std::string flipped = stored;
    // Swaps one character for one that is certain to differ: an A becomes B, anything else becomes
    // A.
    flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';
    std::string path = write("TABLE=A\r\nPASSWORD=" + flipped +
                             "\r\nTABLE=B\r\nPASSWORD=ENC1:not base64!\r\n"
                             "TABLE=C\r\nPASSWORD=ENC1:junk\r\nPASSWORD=later\r\n");
    std::vector<TableDef> tables = CTLD48400AD(path);
    ASSERT_EQ(tables.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tables[i].password, "") << i;
        EXPECT_NE(tables[i].password_error, "") << i;
    }
    // A later clear line replaces the damaged one, error included.
    EXPECT_EQ(tables[2].password, "later");
    EXPECT_EQ(tables[2].password_error, "");
    EXPECT_EQ(CTL48501B(path, 1, kItemPassword), "");
}

TEST_F(SchemaFile, ProtectedPasswordWithoutKeyFileIsReported) {
    std::string stored = secrets::protect("pw");
    ASSERT_TRUE(secrets::is_protected(stored));
    // The key that protect() used lies under this folder, so the stored text can no longer be
    // decrypted.
    std::filesystem::remove_all(dir_ + "/config");
    std::vector<TableDef> tables = parse_schema("TABLE=T\r\nPASSWORD=" + stored + "\r\n");
    EXPECT_EQ(tables[0].password, "");
    EXPECT_NE(tables[0].password_error, "");
    // Reading must not create a new key folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/config"));
}

}  // namespace
}  // namespace zk
