// Generated maps against real interchanges: each fixture is parsed to CSV
// with the automatic map of its transaction, and named columns are checked.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "mapgen/mapgen.h"
#include "parser/engine.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::data_path;
using test::read_file;
using test::TempDir;
using test::write_file;

// One CSV record: the value of the first column of each heading.
using Record = std::map<std::string, std::string>;

// What one parse run yields. Both vectors stay empty when the CSV has no lines, while the outcome
// is still filled in.
struct Parsed {
    // Data rows only, with blank lines left out, so records[0] comes from the first line after the
    // headings.
    std::vector<Record> records;
    // Keeps the CSV order and any repeated heading, which the Record map can't do. The width check
    // of each row needs this full count.
    std::vector<std::string> heading;
    ParseOutcome outcome;
};

// Writes the generated map body to a temporary folder, points the engine at it, parses the fixture
// and reads the resulting CSV back into records. The fixture is a file name below the mapgen test
// data folder. The temporary folder lives only as long as this call, so the result holds its own
// strings and no paths or views into it.
Parsed parse_with_generated_map(int transaction, int version, const std::string& fixture) {
    TempDir dir(true);
    // Only the body is written, without the header block, just as automatic generation does. It
    // must be on disk before the engine call below, which is given its path.
    write_file(dir / "generated.cfg", build_map_body(automatic_map_options(transaction, version)));
    ParseRequest request{"X12,CSV", data_path("mapgen/" + fixture), "", "HO", dir / "out.csv"};
    EngineSettings settings;
    settings.map_name = dir / "generated.cfg";
    settings.progress_mode = 1;
    Parsed parsed;
    // The engine's own outcome is kept beside the CSV so that a test can compare the record count
    // it reports with the rows really written.
    parsed.outcome = CTL48400A(request, settings);
    const std::string csv = read_file(dir / "out.csv");
    // The lines are views into csv, so that string has to be a named local that outlives them.
    // Passing the result of read_file straight in would leave the views dangling.
    std::vector<std::string_view> lines = split_lines(csv);
    // Without this return an empty CSV would make lines[0] read past the end. The caller then sees
    // zero records and fails on its count check.
    if (lines.empty()) return parsed;
    for (std::string_view h : split(lines[0], ',')) parsed.heading.emplace_back(h);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::vector<std::string_view> values = split(lines[i], ',');
        // EXPECT is needed here because the ASSERT macros return without a value and don't compile
        // in a function that returns Parsed. A row of the wrong width is reported and then still
        // stored.
        EXPECT_EQ(values.size(), parsed.heading.size()) << fixture << " record " << i;
        Record record;
        // Both limits are checked because a mismatch above doesn't stop the function. emplace
        // leaves an existing key alone, so when a heading occurs twice the leftmost value stays.
        for (std::size_t k = 0; k < values.size() && k < parsed.heading.size(); ++k)
            record.emplace(parsed.heading[k], std::string(values[k]));
        parsed.records.push_back(std::move(record));
    }
    return parsed;
}

// One cell to check. A case lists only the columns it cares about, so other columns may hold
// anything without failing the test.
struct Expect {
    int record;  // 0-based
    // Must equal a heading exactly, including its number suffix: PROC01 is the first service line
    // and PROC02 the second.
    const char* column;
    // Compared as text, so "100" would not match "100.00". An empty string means the column exists
    // and is blank, which is different from a column that is absent.
    const char* value;
};

// One row of the table below: which map to generate, which interchange to parse with it, and what
// must come out.
struct FixtureCase {
    // Becomes the last part of the test name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    int transaction;
    const char* fixture;
    // The exact number of records. It also bounds the record numbers that the values may use.
    int records;
    std::vector<Expect> values;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// FixtureCase. Without it, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.fixture;
}

// Needs no body, since the base class supplies GetParam and each case builds its own temporary
// folder in the helper.
class GeneratedMapParses : public testing::TestWithParam<FixtureCase> {};

TEST_P(GeneratedMapParses, ValuesLandInTheirColumns) {
    const FixtureCase& c = GetParam();
    Parsed parsed = parse_with_generated_map(c.transaction, kVersion5010, c.fixture);
    EXPECT_FALSE(parsed.outcome.map_missing);
    // This one is an ASSERT because the loop below indexes records without a further check. The
    // cast avoids comparing a signed with an unsigned number.
    ASSERT_EQ(static_cast<int>(parsed.records.size()), c.records);
    // The engine's reported count must agree with the rows found in the file, not just with the
    // table.
    EXPECT_EQ(parsed.outcome.records, c.records);
    for (const Expect& e : c.values) {
        const Record& r = parsed.records[static_cast<std::size_t>(e.record)];
        // A lookup with find tells a missing column from an empty one. Indexing with brackets
        // would insert a blank value, and expectations of "" would then pass for a misspelled
        // heading.
        auto it = r.find(e.column);
        // Stops the case here, because the next line dereferences the iterator.
        ASSERT_NE(it, r.end()) << "no column " << e.column;
        EXPECT_EQ(it->second, e.value) << "record " << e.record << " column " << e.column;
    }
}

const FixtureCase kFixtures[] = {
    {"Professional",
     kMap837P,
     "claims_837p.x12",
     2,
     {{0, "SUBID", "JS00111223333"},
      {0, "SUBLNAME", "SMITH"},
      {0, "SUBADDR1", "236 N MAIN ST"},
      {0, "SUBDOB", "19430501"},
      {0, "SUBREL", "18"},
      {0, "PAYERID", "999996666"},
      {0, "PAYERADDR1", "PO BOX 100"},
      {0, "PRIMARYPAYERID", "999996666"},
      {0, "SECONDARYCOV", "S"},
      {0, "SECONDARYSUBID", "JS00999"},
      {0, "SECONDARYGRPPOLNUM", "GRP999"},
      {0, "SECONDARYPAYERNAME", "SECOND PAYER INC"},
      {0, "CLAIMID", "26463774"},
      {0, "CLAIMAMT", "100"},
      {0, "FACILITYCODEVALUE", "11"},
      {0, "ONSETILLNESSDATE", "20231201"},
      {0, "CLAIMNUMBER", "17312345600006351"},
      {0, "DX1", "J0300"},
      {0, "DX2", "J020"},
      {0, "RENDERINGID", "1234567804"},
      {0, "PROC01", "99213"},
      {0, "AMT01", "40"},
      {0, "DOS01", "20231215"},
      {0, "PROC02", "87070"},
      {0, "MODA02", "25"},
      {0, "QTY02", "2"},
      {0, "DCPB02", "2"},
      {0, "DOS02", "20231216"},
      {0, "PROC03", ""},
      {0, "BILLINGPROVIDERNAME", "BEN KILDARE SERVICE"},
      {0, "PAYTOPROVIDERADDR1", "2345 OCEAN BLVD"},
      {0, "SUBMITTERID", "TGJ23"},
      {0, "TRANSACTIONID", "244579"},
      {0, "PATLNAME", ""},
      {1, "SUBID", "JD00222"},
      {1, "SUBADDR1", "12 ELM ST"},
      {1, "SECONDARYCOV", ""},
      {1, "PATLNAME", "DOE"},
      {1, "PATFNAME", "TEDDY"},
      {1, "PATADDR1SUBADDR1", "14 ELM ST"},
      {1, "PATDOB", "20100303"},
      {1, "CLAIMID", "PATACCT2"},
      {1, "PROC01", "99212"},
      {1, "PROC02", ""},
      {1, "BILLINGPROVIDERID", "9876543210"},
      {1, "TRANSACTIONDATE", "20240101"}}},
    {"Institutional",
     kMap837I,
     "claims_837i.x12",
     3,
     {{0, "SUBID", "030005074A"},
      {0, "SUBFNAME", "JOHN"},
      {0, "SUBCITY", "CENTERVILLE"},
      {0, "PAYERNAME", "MEDICARE B"},
      {0, "BILLINGPROVIDERNAME", "JONES HOSPITAL"},
      {0, "BILLINGPROVIDERADDR1", "225 MAIN STREET"},
      {0, "CLAIMID", "756048Q"},
      {0, "CLAIMAMT", "89.93"},
      {0, "STATEMENTDATE", "20240101-20240103"},
      {0, "ADMISSIONTYPE", "3"},
      {0, "PATIENTSTATUS", "01"},
      {0, "MEDICALRECORDNUMBER", "MRN4567"},
      {0, "FREQUENCYTYPECODE", "1"},
      {0, "ATTENDINGID", "9999999995"},
      {0, "ATTENDINGLNAME", "JONES"},
      {0, "ATTENDINGTAXONOMY", "208D00000X"},
      {0, "IREVCODE01", "0305"},
      {0, "IPROC01", "85025"},
      {0, "IAMT01", "13.39"},
      {0, "IDOS01", "20240101"},
      {0, "IREVCODE02", "0730"},
      {0, "IQTY02", "3"},
      {0, "RECEIVERID", "00120"},
      {1, "SUBID", "040007074B"},
      {1, "CLAIMID", "756049R"},
      {1, "ATTENDINGID", ""},
      {1, "IREVCODE01", "0450"},
      {1, "IREVCODE02", ""},
      {1, "BILLINGPROVIDERNAME", "JONES HOSPITAL"},
      // A second billing provider group clears the level-2 fields.
      {2, "SUBID", "050009999C"},
      {2, "BILLINGPROVIDERNAME", "VALLEY CLINIC"},
      {2, "BILLINGPROVIDERADDR1", "8 VALLEY RD"},
      {2, "CLAIMID", "900001"},
      {2, "IPROC01", "99212"},
      {2, "SUBMITTERNAME", "JONES HOSPITAL"}}},
    {"Dental",
     kMap837D,
     "claims_837d.x12",
     2,
     {{0, "SUBID", "AB998877"},
      {0, "SUBLNAME", "BROWN"},
      {0, "CLAIMID", "DCLAIM1"},
      {0, "DPROC01", "D0120"},
      {0, "DAMT01", "50"},
      {0, "DDOS01", "20240102"},
      {0, "DPROC02", "D1110"},
      {0, "BILLINGPROVIDERNAME", "SMILE DENTAL"},
      {1, "SUBID", "BG112233"},
      {1, "CLAIMID", "DCLAIM2"},
      {1, "DUNITS01", "2"},
      {1, "DPROC02", ""}}},
    {"Remittance",
     kMap835,
     "remit_835.x12",
     2,
     {{0, "CLAIMID", "666123"},
      {0, "PATORDER", "1"},
      {0, "CLAIMTOTALCHARGE", "500"},
      {0, "CLAIMTOTALPAID", "300"},
      {0, "PATIENTRESPONSIBILITY", "50"},
      {0, "PAYERCLAIMCODE", "8513288350"},
      {0, "CLMADJCODE1CO", "45"},
      {0, "CLMADJAMT1CO", "150"},
      {0, "SUBID", "SUB0001"},
      {0, "PATID", "66666666A"},
      {0, "PATFNAME", "SAM"},
      {0, "SPROVID", "1234567893"},
      {0, "MEDICALRECORDIDNUMBER", "PATMRN1"},
      {0, "CLMSTATESTART", "20240101"},
      {0, "CLMSTATEEND", "20240102"},
      {0, "PROCEDURE01", "99213"},
      {0, "PROCBILLEDAMT01", "300"},
      {0, "PROCPAYAMT01", "200"},
      {0, "DATEOFSERVICE01", "20240101"},
      {0, "PROCADJAMT1PR01", "50"},
      {0, "PROCADJAMT1CO01", "50"},
      {0, "PROCALLOWEDAMT01", "250"},
      {0, "PROCREMARK01", "M15"},
      {0, "PROCEDURE02", "85025"},
      {0, "PROCEDUREMODA02", "25"},
      {0, "PROCADJAMT1CO02", "100"},
      {0, "TRANSACTIONAMOUNT", "1100"},
      {0, "TRANSACTIONDATE", "20240115"},
      {0, "TRACEREFID", "12345"},
      {0, "PRODDATE", "20240114"},
      {0, "RECEIVERID", "RECV01"},
      {0, "PAYERNAME", "INSURANCE COMPANY OF TIMBUCKTU"},
      {0, "PAYERCITY", "TIMBUCKTU"},
      {0, "PAYEEID", "6543210903"},
      {1, "CLAIMID", "777456"},
      {1, "PATLNAME", "BAKER"},
      {1, "SUBID", ""},
      {1, "CLAIMTOTALPAID", "80"},
      {1, "PROCEDURE01", "99211"},
      {1, "PROCEDURE02", ""},
      {1, "TRANSACTIONAMOUNT", "1100"},
      {1, "PAYERADDRESS1", "1 MAIN STREET"}}},
    {"EligibilityRequest",
     kMap270,
     "eligibility_270.x12",
     2,
     {{0, "SUBID", "11122333301"},
      {0, "SUBLNAME", "SMITH"},
      {0, "SUBDOB", "19430519"},
      {1, "SUBID", "22233344401"},
      {1, "SUBSEX", "F"}}},
    {"EligibilityResponse",
     kMap271,
     "eligibility_271.x12",
     2,
     {{0, "HLCTL", "22"},
      {0, "INFOSOURCENAME", "ABC COMPANY"},
      {0, "PAYERID", "842610001"},
      {0, "INFORECEIVERENITITYCODE", "1P"},
      {0, "INFORECEIVERID", "1234567893"},
      {0, "INFORECEIVERCONTACT", ""},
      {0, "PROVIDERLNAME", "JONES"},
      {0, "REFTRACENUMBER", "93175-012547"},
      {0, "SUBID", "11122333301"},
      {0, "SUBADDR2", "APT 215"},
      {0, "SUBPLANBEGINDATE", "20230101"},
      {0, "MESSAGE1", "PLAN INCLUDES PRESCRIPTION COVERAGE"},
      {0, "BENEFIT01", "1"},
      {0, "PLANDESC01", "GOLD 123 PLAN"},
      {0, "BENEFIT02", "C"},
      {0, "AMOUNT02", "500"},
      {0, "PLANNUMBER2", "PLAN0001"},
      {0, "BENEFIT03", "B"},
      {0, "PCPID3", "1234567891"},
      {0, "PCPLNAME3", "WELBY"},
      {0, "PCPADDR1SUBADDR13", "1 CLINIC RD"},
      {0, "PCPCONTACTNUMBER3", "8165551234"},
      {1, "SUBID", "22233344401"},
      {1, "REFTRACENUMBER", "93175-012548"},
      {1, "INFOSOURCENAME", "ABC COMPANY"},
      {1, "BENEFIT01", "6"},
      {1, "BENEFIT02", ""}}},
    {"ClaimStatusRequest",
     kMap276,
     "status_276.x12",
     2,
     {{0, "SUBID", "123456789A"},
      {0, "SUBLNAME", "SMITH"},
      {0, "PAYERNAME", "ABC INSURANCE"},
      {0, "CLAIMID", "ABCXYZ1"},
      {0, "CLAIMAMT", "8513.88"},
      {0, "SUBMITTERID", "X67E"},
      {1, "SUBID", "987654321A"},
      {1, "CLAIMID", "ABCXYZ2"},
      {1, "PAYERID", "12345"}}},
    {"ClaimStatusResponse",
     kMap277,
     "status_277.x12",
     2,
     {{0, "HLCTL", "22"},
      {0, "SUBID", "123456789A"},
      {0, "SUBTRACENUMBER", "ABCXYZ1"},
      {0, "SUBPAYERCLAIMID", "PAYERCLM1"},
      {0, "SUBACCTNO", "SM123456"},
      {0, "PAYERNAME", "ABC INSURANCE"},
      {0, "DATEOFSERVICE", "20230905-20230906"},
      {0, "CLAIMCATCODE", "F1"},
      {0, "CLAIMSTATUSCODE", "65"},
      {0, "CLAIMTOTALAMOUNT", "8513.88"},
      {0, "CLAIMPAYMENTAMOUNT", "7700"},
      {0, "CLAIMCHECKNUMBER", "123456"},
      {0, "SERVICELINECODE01", "99203"},
      {0, "SERVICELINEREVENUECODE01", "0450"},
      {0, "SERVICELINEAMT02", "8363.88"},
      {0, "SUBMITTERNAME", "XYZ SERVICE"},
      {1, "SUBID", "987654321A"},
      {1, "CLAIMSTATUSCODE", "88"},
      {1, "SERVICELINECODE01", ""},
      {1, "PAYERID", "12345"}}},
    {"ReviewRequest",
     kMap278Request,
     "review_278.x12",
     2,
     {{0, "SUBID", "12345678900"},
      {0, "SUBDOB", "19430917"},
      {0, "CLAIMID", "TRACE278A"},
      {0, "PROCEDURE01", "99222"},
      {1, "SUBLNAME", "HILL"},
      {1, "CLAIMID", "TRACE278B"},
      {1, "PROCEDURE01", "99284"}}},
    {"ReviewResponse",
     kMap278Response,
     "review_278.x12",
     2,
     {{0, "SUBID", "12345678900"}, {1, "PROCEDURE01", "99284"}}},
    {"Enrolment",
     kMap834,
     "enrolment_834.x12",
     2,
     {{0, "TRANSACTIONSETREFNUM", "12456"},
      {0, "MASTERPOLICYNUMBER", "POLICY123"},
      {0, "PLANSPOSORNAME", "PLAN SPONSOR INC"},
      {0, "INSURERID", "654456654"},
      {0, "SUBIND", "Y"},
      {0, "SUBRELATIONCODE", "18"},
      {0, "SUBNUM", "SUB100"},
      {0, "SUBGRPPOLNUM", "GRP500"},
      {0, "SUBELIGDTSTART", "20240101"},
      {0, "SUBLNAME", "DOE"},
      {0, "SUBCOMMNUM2", "7172345555"},
      {0, "SUBADDR2", "APT 3G"},
      {0, "SUBSTATUS", "M"},
      {0, "SUBDOB", "19400816"},
      {0, "MEMIND", "Y"},
      {0, "COVERAGELINECODE1", "HLT"},
      {0, "COVERAGELEVELCODE1", "FAM"},
      {0, "COVERAGESTARTDATE1", "20240101"},
      {0, "COVERAGELINECODE2", "DEN"},
      {0, "COVERAGESTARTDATE2", "20240201"},
      {0, "PCPLNAME", "BROWN"},
      {1, "SUBIND", ""},
      {1, "SUBLNAME", ""},
      {1, "MEMIND", "N"},
      {1, "MEMRELATIONCODE", "19"},
      {1, "MEMFNAME", "JANE"},
      {1, "MEMDOB", "20100101"},
      {1, "COVERAGELINECODE1", "HLT"},
      {1, "COVERAGELINECODE2", ""},
      {1, "MASTERPOLICYNUMBER", "POLICY123"}}},
};

// Makes one test for each table row. The function below names it after the row, giving for example
// Fixtures/GeneratedMapParses.ValuesLandInTheirColumns/Dental, so a single case can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Fixtures, GeneratedMapParses, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& row) {
                             return std::string(row.param.name);
                         });

// The 4010 variants parse the same claims into the same key columns.
TEST(GeneratedMapVersions, ClaimsParseWithEveryVersionOption) {
    // The table above runs this same fixture with version 5010, so these two passes cover the
    // remaining version options. The expected values are the ones in the Professional row.
    for (int version : {kVersion4010, kVersionTransactionBased}) {
        Parsed parsed = parse_with_generated_map(kMap837P, version, "claims_837p.x12");
        // Guards the indexing below. A failure ends the whole test, so the version is printed to
        // show which pass broke.
        ASSERT_EQ(parsed.records.size(), 2u) << version;
        // Brackets are enough here: a missing column would give a blank value, and none of the
        // expected values is blank.
        EXPECT_EQ(parsed.records[0]["CLAIMID"], "26463774");
        EXPECT_EQ(parsed.records[0]["PROC02"], "87070");
        EXPECT_EQ(parsed.records[1]["SUBID"], "JD00222");
    }
}

}  // namespace
}  // namespace zk
