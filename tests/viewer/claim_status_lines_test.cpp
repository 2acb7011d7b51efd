/*
 * Checks how a 277 claim status file becomes text: single fields by name, list lines, the detail
 * of one unit and the whole report. Each path starts from a loaded segment table; unit_spans cuts
 * it into row spans, and a span has meaning only with the table it came from. Some tests use the
 * shared fixture, others build a small interchange in memory to reach levels, names or addresses
 * in an unusual arrangement. Default settings give the built-in layouts, while filled settings
 * replace them with configured fields.
 */
#include "viewer/claim_status_lines.h"

#include <gtest/gtest.h>

#include "viewer/segment_dictionary.h"
#include "viewer/segment_view.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using Lines = std::vector<std::string>;

// Reads the fixture from disk on each call, so every test works on a table of its own.
SegmentTable status277() {
    return CTL39400B(std::string(ZK_TEST_DATA) + "/viewer/status277.x12", true).table;
}

// Looks up fields by name within one unit. A value that is missing, an unknown name such as
// NOSUCHFIELD and a number past the last component such as CLAIMSTATUS4 all give empty text, so a
// caller can't tell these cases apart.
TEST(ClaimStatusLines, FieldsOfEachUnit) {
    SegmentTable table = status277();
    std::vector<RowSpan> units = unit_spans(table);
    // The cases index units 0 to 2 directly, so the test has to stop here if the count differs.
    ASSERT_EQ(units.size(), 3u);
    struct Case {
        std::size_t unit;
        const char* field;
        std::string expected;
    };
    const Case cases[] = {
        {0, "DATEOFSERVICE", "12/15/2023"},
        {1, "DATEOFSERVICE", ""},  // a range is no CCYYMMDD date
        {1, "DATERECEIVED", "12/20/2023"},
        {2, "CLAIMPERIODDATESTART", "11/01/2023"},
        {0, "TRACEID", "TRACE001"},
        {0, "SUBLNAME", "SMITH"},
        {0, "SUBMI", "Q"},
        {0, "SUBIDCODE", "W123456789"},
        {0, "SUBPAYERCLAIMID", "PAYERCLM0001"},
        {0, "SUBBILLTYPEID", "131"},
        // Amounts get ".00" only without a decimal point; STC07 to STC09 stay as they are.
        {0, "CLAIMTOTALAMOUNT", "150.00"},
        {0, "CLAIMPAYMENTAMOUNT", "120.00"},
        {2, "CLAIMTOTALAMOUNT", "75.50"},
        {1, "CLAIMPAYMENTAMOUNT", ".00"},
        {0, "CLAIMPAYMENTMETHODCODE", "CHK"},
        {0, "CLAIMCHECKDATE", "20240112"},
        {0, "CLAIMCHECKNUMBER", "CHK998877"},
        // STC01 F1:65:PR of the unit's first STC.
        {0, "CLAIMSTATUSCODE1", "F1"},
        {0, "CLAIMSTATUSCODE2", "65"},
        {0, "CLAIMSTATUSCODE3", "PR"},
        {0, "CLAIMSTATUS1", "Finalized Payment"},
        {0, "CLAIMSTATUS2", "Claim/line has been paid."},
        {0, "CLAIMSTATUS3", std::string(dictionary_description(7, 14, 1, 3, "PR"))},
        // Status "12" is described as 12, never as 1.
        {1, "CLAIMSTATUS2", "One or more originally submitted procedure codes have been combined."},
        {1, "CLAIMSTATUS1", "Pending In Process"},
        {2, "CLAIMSTATUS3", "Patient"},
        {0, "SERVICELINECODE1", "99213"},
        {0, "SERVICELINEAMT1", "100"},
        {0, "SERVICELINEPAYAMT2", "40"},
        {0, "SERVICELINEREVENUECODE2", "0300"},
        {0, "SERVICELINEREVENUECODE1", ""},
        {0, "SERVICELINECODE3", ""},
        // The payer is the NM1*PR whose level the unit stands under.
        {2, "PAYER", "ACME HEALTH PLAN"},
        // The patient's REF*1K and DMG belong to the patient, not the subscriber.
        {2, "SUBPAYERCLAIMID", ""},
        {2, "SUBDOB", ""},
        {2, "PATPAYERCLAIMID", "PAYERCLM0003"},
        {2, "PATFNAME", "TOMMY"},
        {0, "PATLNAME", ""},
        {0, "NOSUCHFIELD", ""},
        {0, "CLAIMSTATUS4", ""},
    };
    // Cases count units from 0, but the failure message adds 1 to match the numbers shown in the
    // list.
    for (const Case& c : cases)
        EXPECT_EQ(CTL39410AB(table, units[c.unit], c.field), c.expected)
            << c.field << " of unit " << c.unit + 1;
}

// The two lookups differ on a miss: an unknown category comes back as the code with a not-found
// text, an unknown status as empty text. Blanks around a category code are ignored, so " A2 "
// finds A2, while blanks inside a description, as for 84, belong to the text and are kept.
TEST(ClaimStatusLines, CategoryAndStatusCodeLists) {
    EXPECT_EQ(claim_status_category("F3F"), "Finalized Forward");
    EXPECT_EQ(claim_status_category(" A2 "), "Acknowledgement Accepted into adjudication system");
    EXPECT_EQ(claim_status_category("Q9"), "Q9 Industry Code Not Found");
    EXPECT_EQ(claim_status_category(""), "");
    EXPECT_EQ(claim_status_description("1"), "For more detail information, see Remittance Advice");
    EXPECT_EQ(claim_status_description("33"), "Subscriber and Subscriber ID not found.");
    EXPECT_EQ(claim_status_description("84"), " Service not authorized. ");
    EXPECT_EQ(claim_status_description("999"), "");
}

TEST(ClaimStatusLines, ListLines) {
    SegmentTable table = status277();
    ViewerSettings settings;
    Lines lines = claim_status_lines(table, settings);
    EXPECT_EQ(numbered_lines(lines, true),
              (Lines{"1     SMITH JANE Q.                   150.00    PAYERCLM0001",
                     "2     BROWN ROBERT                    200.00    PAYERCLM0002",
                     // The claim stands at the patient's level: its payer claim identifier.
                     "3     GREEN ALICE                     75.50     PAYERCLM0003"}));

    // Configured fields: cut to the width and a blank, padded, or a blank after.
    settings.claim_list.parts[0] = {"SUBLNAME", "CLAIMSTATUSCODE1", "TRACEID"};
    // Only two widths are given for three fields. SMITH is cut to 3 and gets a blank, making "SMI
    // "; F1 is padded to 6 with no further blank; TRACE001 has no width, so it stays whole and
    // gets one blank after it.
    settings.claim_list.parts[1] = {"3", "6"};
    EXPECT_EQ(claim_status_lines(table, settings)[0], "SMI F1    TRACE001 ");

    // A unit without names, and a set without units.
    SegmentTable odd =
        load_segments(
            test::interchange({test::set("277", "1", {"HL*1**20*1", "HL*2*1*22*0", "STC*A1:20"})}))
            .table;
    // Levels 20 and 22 are there but carry no NM1, so the line is the error text, with its leading
    // blank, in place of a name.
    EXPECT_EQ(claim_status_lines(odd, {}), Lines{" Health Level Error"});
    SegmentTable patient_only =
        load_segments(test::interchange({test::set(
                          "277", "1", {"HL*1**22*0", "NM1*QC*1*ROE*RICHARD", "STC*A1:20**5"})}))
            .table;
    // With no NM1*IL the patient's name is used. RICHARD ROE takes 11 of the 32 name columns,
    // leaving 21 blanks, and the line ends there because the STC has no amount in STC04.
    EXPECT_EQ(claim_status_lines(patient_only, {}), Lines{"ROE RICHARD" + std::string(21, ' ')});
    // An HL without an STC forms no unit. The result is then one message line, not an empty list.
    SegmentTable none =
        load_segments(test::interchange({test::set("277", "1", {"HL*1**20*1"})})).table;
    Lines empty = claim_status_lines(none, {});
    EXPECT_EQ(empty, Lines{"No Response Detected"});
    // With false as second argument the message line passes through without a number.
    EXPECT_EQ(numbered_lines(empty, false), empty);
}

// Pins the built-in layout line by line. Single facts keep their label when the value is empty, as
// with the birth date and Date Received, but a service line value that is absent drops its line:
// revenue code 2 is listed and revenue code 1 is not. Check Date shows the element as it stands,
// whereas Date of Service is rewritten as 12/15/2023.
TEST(ClaimStatusLines, DetailOfAPaidClaim) {
    SegmentTable table = status277();
    EXPECT_EQ(claim_status_detail(table, unit_spans(table)[0], {}),
              (Lines{"Subscriber:",
                     "      Subscriber ID Code : W123456789",
                     "      JANE Q. SMITH",
                     "      Subscriber Date of Birth : ",
                     "         ACME HEALTH PLAN",
                     "",
                     "",
                     "      Check Number : CHK998877",
                     "      Check Date: 20240112",
                     "      Payment Method : CHK",
                     "",
                     "      Total Claim Amount : 150.00",
                     "      Claim Status Codes: F1 65 PR ",
                     "      Claim Status : ",
                     "      Finalized Payment",
                     "",
                     "      Claim/line has been paid.",
                     "",
                     "      Claim Status Entity : " +
                         std::string(dictionary_description(7, 14, 1, 3, "PR")),
                     "",
                     "      Claim Trace Reference ID : TRACE001",
                     "",
                     "      Claim Period Start : ",
                     "",
                     "      Date Received : ",
                     "",
                     "      Date of Service : 12/15/2023",
                     "",
                     "      Service Line Code 1: 99213",
                     "",
                     "      Service Line Amount 1 : 100",
                     "",
                     "      Service Line Payment Amount 1 : 80",
                     "",
                     "      Service Line Code 2: 87880",
                     "",
                     "      Service Line Amount 2 : 50",
                     "",
                     "      Service Line Payment Amount 2 : 40",
                     "",
                     "      Service Line Revenue Code 2 : 0300",
                     ""}));
}

// The only STC stands under HL 2, the patient's level, yet the detail still opens with the
// subscriber from HL 1, the parent. Each person keeps their own address, and a second N3 element
// such as UNIT 4 gets a line to itself.
TEST(ClaimStatusLines, DetailWithPatientAddressesAndAConfiguredScreen) {
    SegmentTable table =
        load_segments(test::interchange({test::set(
                          "277", "1",
                          {"HL*1**22*1", "NM1*IL*1*KIM*LEE****MI*K1", "N3*1 OAK ST",
                           "N4*RENO*NV*89501", "HL*2*1*23", "NM1*QC*1*KIM*ANN*B",
                           "N3*2 PINE ST*UNIT 4", "N4*RENO*NV*89502", "STC*A1:20:QC**X*10"})}))
            .table;
    RowSpan unit = unit_spans(table)[0];
    Lines detail = claim_status_detail(table, unit, {});
    // Thirteen lines reach from the subscriber heading to the patient's city. With no payer in the
    // set, the birth date is followed directly by the two blank lines.
    Lines head(detail.begin(), detail.begin() + 13);
    EXPECT_EQ(head,
              (Lines{"Subscriber:", "      Subscriber ID Code : K1", "      LEE KIM",
                     "       1 OAK ST", "       RENO, NV 89501",
                     "      Subscriber Date of Birth : ", "", "", "  Patient:", "      ANN B. KIM",
                     "      2 PINE ST", "      UNIT 4", "      RENO, NV 89502"}));

    ViewerSettings settings;
    settings.screen.parts[0] = {"SUBLNAME", "CLAIMTOTALAMOUNT", "PATFNAME", "TRACEID"};
    settings.screen.parts[1] = {"2", "10", "10", "5"};
    settings.screen.parts[2] = {"1", "1", "3", "61"};
    settings.screen.parts[3] = {"1", "5", "3", "1"};
    Lines screen = claim_status_detail(table, unit, settings);
    // A configured screen is 64 lines long here, and lines that no field fills stay empty.
    ASSERT_EQ(screen.size(), 64u);
    EXPECT_EQ(screen[0], "KI  10.00");
    EXPECT_EQ(screen[1], "");
    EXPECT_EQ(screen[2], "  ANN");  // line 61 and beyond are never placed
    EXPECT_EQ(screen[60], "");
}

// For each unit the report holds the list line as an H3 heading, without a number, then the detail
// and a closing rule. The data segments of the whole table follow once, after the last rule.
TEST(ClaimStatusLines, ReportHeadsEachUnitAndEndsWithTheSegments) {
    SegmentTable table = status277();
    Lines report = claim_status_report(table, {});
    EXPECT_EQ(report[0], "<H3>SMITH JANE Q.                   150.00    PAYERCLM0001</H3>");
    EXPECT_EQ(report[1], "Subscriber:");
    std::size_t units = 0, rules = 0;
    for (const std::string& line : report) {
        // The comparison adds 1 for a match and 0 otherwise; headings are matched by prefix,
        // because the claim text follows the tag.
        units += line.rfind("<H3>", 0) == 0;
        rules += line == "<HR>";
    }
    EXPECT_EQ(units, 3u);
    EXPECT_EQ(rules, 3u);
    Lines segments = data_segment_lines(table);
    // The size is cast to a signed type because it is subtracted from an iterator. Comparing the
    // tail this way shows that nothing follows the segments.
    EXPECT_EQ(Lines(report.end() - static_cast<long>(segments.size()), report.end()), segments);
    EXPECT_EQ(report[report.size() - segments.size() - 1], "<HR>");
}

}  // namespace
}  // namespace zk::viewer
