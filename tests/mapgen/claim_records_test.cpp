// One record per claim with the generated claim maps: a subscriber with two
// claims, a subscriber with two dependents with one claim each, and a
// subscriber who is the patient and then has a dependent, under two billing
// providers, parsed into CSV, a DBF table and an SQLite table. Likewise one
// record per claim status item and per person of an eligibility response.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "mapgen/mapgen.h"
#include "parser/engine.h"
#include "parser/tables.h"
#include "support/table_rows.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::interchange;
using test::read_file;
using test::TempDir;
using test::write_file;

struct ClaimMap {
    const char* type;  // transaction type of the schema
    int transaction;
    const char* line_field;  // base name of the first service line field
    std::string (*line)(const std::string& code);
};

void PrintTo(const ClaimMap& m, std::ostream* os) {
    *os << m.type;
}

const ClaimMap kClaimMaps[] = {
    {"837P", kMap837P, "PROC",
     [](const std::string& code) {
         return "SV1*HC:" + code + "*10*UN*1***1~DTP*472*D8*20240101~";
     }},
    {"837I", kMap837I, "IREVCODE",
     [](const std::string& code) { return "SV2*" + code + "*HC:99213*10*UN*1~"; }},
    {"837D", kMap837D, "DPROC", [](const std::string& code) { return "SV3*AD:" + code + "*10~"; }},
};

std::string claim(const ClaimMap& m, const std::string& id, const std::vector<std::string>& lines,
                  const std::string& other_subscriber = "") {
    std::string text = "CLM*" + id + "*100***11:B:1*Y*A*Y*Y~" + other_subscriber;
    for (size_t i = 0; i < lines.size(); ++i)
        text += "LX*" + std::to_string(i + 1) + "~" + m.line(lines[i]);
    return text;
}

std::string subscriber(int hl, int parent, bool has_children, const std::string& relation,
                       const std::string& last, const std::string& first, const std::string& id) {
    return "HL*" + std::to_string(hl) + "*" + std::to_string(parent) + "*22*" +
           (has_children ? "1" : "0") + "~SBR*P*" + relation + "*GRP1******CI~NM1*IL*1*" + last +
           "*" + first + "****MI*" + id + "~NM1*PR*2*PAYER*****PI*PAY1~";
}

std::string patient(int hl, int parent, const std::string& last, const std::string& first) {
    return "HL*" + std::to_string(hl) + "*" + std::to_string(parent) + "*23*0~PAT*19~NM1*QC*1*" +
           last + "*" + first + "~";
}

std::string provider(int hl, const std::string& name) {
    return "HL*" + std::to_string(hl) + "**20*1~NM1*85*2*" + name +
           "*****XX*1111111111~N3*1 MAIN ST~N4*TOWN*NY*10001~";
}

std::string fixture(const ClaimMap& m) {
    return "BHT*0019*00*1*20240101*1200*CH~NM1*41*2*SUBMITTER*****46*S1~"
           "NM1*40*2*RECEIVER*****46*R1~" +
           provider(1, "PROVIDER ONE") +
           // A subscriber who is the patient, with two claims; the first names
           // another subscriber of a second payer.
           subscriber(2, 1, false, "18", "ADAMS", "ANN", "SUB-A") +
           claim(m, "A-1", {"A11"},
                 "SBR*S*01*GRP9******CI~NM1*IL*1*ADAMS*AL****MI*OTHER-A~"
                 "NM1*PR*2*OTHER PAYER*****PI*PAY9~") +
           claim(m, "A-2", {"A21", "A22"}) +
           // A subscriber with two dependents, one claim each.
           subscriber(3, 1, true, "", "BAKER", "BOB", "SUB-B") + patient(4, 3, "BAKER", "CARL") +
           claim(m, "B-1", {"B11"}) + patient(5, 3, "BAKER", "DANA") + claim(m, "B-2", {"B21"}) +
           // Another billing provider; a subscriber who is the patient, then a dependent.
           provider(6, "PROVIDER TWO") + subscriber(7, 6, true, "18", "CLARK", "CORA", "SUB-C") +
           claim(m, "C-1", {"C11"}) + patient(8, 7, "CLARK", "EVE") + claim(m, "C-2", {"C21"});
}

// The columns checked and every record expected, in file order; "LINE1" and
// "LINE2" stand for the first two service line fields of the map.
const std::vector<std::string> kColumns = {
    "CLAIMID",       "SUBID", "SUBLNAME", "PATFNAME", "LINE1", "LINE2", "BILLINGPROVIDERNAME",
    "SECONDARYSUBID"};
const test::Rows kExpected = {
    {"A-1", "SUB-A", "ADAMS", "", "A11", "", "PROVIDER ONE", "OTHER-A"},
    {"A-2", "SUB-A", "ADAMS", "", "A21", "A22", "PROVIDER ONE", ""},
    {"B-1", "SUB-B", "BAKER", "CARL", "B11", "", "PROVIDER ONE", ""},
    {"B-2", "SUB-B", "BAKER", "DANA", "B21", "", "PROVIDER ONE", ""},
    {"C-1", "SUB-C", "CLARK", "", "C11", "", "PROVIDER TWO", ""},
    {"C-2", "SUB-C", "CLARK", "EVE", "C21", "", "PROVIDER TWO", ""},
};

std::string column_name(const ClaimMap& m, const std::string& column) {
    if (column == "LINE1") return std::string(m.line_field) + "01";
    if (column == "LINE2") return std::string(m.line_field) + "02";
    return column;
}

// The expected rows cut to the first `count` columns.
test::Rows expected_columns(size_t count) {
    test::Rows rows;
    for (const auto& row : kExpected) rows.emplace_back(row.begin(), row.begin() + count);
    return rows;
}

// The values of the columns `names` in every data line of a CSV text whose
// first line is its heading.
test::Rows csv_columns(const std::string& csv, const std::vector<std::string>& names) {
    std::vector<std::string_view> lines = split_lines(csv);
    test::Rows rows;
    if (lines.empty()) return rows;
    std::vector<std::string_view> heading = split(lines[0], ',');
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::vector<std::string_view> values = split(lines[i], ',');
        std::vector<std::string> row;
        for (const std::string& name : names) {
            size_t at = 0;
            while (at < heading.size() && heading[at] != name) ++at;
            row.emplace_back(at < values.size() ? values[at] : "<no column>");
        }
        rows.push_back(row);
    }
    return rows;
}

class ClaimRecords : public testing::TestWithParam<ClaimMap> {
  protected:
    ClaimRecords() : dir_(true) {
        const ClaimMap& m = GetParam();
        write_file(dir_ / "claims.cfg",
                   build_map_body(automatic_map_options(m.transaction, kVersion5010)));
        write_file(dir_ / "in.x12", interchange(fixture(m)));
    }

    ParseOutcome parse(const std::string& type, const std::string& destination,
                       const std::string& schema) {
        EngineSettings settings;
        settings.map_name = dir_ / "claims.cfg";
        settings.schema_path = schema;
        settings.progress_mode = 1;
        return CTL48400A({type, dir_ / "in.x12", "", "HO", destination}, settings);
    }

    // Builds a table of the first `count` checked columns with `driver_lines`
    // and parses the fixture into it.
    void parse_into_table(const std::string& driver_lines, size_t count) {
        const ClaimMap& m = GetParam();
        std::string schema = std::string(m.type) + "=" + (dir_ / "claims.cfg") +
                             "\r\n[database]\r\nTABLE=CLAIMS\r\nTRANSACTIONTYPE=" + m.type +
                             "\r\nKEYFIELD=CLAIMID\r\n" + driver_lines + "\r\n";
        for (size_t i = 0; i < count; ++i)
            schema += "FIELD=" + column_name(m, kColumns[i]) + "\r\n";
        write_file(dir_ / "s.dbs", schema);
        CTL48501(dir_ / "s.dbs", "/", dir_.path());
        ParseOutcome outcome = parse("X12,ODBC", "", dir_ / "s.dbs");
        EXPECT_TRUE(outcome.all_written())
            << (outcome.problems.empty() ? "" : outcome.problems.front());
        EXPECT_EQ(outcome.records, static_cast<long long>(kExpected.size()));
    }

    TempDir dir_;
};

TEST_P(ClaimRecords, EveryClaimIsOneRecordWithItsOwnPeople) {
    const ClaimMap& m = GetParam();
    {
        SCOPED_TRACE("CSV");
        ParseOutcome outcome = parse("X12,CSV", dir_ / "out.csv", "");
        EXPECT_EQ(outcome.records, static_cast<long long>(kExpected.size()));
        std::vector<std::string> names;
        for (const std::string& column : kColumns) names.push_back(column_name(m, column));
        test::Rows rows = csv_columns(read_file(dir_ / "out.csv"), names);
        EXPECT_EQ(rows, kExpected);
    }
    {
        SCOPED_TRACE("DBF");
        // DBF column names hold 10 characters: the long names are left out.
        // With LOOKUP every claim still lands: the record key is the claim's.
        parse_into_table(
            "DRIVER=DBF\r\nDIRECTORY=" + dir_.path() + "\r\nOPTIONS=INDEXNTX,LOOKUP", 6);
        EXPECT_EQ(test::dbf_rows(dir_ / "CLAIMS.dbf"), expected_columns(6));
    }
    {
        SCOPED_TRACE("SQLite");
        parse_into_table("DRIVER=SQLite3\r\nDSN=" + (dir_ / "db.sqlite") + "\r\nOPTIONS=LOOKUP",
                         kColumns.size());
        test::Rows rows =
            test::sql_rows("Driver={SQLite3};Database=" + (dir_ / "db.sqlite") + ";", "CLAIMS");
        for (auto& row : rows)
            for (std::string& value : row)
                if (value == "<null>") value.clear();
        EXPECT_EQ(rows, kExpected);
    }
}

TEST(ItemRecords, ClaimStatusAndEligibilityGiveOneRecordPerItem) {
    struct Case {
        int transaction;
        std::string body;
        std::vector<std::string> columns;
        test::Rows records;
    };
    const std::string sources =
        "HL*1**20*1~NM1*PR*2*PAYER*****PI*12345~HL*2*1*21*1~NM1*41*2*RECEIVER*****46*X1~";
    const Case cases[] = {
        // A subscriber with two claim status items, then a dependent with one.
        {kMap277,
         "ST*277*1~BHT*0010*08~" + sources +
             "HL*3*2*19*1~NM1*1P*2*HOSPITAL*****XX*1~HL*4*3*22*1~NM1*IL*1*SMITH*FRED****MI*SUB1~"
             "TRN*2*T1~STC*F1:65~TRN*2*T2~STC*F2:88~HL*5*4*23*0~NM1*QC*1*SMITH*KIM~TRN*2*T3~"
             "STC*F1:20~",
         {"SUBID", "CLAIMSTATUSCODE", "PATFNAME", "PATTRACENUMBER"},
         {{"SUB1", "65", "", ""}, {"SUB1", "88", "", ""}, {"SUB1", "20", "KIM", "T3"}}},
        // A subscriber and two dependents, each with their own benefits.
        {kMap271,
         "ST*271*1~BHT*0022*11~" + sources +
             "HL*3*2*22*1~NM1*IL*1*DOE*JOHN****MI*SUB1~EB*1*IND*30~HL*4*3*23*0~NM1*03*1*DOE*ANN~"
             "EB*1*IND*30~EB*6*IND*1~HL*5*3*23*0~NM1*03*1*DOE*BEN~EB*1*IND*88~",
         {"SUBID", "DEPFNAME", "SERVICETYPE01", "SERVICETYPE02"},
         {{"SUB1", "", "30", ""}, {"SUB1", "ANN", "30", "1"}, {"SUB1", "BEN", "88", ""}}},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        write_file(dir / "map.cfg",
                   build_map_body(automatic_map_options(c.transaction, kVersion5010)));
        write_file(dir / "in.x12", interchange(c.body, "005010X212", false));
        EngineSettings settings;
        settings.map_name = dir / "map.cfg";
        settings.progress_mode = 1;
        CTL48400A({"X12,CSV", dir / "in.x12", "", "HO", dir / "out.csv"}, settings);
        EXPECT_EQ(csv_columns(read_file(dir / "out.csv"), c.columns), c.records) << c.transaction;
    }
}

INSTANTIATE_TEST_SUITE_P(DefaultMaps, ClaimRecords, testing::ValuesIn(kClaimMaps),
                         [](const auto& p) { return std::string(p.param.type); });

}  // namespace
}  // namespace zk
