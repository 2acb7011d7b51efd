/*
 * Checks the text the viewer shows for eligibility requests (270) and responses (271): the list of
 * subscribers, the detail of one subscriber, single named fields and the whole report. Tables come
 * from fixture files or from small interchanges built in the test. unit_spans splits a table into
 * one row span per subscriber; CTL39412E, CTL39412AB and benefit_field work on such a span, while
 * CTL39412AC and eligibility_report take the whole table.
 */
#include "viewer/eligibility_lines.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using Lines = std::vector<std::string>;

// ZK_TEST_DATA is a macro that the build has to define as the folder of the test data. Of the load
// result just the table is kept.
SegmentTable fixture(const char* name) {
    return CTL39400B(std::string(ZK_TEST_DATA) + "/viewer/" + name, true).table;
}

TEST(EligibilityLines, ListsOfRequestsAndResponses) {
    EXPECT_EQ(eligibility_lines(fixture("request270.x12"), "270"), Lines{"No Requests Detected"});
    // The name fills a column of 32 characters before the benefit: "DOE JANE" has 8, so 24 blanks
    // follow. The padding stays even though this subscriber has no benefit to show.
    EXPECT_EQ(eligibility_lines(fixture("response271.x12"), "271"),
              (Lines{"SMITH L. JOHN                   Active Coverage",
                     "DOE JANE" + std::string(24, ' ')}));
    // A response without subscribers: the reject reason of its first AAA.
    EXPECT_EQ(eligibility_lines(fixture("reject271.x12"), "271"),
              (Lines{"Reject Reason = 42", "  Unable to Respond at Current Time"}));
    SegmentTable blank =
        load_segments(
            test::interchange({test::set("271", "1", {"HL*1**20*1", "NM1*PR*2*PLAN", "AAA*Y"})}))
            .table;
    // AAA*Y ends before its reject reason element, so the heading says that the code is blank and
    // the description line is empty. There are still two lines, as with a known reason.
    EXPECT_EQ(eligibility_lines(blank, "271"), (Lines{"Reject Reason Code Blank ", ""}));
    // A request lists names without benefits.
    SegmentTable request =
        load_segments(
            test::interchange({test::set("270", "1", {"HL*1**22*0", "NM1*IL*1*ROE*ANN*C"})}))
            .table;
    // NM1 holds last name, first name and middle name in that order; the line puts the middle
    // initial, with a period, between the other two. No padding follows, since a request has no
    // benefit column.
    EXPECT_EQ(eligibility_lines(request, "270"), Lines{"ROE C. ANN"});
}

TEST(EligibilityLines, DetailOfAMemberWithBenefits) {
    SegmentTable table = fixture("response271.x12");
    // The whole text is compared, so blank lines count as well. Each of the three benefits gets
    // its own block closed by an empty line, and a value that is absent leaves its line out: the
    // deductible block has an amount but no insurance type or plan. Spelling in the labels is part
    // of the expected text.
    EXPECT_EQ(CTL39412E(table, unit_spans(table)[0], "271"),
              (Lines{"Response",
                     "",
                     "Subscriber:",
                     "     SMITH L. JOHN",
                     "     15197 BROADWAY AVENUE",
                     "     APT 215",
                     "     KANSAS CITY, MO 64108",
                     "",
                     "          Member Number : W123456789",
                     "          Group Number : GRP00123",
                     "          Date of Birth : 19630519",
                     "          Gender : Male",
                     "",
                     "",
                     "Payer  : ACME HEALTH PLAN",
                     "",
                     "Information Receiver  : JONES MARY A",
                     "       National Provider Identifier : 1234567893",
                     "",
                     "Trace Reference ID  : 93175-012547",
                     "",
                     "Trace Original ID  : 9877281234",
                     "",
                     " Eligibility Benefit Inqury Code  : 30",
                     " Eligibility Benefit Inqury Description  : Health Benefit Plan Coverage",
                     "",
                     " Eligibility Date : 20240101-20241231",
                     "",
                     "Benefit Eligability Information :Active Coverage",
                     "Coverage Level  : Individual",
                     "Service Type  : Health Benefit Plan Coverage",
                     "Service Type Code : 30",
                     "Insurance Type  : Health Maintenance Organization",
                     "Plan Description : GOLD PLAN 123",
                     "",
                     "Benefit Eligability Information :Deductable",
                     "Coverage Level  : Individual",
                     "Service Type  : Health Benefit Plan Coverage",
                     "Service Type Code : 30",
                     "Time Period : 23",
                     "Monetary Amount : 500",
                     "",
                     "Benefit Eligability Information :Co-Payment",
                     "Coverage Level  : Individual",
                     "Service Type  : Professional (Physician) Visit - Office",
                     "Service Type Code : 98",
                     "Time Period : 27",
                     "Monetary Amount : 25",
                     ""}));
}

TEST(EligibilityLines, DetailOfARejectedSubscriberWithADependent) {
    SegmentTable table = fixture("response271.x12");
    Lines detail = CTL39412E(table, unit_spans(table)[1], "271");
    // The first 12 lines end with the blank after the dependent's address, and the last 11 start
    // at the response code. The lines between them are not checked here.
    Lines head(detail.begin(), detail.begin() + 12);
    EXPECT_EQ(head, (Lines{"Response", "", "Subscriber:", "     DOE JANE", "",
                           "          Mutually Defined : X999", "", "Dependent:", "     DOE K. TIM",
                           "     9 ELM ST", "     AUSTIN, TX 78701", ""}));
    Lines tail(detail.end() - 11, detail.end());
    // The subscriber's AAA, not the dependent's.
    EXPECT_EQ(
        tail,
        (Lines{"Requested Valid Response Code  : N", "", "Requested Valid Reject Reason Code  : 72",
               "  Invalid Missing Subscriber Insured ID", "",
               "Requested Valid Follow Up Action Code  : C", "",
               "Trace Reference ID  : 93175-012548", "", "Trace Original ID  : 9877281234", ""}));
}

TEST(EligibilityLines, FieldsAndFileLevelValues) {
    SegmentTable table = fixture("response271.x12");
    std::vector<RowSpan> units = unit_spans(table);
    // Stops the test here if the count differs, because units[0] and units[1] are used below.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(CTL39412AB(table, units[0], "SUBIDQUAL"), "MI");
    EXPECT_EQ(CTL39412AB(table, units[0], "SUBADDIDCODE"), "6P");
    EXPECT_EQ(CTL39412AB(table, units[1], "DEPID"), "");
    EXPECT_EQ(CTL39412AB(table, units[1], "REQVALREJECTREASONDESC"),
              "Invalid Missing Subscriber Insured ID");
    // An unknown field name gives an empty text, just like a field without a value (DEPID above),
    // so a caller cannot tell the two apart.
    EXPECT_EQ(CTL39412AB(table, units[0], "NOSUCHFIELD"), "");
    // Benefits count from 1 within the unit: 2 is the deductible of 500, 3 the co-payment for
    // service 98. The unit has three, so asking for the fourth gives an empty text and no failure.
    EXPECT_EQ(benefit_field(table, units[0], 2, "AMOUNT"), "500");
    EXPECT_EQ(benefit_field(table, units[0], 3, "SERVICECODE"), "98");
    EXPECT_EQ(benefit_field(table, units[0], 4, "BENEFIT"), "");
    EXPECT_EQ(CTL39412AC(table, "INFORMATIONRECEIVERNAME"), "JONES MARY A");
    EXPECT_EQ(CTL39412AC(table, "INFORMATIONRECEIVERIDTYPECODE"), "XX");

    struct Case {
        const char* segment;
        const char* name;
        const char* type;
    };
    // The receiver may come under different entity codes (FA, 1P, 80). The ID qualifier is turned
    // into words, and one without a text, ZZ, is reported as "Code Error = ZZ". A person's name is
    // given last name first: LEE AL.
    const Case cases[] = {{"NM1*FA*2*MERCY HOSPITAL*****FI*999887777", "MERCY HOSPITAL",
                           "Federal Taxpayer Identification Number"},
                          {"NM1*1P*1*LEE*AL****SV*S1", "LEE AL", "Service Provider Number"},
                          {"NM1*80*2*ST LUKE*****ZZ*9", "ST LUKE", "Code Error = ZZ"}};
    for (const Case& c : cases) {
        // The payer's NM1 comes first in the set, so the lookup has to pass over it to reach the
        // receiver.
        SegmentTable t =
            load_segments(
                test::interchange({test::set("270", "1", {"NM1*PR*2*PLAN*****PI*1", c.segment})}))
                .table;
        EXPECT_EQ(CTL39412AC(t, "INFORMATIONRECEIVERNAME"), c.name) << c.segment;
        EXPECT_EQ(CTL39412AC(t, "INFORMATIONRECEIVERIDTYPEDESC"), c.type) << c.segment;
    }
}

TEST(EligibilityLines, ReportBoldsEachLineBeforeItsDetail) {
    SegmentTable table = fixture("response271.x12");
    Lines report = eligibility_report(table);
    // The bold line is the subscriber's line from the list, padding included; the lines of its
    // detail follow at once, beginning with "Response".
    EXPECT_EQ(report[0], "<B>SMITH L. JOHN                   Active Coverage</B><BR>");
    EXPECT_EQ(report[1], "Response");
    Lines request = eligibility_report(fixture("request270.x12"));
    EXPECT_EQ(request[0], "<B>No Requests Detected</B><BR>");
    EXPECT_EQ(request[1].substr(0, 13), "        - ISA");  // then the segments
}

}  // namespace
}  // namespace zk::viewer
