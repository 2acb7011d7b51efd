// The table writer and builder over every kind of table: DBF with NTX and
// CDX indexes, SQLite and PostgreSQL through their ODBC drivers.
#include "parser/tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#include <sys/wait.h>
#include <unistd.h>

#include "common/text.h"
#include "parser/engine.h"
#include "parser/front_ends.h"
#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"
#include "support/table_rows.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::interchange;
using test::read_file;
using test::TempDir;
using test::write_file;

// The name does more than label a backend: it becomes the test suffix and is compared with SQLite,
// DbfCdx and PostgreSQL below to choose the connection text, the index kind or a skip, so a
// renamed entry needs those places changed too.
struct Backend {
    std::string name;
    // The schema lines of one table (after TABLE=), in `dir`.
    std::function<std::string(const std::string& dir)> lines;
    bool dbf = false;
};

// GoogleTest finds this by argument lookup when it prints a parameter; a failure then shows the
// backend's name rather than a dump of bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

std::string pg(const char* variable) {
    // An unset variable gives null, which must not reach the std::string constructor; unset and
    // empty therefore both come back as an empty text.
    const char* v = std::getenv(variable);
    return v ? v : "";
}

std::vector<Backend> backends() {
    // Tests index this list directly, [0] for DBF with NTX and [2] for SQLite, so the order is
    // fixed and new entries belong at the end. The lines of each entry end with the OPTIONS= line
    // and no line break, because schema_text() appends more options to it.
    std::vector<Backend> list = {
        {"DbfNtx",
         [](const std::string& dir) {
             return "DRIVER=DBF\r\nDIRECTORY=" + dir + "\r\nOPTIONS=INDEXNTX";
         },
         true},
        {"DbfCdx",
         [](const std::string& dir) {
             return "DRIVER=DBF\r\nDIRECTORY=" + dir + "\r\nOPTIONS=INDEXCDX";
         },
         true},
        {"SQLite",
         [](const std::string& dir) {
             return "DRIVER=SQLite3\r\nDSN=" + dir + "/db.sqlite\r\nOPTIONS=";
         }},
    };
    // PostgreSQL takes part only if ZK_PG_CONNECTION is set. Its lines ignore the folder: the
    // tables live in a database that outlasts the test, unlike the files in the temporary folder.
    if (!pg("ZK_PG_CONNECTION").empty()) {
        list.push_back({"PostgreSQL", [](const std::string&) {
                            return "DRIVER=PostgreSQL Unicode\r\nSERVER=" + pg("ZK_PG_SERVER") +
                                   ":" + pg("ZK_PG_PORT") + "\r\nDSN=" + pg("ZK_PG_DATABASE") +
                                   "\r\nUSER=" + pg("ZK_PG_USER") +
                                   "\r\nPASSWORD=" + pg("ZK_PG_PASSWORD") + "\r\nOPTIONS=";
                        }});
    }
    return list;
}

// A schema of one table named `table` with `columns`, key column ID, the
// backend's lines and `options` added to its OPTIONS= line.
std::string schema_text(const Backend& b, const std::string& dir, const std::string& table,
                        const std::vector<std::string>& columns, const std::string& options) {
    // The map is named without its extension; the tests write it as claims.cfg. The backend's
    // lines come last because their open OPTIONS= line is completed next.
    std::string text = "837P=" + dir + "/claims\r\n[database]\r\nTABLE=" + table +
                       "\r\nTRANSACTIONTYPE=837P\r\nKEYFIELD=ID\r\n" + b.lines(dir);
    // A comma is needed only after an option that is already there: OPTIONS=INDEXNTX with LOOKUP
    // becomes OPTIONS=INDEXNTX,LOOKUP, while an open OPTIONS= becomes OPTIONS=LOOKUP.
    if (!options.empty()) text += (text.ends_with("=") ? "" : ",") + options;
    text += "\r\n";
    for (const std::string& c : columns) text += "FIELD=" + c + "\r\n";
    return text;
}

// The rows of a table as trimmed texts, in insertion order.
std::vector<std::vector<std::string>> rows_of(const Backend& b, const std::string& dir,
                                              const std::string& table) {
    if (b.dbf) return test::dbf_rows(dir + "/" + table + ".dbf");
    return test::sql_rows(b.name == "SQLite" ? "Driver={SQLite3};Database=" + dir + "/db.sqlite;"
                                             : pg("ZK_PG_CONNECTION"),
                          table);
}

// The number after a field name is its width: the builder test expects 12 for ID and 8 for NAME. A
// schema column with no line here, such as OTHER, comes out 10 wide.
const std::string kMap =
    "KEYFIELD=CLM\r\nKEYLINEFIELD=LX\r\n"
    "FIELD=ID,12,CLM,,,1\r\nFIELD=NAME,8,NM1,IL,2,3\r\n"
    "FIELD=AMT1,7,SV1,,,2,,,,0,1\r\nFIELD=AMT2,7,SV1,,,2,,,,0,2\r\nFIELD=AMT3,7,SV1,,,2,,,,0,3\r\n";

// The tests work in the fixture's folder with the fixed names s.dbs, claims.cfg and in.x12. The
// builder makes the tables from schema and map before the parser loads the source into them, so a
// test may replace in.x12 and call parse() again to add to the same tables.
class TablesTest : public ::testing::TestWithParam<Backend> {
  protected:
    TablesTest() : dir_(true) {}

    // Builds the tables of `schema`, then parses `x12` into them.
    ParseOutcome build_and_parse(const std::string& schema, const std::string& x12,
                                 const std::string& options = "") {
        write_file(dir_ / "s.dbs", schema);
        write_file(dir_ / "claims.cfg", kMap);
        write_file(dir_ / "in.x12", x12);
        summary_ = CTL48501(dir_ / "s.dbs", "/", dir_.path());
        return parse(options);
    }

    ParseOutcome parse(const std::string& options = "") {
        EngineSettings settings;
        settings.map_name = dir_ / "claims.cfg";
        settings.schema_path = dir_ / "s.dbs";
        settings.progress_mode = 1;
        return CTL48400A({"X12,ODBC", dir_ / "in.x12", "", options, ""}, settings);
    }

    // A table `t` of one column ID that refuses a repeated ID (SQL tables).
    void build_unique_id_table(const Backend& b, const std::string& t) {
        write_file(dir_ / "s.dbs", schema_text(b, dir_.path(), t, {"ID"}, ""));
        write_file(dir_ / "claims.cfg", kMap);
        CTL48501(dir_ / "s.dbs", "/", dir_.path());
        odbc::Environment env;
        auto c = env.connect(b.name == "SQLite"
                                 ? "Driver={SQLite3};Database=" + (dir_ / "db.sqlite") + ";"
                                 : pg("ZK_PG_CONNECTION"));
        // A fatal failure leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(c.ok());
        // This index is what makes the server refuse a repeated ID, and it can only be added once
        // the table is built. Names are quoted because PostgreSQL would fold unquoted ones to
        // lower case.
        ASSERT_TRUE(c->execute("CREATE UNIQUE INDEX " + c->quote(t + "_u") + " ON " + c->quote(t) +
                               " (" + c->quote("ID") + ")")
                        .ok());
    }

    // A table name of its own per test, so PostgreSQL runs do not collide.
    std::string table() const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("T_") + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name.substr(0, 8);
    }

    TempDir dir_;
    std::string summary_;
};

// The quote and the semicolon in O'NE;IL have to arrive as data and not end an SQL literal or
// statement. B2 has no SV1, so its AMT1 is empty rather than carried over from A1.
TEST_P(TablesTest, RecordsLandInTheTableWithTheirKeys) {
    const Backend& b = GetParam();
    std::string t = table();
    ParseOutcome outcome =
        build_and_parse(schema_text(b, dir_.path(), t, {"ID", "NAME", "AMT1"}, ""),
                        interchange("CLM*A1~NM1*IL*1*O'NE;IL~LX*1~SV1*X*10~CLM*B2~NM1*IL*1*LEE~"));
    EXPECT_TRUE(outcome.all_written()) << (outcome.problems.empty() ? "" : outcome.problems[0]);
    EXPECT_EQ(rows_of(b, dir_.path(), t),
              (std::vector<std::vector<std::string>>{{"A1", "O'NE;IL", "10"}, {"B2", "LEE", ""}}));
    EXPECT_NE(outcome.log.text().find("Added Record Key=B2 Record Number 2\r\n"),
              std::string::npos);
}

// Skipping works within a source and across loads: the first load keeps A1 and B2 and skips the
// second A1, the next skips B2 and adds C3, which makes 3 rows.
TEST_P(TablesTest, LookupSkipsKeysAlreadyPresent) {
    const Backend& b = GetParam();
    for (const char* index : {"INDEX0", "INDEX1"}) {
        // index[5] is the digit after INDEX. It ends the table name, so each variant starts with a
        // table of its own.
        std::string t = table() + (index[5] == '0' ? "0" : "1");
        build_and_parse(
            schema_text(b, dir_.path(), t, {"ID", "NAME"}, std::string("LOOKUP,") + index),
            interchange("CLM*A1~CLM*B2~CLM*A1~"));
        // Only the source is replaced. A rebuild at this point would start from empty tables and
        // hide whether stored keys are found.
        write_file(dir_ / "in.x12", interchange("CLM*B2~CLM*C3~"));
        ParseOutcome second = parse();
        EXPECT_EQ(rows_of(b, dir_.path(), t).size(), 3u) << index;
        if (!b.dbf) {
            EXPECT_NE(second.log.text().find(std::string("xindex(") + index[5] +
                                             ") Select Field=ID  Data=C3"),
                      std::string::npos);
        }
    }
}

TEST_P(TablesTest, LookupUsesTheKeyAsItIsStored) {
    // Keys longer than their column of 4: both are stored as ABCD.
    const Backend& b = GetParam();
    for (const char* index : {"INDEX0", "INDEX1"}) {
        SCOPED_TRACE(index);
        std::string t = table() + (index[5] == '0' ? "0" : "1");
        write_file(dir_ / "s.dbs",
                   schema_text(b, dir_.path(), t, {"ID"}, std::string("LOOKUP,") + index));
        // A map with ID only 4 wide: ABCDE1 and ABCDE2, 6 characters each, are both cut to ABCD.
        write_file(dir_ / "claims.cfg", "KEYFIELD=CLM\r\nFIELD=ID,4,CLM,,,1\r\n");
        CTL48501(dir_ / "s.dbs", "/", dir_.path());
        write_file(dir_ / "in.x12", interchange("CLM*ABCDE1~CLM*ABCDE2~"));
        ParseOutcome first = parse();
        // Loads the same source again: a lookup that compared the uncut ABCDE1 with the stored
        // ABCD would find nothing and add a second row.
        ParseOutcome second = parse();
        EXPECT_EQ(rows_of(b, dir_.path(), t), (std::vector<std::vector<std::string>>{{"ABCD"}}));
        const std::string alert =
            "** ALERT:(Truncated Data)- Field ID\r\n** Field Width=4 Data Width=6\r\n";
        EXPECT_NE(first.log.text().find(alert), std::string::npos) << first.log.text();
        // The DBF message names the table and the key as read, ABCDE2, while the SQL message gives
        // the cut key ABCD.
        const std::string skipped = b.dbf
                                        ? "Table 1 - " + t + " Record Key=ABCDE2 Present, Not Added"
                                        : "Record Key=ABCD Present, Not Added";
        EXPECT_NE(first.log.text().find(skipped + "\r\n"), std::string::npos) << first.log.text();
        EXPECT_EQ(second.log.text().find("Added Record"), std::string::npos);
    }
}

TEST_P(TablesTest, ARefusedRowLosesNoOtherRow) {
    const Backend& b = GetParam();
    if (b.dbf) GTEST_SKIP() << "DBF tables refuse no row";
    std::string t = table();
    ASSERT_NO_FATAL_FAILURE(build_unique_id_table(b, t));
    write_file(dir_ / "in.x12", interchange("CLM*A1~CLM*A1~CLM*B2~"));
    ParseOutcome outcome = parse();
    EXPECT_EQ(rows_of(b, dir_.path(), t), (std::vector<std::vector<std::string>>{{"A1"}, {"B2"}}));
    EXPECT_NE(outcome.log.text().find("Error Unable to Add Record Key=A1\r\n"), std::string::npos);
    EXPECT_EQ(outcome.problems.size(), 1u);
}

// Rows go to SQL tables in batches; a refused row in the middle of one is
// reported in its place and the rows around it land, numbered in order.
TEST_P(TablesTest, ARefusedRowInTheMiddleOfABatchLosesNoOtherRow) {
    const Backend& b = GetParam();
    if (b.dbf) GTEST_SKIP() << "DBF tables refuse no row";
    std::string t = table();
    ASSERT_NO_FATAL_FAILURE(build_unique_id_table(b, t));
    std::string body;
    // Sends 251 claims. The repeated K20 follows K150 and so is the 151st, with accepted rows on
    // both sides of it and its first copy far earlier.
    for (int k = 1; k <= 250; ++k) {
        body += "CLM*K" + std::to_string(k) + "~";
        if (k == 150) body += "CLM*K20~";
    }
    write_file(dir_ / "in.x12", interchange(body));
    ParseOutcome outcome = parse();
    const auto rows = rows_of(b, dir_.path(), t);
    ASSERT_EQ(rows.size(), 250u);
    EXPECT_EQ(rows[149][0], "K150");
    EXPECT_EQ(rows[150][0], "K151");
    const std::string log = outcome.log.text();
    const size_t refused = log.find("Error Unable to Add Record Key=K20\r\n");
    ASSERT_NE(refused, std::string::npos);
    EXPECT_LT(log.find("Added Record Key=K150 Record Number 150\r\n"), refused);
    // The refused row uses up no record number: K151 is number 151 although it was the 152nd claim
    // sent.
    EXPECT_GT(log.find("Added Record Key=K151 Record Number 151\r\n"), refused);
    EXPECT_NE(log.find("Added Record Key=K250 Record Number 250\r\n"), std::string::npos);
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_TRUE(outcome.problems[0].starts_with("Error Unable to Add Record Key=K20 : "));
}

TEST_P(TablesTest, ServiceLinesGiveOneRowEach) {
    const Backend& b = GetParam();
    std::string t = table();
    // With SL each service line of a claim gives a row that repeats the claim's ID and NAME, and
    // AMT1 takes that line's own amount: 10, 20, 30. B2 has no service line and still gets one
    // row, with nothing carried over from A1.
    ParseOutcome outcome = build_and_parse(
        schema_text(b, dir_.path(), t, {"ID", "NAME", "AMT1"}, ""),
        interchange("CLM*A1~NM1*IL*1*ANN~LX*1~SV1*X*10~LX*2~SV1*Y*20~LX*3~SV1*Z*30~CLM*B2~"), "SL");
    EXPECT_EQ(rows_of(b, dir_.path(), t),
              (std::vector<std::vector<std::string>>{
                  {"A1", "ANN", "10"}, {"A1", "ANN", "20"}, {"A1", "ANN", "30"}, {"B2", "", ""}}));
    EXPECT_TRUE(outcome.all_written());
}

TEST_P(TablesTest, BuilderTakesWidthsFromTheMapsAndReportsDuplicates) {
    const Backend& b = GetParam();
    std::string t = table();
    write_file(dir_ / "claims.cfg", kMap);
    write_file(dir_ / "s.dbs", schema_text(b, dir_.path(), t, {"ID", "NAME", "OTHER", "NAME"}, ""));
    std::string summary = CTL48501(dir_ / "s.dbs", "/", dir_.path());
    std::string log = read_file(dir_ / "build.log");
    EXPECT_NE(log.find("**** ERROR (Duplicate Field) ****\r\n     : TFC = 2\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("**** ERROR (Duplicate Field) ****\r\n     : TFC = 4\r\n"),
              std::string::npos);
    // DBF tables are not counted; an SQL table with a column twice is refused.
    EXPECT_EQ(summary, "Build Tables Complete.\r\nSchema Used " + (dir_ / "s.dbs") +
                           ".\r\n0  Tables Created.");
    // The DBF table is still made, with all four fields. Widths follow the map, 12 for ID and 8
    // for each NAME, and OTHER, which the map lacks, gets 10.
    if (b.dbf) {
        auto table = dbf::Table::open(dir_ / (t + ".dbf"), {.access = dbf::Access::ReadOnly});
        ASSERT_TRUE(table.ok());
        std::vector<int> widths;
        for (const dbf::Field& f : table->fields()) widths.push_back(f.length);
        EXPECT_EQ(widths, (std::vector<int>{12, 8, 10, 8}));
    } else {
        EXPECT_NE(log.find("Adding Field 1 ID char(12)\r\nAdding Field 2 NAME char(8)\r\n"
                           "Adding Field 3 OTHER char(10)\r\n"),
                  std::string::npos);
        // The capacity is the sum of the four widths, 12 + 8 + 10 + 8 = 38, and is logged before
        // the refusal.
        EXPECT_NE(
            log.find("----------- Field Capacity 38\r\nUnable to Create Table : " + t + "\r\n"),
            std::string::npos);
    }
}

// Column names that agree in their first ten characters: the DBF table gets
// unique field names, build.log names each renamed column, and every column
// is filled from its own schema field.
TEST_P(TablesTest, CollidingColumnNamesStaySeparateInDbfTables) {
    const Backend& b = GetParam();
    if (!b.dbf) GTEST_SKIP() << "SQL columns keep their whole names";
    std::string t = table();
    std::string schema =
        schema_text(b, dir_.path(), t,
                    {"ID", "BILLINGPROVIDERID", "BILLINGPROVIDERNAME", "BILLINGPROVIDERZIP"}, "");
    // The key column is a renamed one.
    schema.replace(schema.find("KEYFIELD=ID"), 11, "KEYFIELD=BILLINGPROVIDERNAME");
    // KEYFIELD now names one of the three colliding columns, so the index has to be built under
    // that column's new name, BILLINGPR1.
    write_file(dir_ / "s.dbs", schema);
    write_file(dir_ / "claims.cfg",
               "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=BILLINGPROVIDERID,12,NM1,85,2,9\r\n"
               "FIELD=BILLINGPROVIDERNAME,12,NM1,85,2,3\r\nFIELD=BILLINGPROVIDERZIP,9,N4,,,3\r\n");
    CTL48501(dir_ / "s.dbs", "/", dir_.path());
    std::string log = read_file(dir_ / "build.log");
    // A DBF field name holds at most ten characters. The first long column is simply cut to
    // BILLINGPRO, and the next two give up their tenth character for a number, BILLINGPR1 and
    // BILLINGPR2.
    EXPECT_NE(log.find("Field 3 : BILLINGPROVIDERNAME Renamed To BILLINGPR1\r\n"
                       "Field 4 : BILLINGPROVIDERZIP Renamed To BILLINGPR2\r\n"),
              std::string::npos)
        << log;
    write_file(dir_ / "in.x12", interchange("CLM*A1~NM1*85*2*CLINIC*****XX*1234567893~N4*X*Y*62701~"
                                            "CLM*B2~NM1*85*2*CLINIC~CLM*C3~NM1*85*2*OTHER~"));
    ParseOutcome outcome = parse();
    EXPECT_TRUE(outcome.all_written()) << (outcome.problems.empty() ? "" : outcome.problems[0]);

    // The index has to be opened as the kind that the schema's INDEXNTX or INDEXCDX option had
    // built.
    dbf::IndexKind kind = b.name == "DbfCdx" ? dbf::IndexKind::Cdx : dbf::IndexKind::Ntx;
    auto dbf =
        dbf::Table::open(dir_ / (t + ".dbf"), {.access = dbf::Access::ReadOnly, .index = kind});
    ASSERT_TRUE(dbf.ok()) << dbf.status().message();
    std::vector<std::string> names;
    for (const dbf::Field& f : dbf->fields()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "BILLINGPRO", "BILLINGPR1", "BILLINGPR2"}));
    // The index orders the renamed key column.
    EXPECT_EQ(dbf->orders(), std::vector<std::string>{"BILLINGPR1"});
    // The first check is for an error, the second for a match. The seek also moves the table to
    // the record found, whose ID is read next.
    auto found = dbf->seek("OTHER");
    ASSERT_TRUE(found.ok() && *found);
    EXPECT_EQ(trim_right_blanks(*dbf->get("ID")), "C3");
    ASSERT_EQ(dbf->record_count(), 3u);
    // The seek has moved the table, so the first record is chosen before its fields are read. The
    // three values differ, so a mix-up among the columns would show.
    dbf->go_to(1);
    EXPECT_EQ(trim_right_blanks(*dbf->get("BILLINGPRO")), "1234567893");
    EXPECT_EQ(trim_right_blanks(*dbf->get("BILLINGPR1")), "CLINIC");
    EXPECT_EQ(trim_right_blanks(*dbf->get("BILLINGPR2")), "62701");
}

// An SQL table with a key column gets an index on it. An index the server
// refuses (its name taken by another table's index) is logged, and the table
// is still built; a key that is no column of the table gets no index.
TEST_P(TablesTest, SqlKeyColumnIsIndexed) {
    const Backend& b = GetParam();
    if (b.dbf) GTEST_SKIP() << "DBF tables get their NTX or CDX index";
    std::string t = table();
    write_file(dir_ / "claims.cfg", kMap);
    // Gives only the part from [database] on, so that several tables can follow one another under
    // a single 837P= map line.
    auto more = [&](const std::string& name, const std::vector<std::string>& columns) {
        const std::string text = schema_text(b, dir_.path(), name, columns, "");
        return text.substr(text.find("[database]"));
    };
    // Three tables for three outcomes: the first gets its index, X lacks the key column ID, and Y
    // finds its index name already taken.
    write_file(dir_ / "s.dbs", schema_text(b, dir_.path(), t, {"ID", "NAME"}, "") +
                                   more(t + "X", {"NAME"}) + more(t + "Y", {"ID"}));
    odbc::Environment env;
    auto c =
        env.connect(b.name == "SQLite" ? "Driver={SQLite3};Database=" + (dir_ / "db.sqlite") + ";"
                                       : pg("ZK_PG_CONNECTION"));
    ASSERT_TRUE(c.ok());
    // The result is ignored: on a first run there is no such table. In PostgreSQL one can remain
    // from an earlier run, and dropping it also drops its index.
    c->execute("DROP TABLE " + c->quote(t + "Z"));
    ASSERT_TRUE(
        c->execute("CREATE TABLE " + c->quote(t + "Z") + " (" + c->quote("ID") + " char(4))").ok());
    // Takes the index name that the builder will want for table Y; index names are shared by the
    // tables of a SQLite database or a PostgreSQL schema.
    ASSERT_TRUE(c->execute("CREATE INDEX " + c->quote(t + "Y_ID") + " ON " + c->quote(t + "Z") +
                           " (" + c->quote("ID") + ")")
                    .ok());

    std::string summary = CTL48501(dir_ / "s.dbs", "/", dir_.path());
    // A failed index does not lower the count: all three tables were created.
    EXPECT_TRUE(summary.ends_with("3  Tables Created.")) << summary;
    std::string log = read_file(dir_ / "build.log");
    EXPECT_NE(log.find("Create Table : " + t + "\r\nCreate Index : " + t + "_ID\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Create Table : " + t + "X\r\nUnable to Create Index : " + t +
                       "X_ID : ID is no column of the table\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Create Table : " + t + "Y\r\nUnable to Create Index : " + t + "Y_ID : "),
              std::string::npos)
        << log;

    // Asks the database's own catalog, so the check does not rest on the log. The index definition
    // comes back as text.
    auto indexes = c->query(
        b.name == "SQLite" ? "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
                           : "SELECT indexdef FROM pg_indexes WHERE tablename = ?",
        {t});
    ASSERT_TRUE(indexes.ok()) << indexes.status().message;
    ASSERT_EQ(indexes->rows.size(), 1u);
    EXPECT_NE(indexes->rows[0][0]->find("(\"ID\")"), std::string::npos) << *indexes->rows[0][0];
}

INSTANTIATE_TEST_SUITE_P(Backends, TablesTest, ::testing::ValuesIn(backends()),
                         [](const auto& param_info) { return param_info.param.name; });

// Runs a folder of sources into freshly built tables of `schema`, `jobs` at
// a time: the parse log (times and connection handles masked), the table's
// rows in record order, and for DBF the keys in index order.
struct FolderLoad {
    std::string log;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> index_keys;
    std::vector<std::string> problems;
};

// Reuses the folder and helpers of TablesTest but loads through CTLD48503, which takes a whole
// folder and a number of jobs. The tests expect a run with several jobs to equal a run with one.
class FolderTest : public TablesTest {
  protected:
    // Eight sources of 60 claims each (f1 .. f8); f5 repeats a key of f1
    // when `repeat` says so; f4 and f8 lack their IEA.
    void write_sources(bool repeat) {
        write_file(dir_ / "claims.cfg", kMap);
        std::filesystem::create_directory(dir_ / "in");
        for (int f = 1; f <= 8; ++f) {
            std::string body;
            for (int c = 1; c <= 60; ++c) {
                // Keys such as F3C20 tell the source and the claim. The longest name, NF8C60, has
                // 6 characters and fits NAME's width of 8, so no truncation alert enters the log.
                const std::string id = "F" + std::to_string(f) + "C" + std::to_string(c);
                body += "CLM*" + id + "~NM1*IL*1*N" + id + "~LX*1~SV1*X*" + std::to_string(c) + "~";
            }
            if (f == 5 && repeat) body += "CLM*F1C7~";
            // Has to end with the exact IEA segment measured below, since f4 and f8 are shortened
            // by its length.
            std::string text = interchange(body);
            // f4 and f8 are cut before their IEA: a warning follows their rows.
            if (f % 4 == 0) text.resize(text.size() - std::string("IEA*1*000000001~").size());
            write_file(dir_ / ("in/f" + std::to_string(f) + ".x12"), text);
        }
    }

    FolderLoad load_folder(const Backend& b, const std::string& t, int jobs,
                           const std::vector<std::string>& after_build = {}) {
        // Each run rebuilds the tables, so it does not see the rows of the run before.
        summary_ = CTL48501(dir_ / "s.dbs", "/", dir_.path());
        if (!after_build.empty()) {
            odbc::Environment env;
            auto c = env.connect(sql_connection(b));
            // EXPECT, not ASSERT: a fatal assertion can only be used in a function that returns
            // void. The loop therefore tests c itself before it uses the connection.
            EXPECT_TRUE(c.ok()) << c.status().message;
            for (const std::string& statement : after_build) {
                if (!c.ok()) break;
                auto done = c->execute(statement);
                EXPECT_TRUE(done.ok()) << statement << ": " << done.status().message;
            }
        }
        FrontEndCall call;
        call.type = "X12,ODBC";
        call.source = dir_ / "in";
        call.schema_path = dir_ / "s.dbs";
        call.options = "MAP=" + (dir_ / "claims.cfg");
        call.current_folder = dir_.path();
        call.jobs = jobs;
        FrontEndResult result = CTLD48503(call);
        // Connection numbers can differ from run to run and would spoil the comparison of two
        // logs, as the times would.
        static const std::regex handle(R"(Connection : *\d+)");
        FolderLoad load{std::regex_replace(test::mask_times(result.log.text()), handle,
                                           "Connection : N"),
                        rows_of(b, dir_.path(), t), {}, result.problems};
        if (b.dbf) {
            auto table = dbf::Table::open(
                dir_ / (t + ".dbf"),
                {.access = dbf::Access::ReadOnly,
                 .index = b.name == "DbfCdx" ? dbf::IndexKind::Cdx : dbf::IndexKind::Ntx});
            EXPECT_TRUE(table.ok()) << table.status().message();
            // With the index open, the walk follows key order. Field 0 is ID, the key column in
            // these schemas, and a row left out of the index would not be visited.
            if (table.ok())
                for (table->go_top(); !table->eof(); table->skip())
                    load.index_keys.emplace_back(trim_right_blanks(*table->get(0)));
        }
        return load;
    }

    std::string sql_connection(const Backend& b) const {
        return b.name == "SQLite" ? "Driver={SQLite3};Database=" + (dir_ / "db.sqlite") + ";"
                                  : pg("ZK_PG_CONNECTION");
    }
};

// Sources parsed four at a time give exactly the log and the rows of one
// source after the other: rows in the sources' order, the DBF index holding
// every key, and a key an earlier source added found present by a later one.
TEST_P(FolderTest, SourcesParsedAtTheSameTimeLoadAsOneAfterTheOther) {
    const Backend& b = GetParam();
    const std::string t = table();
    write_file(dir_ / "s.dbs", schema_text(b, dir_.path(), t, {"ID", "NAME", "AMT1"}, "LOOKUP"));
    write_sources(true);
    const FolderLoad one = load_folder(b, t, 1);
    const FolderLoad four = load_folder(b, t, 4);
    // The two problems are the warnings for f4 and f8. The skipped F1C7 is logged but does not
    // count as a problem.
    ASSERT_EQ(one.problems.size(), 2u);
    EXPECT_NE(one.problems[1].find("Interchange Warning : " + (dir_ / "in/f8.x12")),
              std::string::npos);
    // Eight sources of 60 claims give 480 rows; the 481st claim, F1C7 again in f5, is skipped.
    ASSERT_EQ(one.rows.size(), 8u * 60);
    EXPECT_EQ(one.rows[60], (std::vector<std::string>{"F2C1", "NF2C1", "1"}));
    EXPECT_NE(one.log.find("Record Key=F1C7 Present, Not Added"), std::string::npos);
    // With four jobs, f5 still has to find the key that f1 added; a lookup made too early would
    // change both the log and the rows.
    EXPECT_EQ(four.log, one.log);
    EXPECT_EQ(four.rows, one.rows);
    EXPECT_EQ(four.index_keys, one.index_keys);
    if (b.dbf) {
        EXPECT_EQ(one.index_keys.size(), one.rows.size());
        // Text order, not number order: F1C10 comes before F1C2.
        EXPECT_TRUE(std::is_sorted(one.index_keys.begin(), one.index_keys.end()));
    }
}

// A source whose transaction fails in the middle leaves none of its rows;
// the sources around it load, at the same time as one after the other.
TEST_P(FolderTest, ASourceFailingInTheMiddleRollsBackOnlyItself) {
    const Backend& b = GetParam();
    if (b.dbf) GTEST_SKIP() << "DBF tables have no transaction";
    const std::string t = table();
    write_file(dir_ / "s.dbs", schema_text(b, dir_.path(), t, {"ID", "NAME", "AMT1"}, ""));
    write_sources(false);
    // The insert of F3C20 fails as a statement error, not as a refused row.
    const std::vector<std::string> trigger =
        b.name == "SQLite"
            ? std::vector<std::string>{"CREATE TRIGGER FAILS BEFORE INSERT ON " + t +
                                       " WHEN NEW.ID = 'F3C20' BEGIN SELECT "
                                       "abs(-9223372036854775807 - 1); END"}
            : std::vector<std::string>{
                  "CREATE OR REPLACE FUNCTION zk_fails() RETURNS trigger AS $$ BEGIN RAISE "
                  "EXCEPTION 'refused'; END $$ LANGUAGE plpgsql",
                  "CREATE TRIGGER FAILS BEFORE INSERT ON \"" + t +
                      "\" FOR EACH ROW WHEN (NEW.\"ID\" = 'F3C20') EXECUTE FUNCTION zk_fails()"};
    // In SQLite, abs() of the smallest 64-bit integer raises an overflow error; in PostgreSQL the
    // function raises an exception. Both runs create the trigger anew, which needs the rebuild to
    // have dropped the old table and its trigger with it; the PostgreSQL function stays, hence OR
    // REPLACE.
    const FolderLoad one = load_folder(b, t, 1, trigger);
    const FolderLoad two = load_folder(b, t, 2, trigger);
    // One rollback, for f3, and the end warnings of f4 and f8.
    ASSERT_EQ(one.problems.size(), 3u);
    EXPECT_TRUE(one.problems[0].starts_with("Table 1 - " + t + " Rolled Back : ")) << one.problems[0];
    // Seven of eight sources, 420 rows. F3C1 to F3C19 come before the failing claim and have to be
    // gone too, which the next loop checks.
    ASSERT_EQ(one.rows.size(), 7u * 60);
    for (const auto& row : one.rows) EXPECT_FALSE(row[0].starts_with("F3")) << row[0];
    EXPECT_EQ(two.log, one.log);
    EXPECT_EQ(two.rows, one.rows);
    EXPECT_EQ(two.problems, one.problems);
}

INSTANTIATE_TEST_SUITE_P(Backends, FolderTest, ::testing::ValuesIn(backends()),
                         [](const auto& param_info) { return param_info.param.name; });


TEST(TableWriter, SqlValuesLongerThanTheirFieldAreCutWithAnAlert) {
    TempDir dir(true);
    Backend sqlite = backends()[2];
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "s.dbs", schema_text(sqlite, dir.path(), "CUT", {"ID", "NAME"}, ""));
    CTL48501(dir / "s.dbs", "/", dir.path());
    // BARTHOLOMEW has 11 characters and NAME holds 8, so BARTHOLO is stored and the alert gives
    // both numbers.
    write_file(dir / "in.x12", interchange("CLM*A1~NM1*IL*1*BARTHOLOMEW~"));
    EngineSettings settings;
    settings.map_name = dir / "claims.cfg";
    settings.schema_path = dir / "s.dbs";
    settings.progress_mode = 1;
    ParseOutcome outcome = CTL48400A({"X12,ODBC", dir / "in.x12", "", "", ""}, settings);
    EXPECT_NE(outcome.log.text().find("** ALERT:(Truncated Data)- Field NAME\r\n"
                                      "** Field Width=8 Data Width=11\r\n"),
              std::string::npos);
    EXPECT_EQ(rows_of(sqlite, dir.path(), "CUT"),
              (std::vector<std::vector<std::string>>{{"A1", "BARTHOLO"}}));
}

TEST(TableWriter, RefusedConnectionsAndMissingTablesAreReported) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "in.x12", interchange("CLM*A1~CLM*B2~"));
    // Two tables that fail in different ways: GONE has a folder but no file, and REMOTE names a
    // driver that is not installed.
    write_file(dir / "s.dbs",
               "TABLE=GONE\r\nDRIVER=DBF\r\nDIRECTORY=" + dir.path() +
                   "\r\nTABLE=REMOTE\r\nDRIVER=No Such Driver\r\nDSN=x\r\nPASSWORD=secret\r\n");
    EngineSettings settings;
    settings.map_name = dir / "claims.cfg";
    settings.schema_path = dir / "s.dbs";
    settings.progress_mode = 1;
    ParseOutcome outcome = CTL48400A({"X12,ODBC", dir / "in.x12", "", "", ""}, settings);
    EXPECT_FALSE(outcome.all_written());
    std::string log = outcome.log.text();
    // Counts occurrences, so that a message repeated for each of the two claims would be noticed.
    auto count = [&log](const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Table 1 - GONE Table File Not Found : " + (dir / "GONE.dbf")), 1u);
    // Tried once for the file; the records it did not take are counted.
    EXPECT_EQ(count("Unable connect to server \r\n"), 1u);
    EXPECT_EQ(count("Table 2 - REMOTE Unable connect to server : "), 1u);
    EXPECT_EQ(count(" : 2 records not written\r\n"), 1u);
    // The password from the schema must not show up in the log, not even in a connection error.
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST(TableWriter, ALockedDbfTableIsReportedAndLeftIntact) {
    TempDir dir(true);
    Backend ntx = backends()[0];
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "s.dbs", schema_text(ntx, dir.path(), "LOCKED", {"ID"}, ""));
    CTL48501(dir / "s.dbs", "/", dir.path());
    // Kept open until the end of the test; it is this open table that the child process has to
    // wait for.
    auto holder = dbf::Table::open(dir / "LOCKED.dbf");
    ASSERT_TRUE(holder.ok());
    pid_t child = fork();
    if (child == 0) {
        // Another process: the writer waits for the table a while, then the
        // file fails with one line.
        write_file(dir / "in.x12", interchange("CLM*A1~CLM*B2~CLM*C3~"));
        EngineSettings settings;
        settings.map_name = dir / "claims.cfg";
        settings.schema_path = dir / "s.dbs";
        settings.progress_mode = 1;
        settings.table_wait_seconds = 1;
        const auto start = std::chrono::steady_clock::now();
        ParseOutcome outcome = CTL48400A({"X12,ODBC", dir / "in.x12", "", "", ""}, settings);
        const bool waited = std::chrono::steady_clock::now() - start >= std::chrono::seconds(1);
        const std::string log = outcome.log.text();
        const size_t at = log.find("Table 1 - LOCKED Unable to Open Table");
        // The npos test has to come first: at + 1 would wrap around to 0 and search from the
        // start.
        const bool once =
            at != std::string::npos &&
            log.find("Table 1 - LOCKED Unable to Open Table", at + 1) == std::string::npos;
        const bool reported = outcome.problems.size() == 1 &&
                              outcome.problems[0].ends_with(
                                  "(waited 1 seconds) : 0 records written, 3 records not written");
        // The child's assertions would not reach the parent's test result, so it packs its checks
        // into the exit status. _exit ends it at once, so it neither returns into the test runner
        // nor flushes buffers copied from the parent.
        _exit(waited && once && reported && !outcome.all_written() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(holder->record_count(), 0u);
}

// Two loads (processes) into one table at once: the second waits for the
// first, and neither loses a row.
TEST(TableWriter, TwoLoadsIntoOneTableBothLandWhole) {
    for (const Backend& b : backends()) {
        if (b.name == "PostgreSQL") continue;
        SCOPED_TRACE(b.name);
        TempDir dir(true);
        write_file(dir / "claims.cfg", kMap);
        write_file(dir / "s.dbs", schema_text(b, dir.path(), "TWO", {"ID", "NAME"}, "LOOKUP"));
        CTL48501(dir / "s.dbs", "/", dir.path());
        const int claims = 3000;
        // The keys of the two sources do not overlap, so LOOKUP must skip none of them; A100001 to
        // A103000 and B100001 to B103000 make 6000 rows.
        for (const char* prefix : {"A", "B"}) {
            std::string body;
            for (int i = 1; i <= claims; ++i)
                body += "CLM*" + std::string(prefix) + std::to_string(100000 + i) + "~NM1*IL*1*N~";
            write_file(dir / (std::string(prefix) + ".x12"), interchange(body));
        }
        std::vector<pid_t> children;
        // Both children are started before either is waited for, so that the loads can overlap.
        for (const char* prefix : {"A", "B"}) {
            pid_t child = fork();
            if (child == 0) {
                EngineSettings settings;
                settings.map_name = dir / "claims.cfg";
                settings.schema_path = dir / "s.dbs";
                settings.progress_mode = 1;
                ParseOutcome outcome = CTL48400A(
                    {"X12,ODBC", dir / (std::string(prefix) + ".x12"), "", "", ""}, settings);
                _exit(outcome.all_written() ? 0 : 1);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(rows_of(b, dir.path(), "TWO").size(), 2u * claims);
        if (b.dbf) {
            const dbf::IndexKind kind =
                b.name == "DbfCdx" ? dbf::IndexKind::Cdx : dbf::IndexKind::Ntx;
            auto t =
                dbf::Table::open(dir / "TWO.dbf", {.access = dbf::Access::ReadOnly, .index = kind});
            ASSERT_TRUE(t.ok()) << t.status().message();
            // Walks the index rather than the file: a row stored without its key would be in the
            // count above and missing here.
            std::uint32_t walked = 0;
            for (t->go_top(); !t->eof(); t->skip()) ++walked;
            EXPECT_EQ(walked, 2u * claims);
        }
    }
}

TEST(TableWriter, ADbfValueItsFieldRefusesIsReportedOnceAndItsRowStillLands) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    // The builder is not run; the schema only tells the writer where the table is and which
    // columns to fill.
    write_file(dir / "s.dbs",
               schema_text(backends()[0], dir.path(), "NUMS", {"ID", "NAME", "AMT1"}, ""));
    // Made by hand with a numeric NAME, which no name fits.
    ASSERT_TRUE(dbf::Table::create(dir / "NUMS.dbf",
                                   {{"ID", 'C', 12, 0}, {"NAME", 'N', 4, 0}, {"AMT1", 'C', 7, 0}})
                    .ok());
    write_file(dir / "in.x12",
               interchange("CLM*A1~NM1*IL*1*ANN~LX*1~SV1*X*10~CLM*B2~NM1*IL*1*LEE~LX*1~SV1*Y*20~"));
    EngineSettings settings;
    settings.map_name = dir / "claims.cfg";
    settings.schema_path = dir / "s.dbs";
    settings.progress_mode = 1;
    ParseOutcome outcome = CTL48400A({"X12,ODBC", dir / "in.x12", "", "", ""}, settings);
    const std::string refusal =
        "Table 1 - NUMS " + (dir / "NUMS.dbf") + ": field NAME: \"ANN\" is no number that fits\r\n";
    const size_t at = outcome.log.text().find(refusal);
    EXPECT_NE(at, std::string::npos) << outcome.log.text();
    // Searches past the first report: LEE does not fit the numeric field either, but is not
    // reported again.
    EXPECT_EQ(outcome.log.text().find("is no number", at + refusal.size()), std::string::npos);
    EXPECT_EQ(outcome.problems.size(), 1u);
    EXPECT_EQ(rows_of(backends()[0], dir.path(), "NUMS"),
              (std::vector<std::vector<std::string>>{{"A1", "", "10"}, {"B2", "", "20"}}));
}

TEST(TableBuilder, LogShowsTheTableAndHidesThePassword) {
    TempDir dir(true);
    write_file(
        dir / "s.dbs",
        "TABLE=CLAIMS\r\nTRANSACTIONTYPE=837I,837P\r\nDRIVER=DBF\r\nDIRECTORY=" + dir.path() +
            "\r\nUSER=me\r\nPASSWORD=S3cret;pw\r\nKEYFIELD=ID\r\nFIELD=ID\r\n"
            "FIELD=WIDE\r\n837I=" +
            (dir / "i") + "\r\n837P=" + (dir / "p") + "\r\n");
    // ID is 4 wide in one map and 9 in the other, and only the second map has WIDE, so the widths
    // checked at the end show which line was used.
    write_file(dir / "i.cfg", "FIELD=ID,4,CLM\r\n");
    write_file(dir / "p.cfg", "FIELD=ID,9,CLM\r\nFIELD=wide,33,CLM\r\nFIELD=WIDE,44,CLM\r\n");
    CTL48501(dir / "s.dbs", "/", dir.path());
    std::string log = test::mask_times(read_file(dir / "build.log"));
    // The whole log is compared. The password shows as 8 asterisks although it has 9 characters,
    // so not even its length appears.
    EXPECT_EQ(log,
              "Parse Log Started : hh:mm:ss mm/dd/yyyy\r\n"
              "Table          1 : hh:mm:ss mm/dd/yyyy\r\n"
              "Table Name :CLAIMS\r\nTransaction Type :837I,837P\r\nDriver :DBF\r\n"
              "DSN :" +
                  dir.path() +
                  "\r\nServer :\r\nUser :me\r\nPassword :********\r\n"
                  "Field 1 : ID\r\nField 2 : WIDE\r\n\r\n"
                  "Build Tables Complete.\r\nSchema Used " +
                  (dir / "s.dbs") +
                  ".\r\n0  Tables Created.\r\n"
                  "Parse Log Ended : hh:mm:ss mm/dd/yyyy\r\n");
    auto table = dbf::Table::open(dir / "CLAIMS.dbf", {.access = dbf::Access::ReadOnly});
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table->fields()[0].length, 4);   // the 837I map decides first
    EXPECT_EQ(table->fields()[1].length, 44);  // then the 837P map, its last line
    // No index option is set in the schema, so NTX is what a DBF table gets by default.
    EXPECT_TRUE(std::filesystem::exists(dir / "CLAIMS.ntx"));
}

TEST(TableBuilder, DbfColumnNamesAreMadeUnique) {
    struct Case {
        std::vector<std::string> columns, names;
    };
    // A name is cut to ten characters, then numbered from 1 until it matches no earlier name,
    // whatever the letter case: the second column takes name1, so NAME1 becomes NAME11. Where
    // there is no room, the number replaces characters at the end, and two digits cost two of
    // them: the eleventh ABCDEFGHIJ becomes ABCDEFGH10. Empty names stay empty, even when
    // repeated.
    const Case cases[] = {
        {{"ID", "NAME", "AMT1"}, {"ID", "NAME", "AMT1"}},
        {{"BILLINGPROVIDERID", "BILLINGPROVIDERNAME", "billingproviderzip"},
         {"BILLINGPRO", "BILLINGPR1", "billingpr2"}},
        {{"NAME", "name", "NAME1"}, {"NAME", "name1", "NAME11"}},
        {{"X", "X1", "X"}, {"X", "X1", "X2"}},
        {{"", ""}, {"", ""}},
        {{"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ",
          "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"},
         {"ABCDEFGHIJ", "ABCDEFGHI1", "ABCDEFGHI2", "ABCDEFGHI3", "ABCDEFGHI4", "ABCDEFGHI5",
          "ABCDEFGHI6", "ABCDEFGHI7", "ABCDEFGHI8", "ABCDEFGHI9", "ABCDEFGH10"}},
    };
    for (const Case& c : cases) EXPECT_EQ(dbf_column_names(c.columns), c.names);
}

TEST(TableOptions, LaterKeywordsWin) {
    // Letter case and the blank after a comma do not matter. For INDEX1 with INDEX0 and conn2 with
    // CONN1 the expected values are 1 and 2, so the smaller number written afterwards does not
    // replace the larger.
    TableOptions o = TableOptions::read("add, lookup,INDEX1,INDEX0,conn2,CONN1,indexcdx");
    EXPECT_TRUE(o.lookup);
    EXPECT_EQ(o.index, 1);
    EXPECT_EQ(o.connection, 2);
    EXPECT_TRUE(o.cdx);
    TableOptions d = TableOptions::read("");
    EXPECT_FALSE(d.lookup);
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(d.connection, 0);
}

}  // namespace
}  // namespace zk
