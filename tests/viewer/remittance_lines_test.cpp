/*
 * Checks the functions that turn a loaded 835 into text, from single values looked up by name to
 * list lines, detail views, explanations of benefits, whole reports and a one-claim interchange.
 * CTL39407AC answers names of the whole set, CTL39407AB names of claim k, and CTL39407AE names of
 * service line n of claim k; k and n count from 1, and a value that is not there comes back as an
 * empty string. The layout tests compare whole lines, blanks included, so they also depend on the
 * lookups and on the money and date formats. Tests on the fixture class share one Remittance built
 * from table_.
 */
#include "viewer/remittance_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "viewer/recording_stream.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

using Lines = std::vector<std::string>;

// remit835.x12: three claims (CLP02 1, 19 and 21) with claim-level CAS, MOA,
// REF and AMT segments, four service lines, and two PLB segments at the end
// of the set (so in the rows of item 3). single835.x12: one claim, CLP02 10.
class RemittanceTest : public ::testing::Test {
  protected:
    SegmentTable table_ = test::fixture_table("remit835.x12");
    // Built from table_, so it has to be declared after it: members are initialized in the order
    // of their declaration.
    Remittance remittance_{table_};
};

TEST_F(RemittanceTest, SetNames) {
    struct Case {
        const char* name;
        const char* value;
    };
    // In the provider adjustment names a plain number picks the pair within the first PLB, while a
    // letter picks the pair and the number after it the PLB. PROVADJREASONCODE2 is thus pair 2 of
    // the first PLB, "L6", but PROVADJREASONCODEA2 is pair A of the second, "FB". PROVADJAMTB1 and
    // PROVADJAMT2 name the same value, "1.5". Amounts keep the digits of the file here; padding to
    // two decimals belongs to the line builders.
    const Case cases[] = {
        {"SETCONTROLNUMBER", "0001"},
        {"TRANSHANDCODE", "Remittance Information Only"},
        {"TRANSTOTALPAYAMT", "1 250.00"},  // the comma read as a blank
        {"TRANSDC", "Credit"},
        {"TRANSPAYMETHOD", "Automated Clearing House"},
        {"TRANSDATE", "20260110"},
        {"TRACEREFID", "EFT20260110"},
        {"TRACEORGID", "1512345678"},
        {"TRACEREFRENCEID", "SUPP01"},
        {"RECEIVERID", "RECV0001"},
        {"PRODDATE", "20260105"},
        {"PAYERNAME", "ACME HEALTH PLAN"},
        {"PAYERADDRESS1", "100 INSURANCE WAY"},
        {"PAYERADDRESS2", "SUITE 200"},
        {"PAYERCITY", "HARTFORD"},
        {"PAYERSTATE", "CT"},
        {"PAYERZIPCODE", "06101"},
        {"PAYEENAME", "RIVERSIDE CLINIC"},
        {"PAYEEADDRESS1", "45 MAIN STREET"},
        {"PAYEEADDRESS2", ""},
        {"PAYEECITY", "SPRINGFIELD"},
        {"PAYEESTATE", "IL"},
        {"PAYEEZIPCODE", "62701"},
        {"PAYEEIDQUAL", "Health Care Financing Administration National"},
        {"PAYEEID", "1234567893"},
        {"PAYEEADIDQUAL", "Federal Taxpayers Identification Number"},
        {"PAYEEADID", "371234567"},
        // The first PLB, its pairs by number; the n-th PLB, its pairs by letter.
        {"PROVADJREFID", "1512345678"},
        {"PROVADJPERIOD", "20261231"},
        {"PROVADJREASONCODE1", "WO"},
        {"PROVADJREASONID1", "ADJ001"},
        {"PROVADJAMT1", "-25"},
        {"PROVADJREASONCODE2", "L6"},
        {"PROVADJREASONID2", "INT002"},
        {"PROVADJAMT2", "1.5"},
        {"PROVADJAMT3", ""},
        {"PROVADJREFID2", "1512345678"},
        {"PROVADJREASONCODEA2", "FB"},
        {"PROVADJREASONIDA2", "ADJ003"},
        {"PROVADJAMTA2", "10"},
        {"PROVADJAMTB1", "1.5"},
        {"PROVADJAMTA3", ""},  // no third PLB
        {"PROVADJAMT7", ""},
        {"NOSUCHNAME", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CTL39407AC(remittance_, c.name), c.value) << c.name;
}

TEST_F(RemittanceTest, ClaimNames) {
    struct Case {
        std::size_t k;
        const char* name;
        const char* value;
    };
    // A claim adjustment name without a number takes the first CAS anywhere in the item, whereas a
    // numbered one looks no further than the first SVC. Claim 2 shows the difference: its CAS
    // belongs to the service line, so CLMADJGRPCODE is "PR" but CLMADJCODE1 is empty. MOAMIATYPE
    // tells which adjudication segment the claim has: "O" for MOA, "N" for neither, and "I" for
    // MIA, as the single835.x12 test shows. An item number past the last, such as 4, gives an
    // empty string and no error.
    const Case cases[] = {
        {1, "CLAIMPATCTL", "PCN1001"},
        {1, "CLAIMSTATUSCODE", "1"},
        {1, "CLAIMSTATUS", "Processed as Primary"},
        {1, "CLAIMSTATUSDESC", "Processed as Primary"},
        {1, "CLAIMTOTALCHARGE", "350"},
        {1, "CLAIMTOTALPAID", "250.5"},
        {1, "PATRESPONSIBLE", "40"},
        {1, "FILIND", "12"},
        {1, "FILINDDESC", "Preferred Provider Organization (PPO)"},
        {1, "PAYERCLAIMCODE", "CLM0001AA"},
        {1, "FACILITYTYPECODE", "11"},
        {1, "CLAIMFREQ", "1"},
        {1, "PATSTATCODE", ""},
        {1, "SERVICEPROVIDER", "WELBY"},
        {1, "SERVICEPROVIDERID", "1987654321"},
        {1, "SERVICEPROVIDERIDQUAL", "Health Care Financing Administration National"},
        {1, "SUBLNAME", "DOE"},
        {1, "SUBFNAME", "JANE"},
        {1, "SUBMI", "R"},
        {1, "SUBIDQUALCODE", "MI"},
        {1, "SUBID", "SUB0001"},
        {1, "SUBIDQUAL", "Member Identification Number"},
        {1, "PATLNAME", "DOE"},
        {1, "PATFNAME", "JOHN"},
        {1, "PATMI", "Q"},
        {1, "PATID", "MEM0001"},
        {1, "PATIDQUAL", "Member Identification Number"},
        {1, "CLAIMMSTATEMENTPERIODSTART", "20251201"},
        {1, "CLAIMMSTATEMENTPERIODEND", "20251201"},
        {1, "CLAIMDATEREC", "20251215"},
        {1, "CLAIMDATEEXP", ""},
        // The item's first CAS is the claim's own; numbered ones stop at the first SVC.
        {1, "CLMADJGRPCODE", "OA"},
        {1, "CLMADJGRPDESC", "Other adjustments"},
        {1, "CLMADJCODE", "23"},
        {1, "CLMADJAMT", "19.5"},
        {1, "CLMADJQTY", ""},
        {1, "CLMADJCODE1", "23"},
        {1, "CLMADJCODE2", ""},
        {1, "XCLMADJAMT1", "19.5"},
        {1, "XCLMADJQTY1", ""},
        {1, "CLMCODELISTQUALIFIER", "HE"},  // the item's first LQ, on its service line 2
        {1, "CLMREMARKCODE", "M1"},
        {1, "GROUPPOLICYNUMBER", "GRP555"},
        {1, "RENPROVNPIID", "1987654321"},
        {1, "RENPROVTAXID", ""},
        {1, "CLAIMSUPPLEMENTALAMTAU", "350"},
        {1, "CLAIMSUPPLEMENTALAMTB6", ""},  // not a claim supplemental qualifier
        {1, "MOAMIATYPE", "O"},
        {1, "MOAREMARK1", "MA01"},
        {1, "MOAPERCENT", ""},
        {1, "MIAREMARK1", ""},
        {2, "CLAIMTOTALCHARGE", "1 250.00"},
        {2, "XOVERCARRIER", "SECOND CARRIER INC"},
        {2, "SUBLNAME", ""},
        {2, "MOAMIATYPE", "N"},
        {2, "CLMADJGRPCODE", "PR"},  // no claim-level CAS: the service line's
        {2, "CLMADJCODE1", ""},
        {3, "FILINDDESC", "Point of Service (POS)"},
        {4, "CLAIMPATCTL", ""},  // no such item
    };
    // The item number is part of the failure text because some names are tested for more than one
    // claim.
    for (const Case& c : cases)
        EXPECT_EQ(CTL39407AB(remittance_, c.k, c.name), c.value) << c.k << " " << c.name;
}

TEST_F(RemittanceTest, PayerOrderNamesFollowTheClaimStatus) {
    SegmentTable single = test::fixture_table("single835.x12");
    // Neither fixture alone covers the statuses needed, so a case also carries a pointer to the
    // Remittance it reads.
    Remittance tenth(single);  // CLP02 "10"
    struct Case {
        const Remittance* remittance;
        std::size_t k;
        const char* name;
        const char* value;
    };
    // The prefix acts as a condition on CLP02, and the rest of the name is looked up as usual.
    // Status 1 and 19 answer to PRIMARY and 21 to TERTIARY; under another prefix the same claim
    // gives an empty string. Status 10 answers to none of the three although its plain CLAIMPATCTL
    // is "PCN2001", so the whole code has to be compared: a look at the first digit would take 10
    // for 1 and 21 for 2.
    const Case cases[] = {
        {&remittance_, 1, "PRIMARYCLAIMTOTALCHARGE", "350"},  // CLP02 1
        {&remittance_, 1, "SECONDARYCLAIMTOTALCHARGE", ""},
        {&remittance_, 2, "PRIMARYCLAIMPATCTL", "PCN1002"},  // CLP02 19
        {&remittance_, 2, "PRIMARYFILINDDESC", "Preferred Provider Organization (PPO)"},
        {&remittance_, 2, "TERTIARYCLAIMPATCTL", ""},
        {&remittance_, 3, "TERTIARYCLAIMTOTALPAID", "0"},  // CLP02 21
        {&remittance_, 3, "TERTIARYDISCHGPCT", ""},
        {&remittance_, 3, "PRIMARYCLAIMPATCTL", ""},
        {&remittance_, 3, "TERTIARYSUBLNAME", ""},  // not one of the group's names
        {&tenth, 1, "PRIMARYCLAIMPATCTL", ""},
        {&tenth, 1, "SECONDARYCLAIMPATCTL", ""},
        {&tenth, 1, "TERTIARYCLAIMPATCTL", ""},
        {&tenth, 1, "CLAIMPATCTL", "PCN2001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTL39407AB(*c.remittance, c.k, c.name), c.value) << c.k << " " << c.name;
}

TEST(RemittanceNames, PayerAndPayeeLoopsEndWhereTheClaimsBegin) {
    // single835.x12: the payee has no REF and the payer no N3 or N4; the claim has a REF.
    SegmentTable single = test::fixture_table("single835.x12");
    Remittance remittance(single);
    // Proves that the claim's REF can be read, so the empty payee values below come from where the
    // lookup stops and not from a file without any REF.
    EXPECT_EQ(CTL39407AB(remittance, 1, "MEDICALRECORDIDNUMBER"), "MRN0004");
    // If the search for the payee's REF ran on into the claims, PAYEEADID would pick up a REF that
    // belongs to a claim. The payer's address has to end in the same way, at the payer's own loop.
    for (const char* name : {"PAYEEADID", "PAYEEADIDQUAL", "PAYERADDRESS1", "PAYERCITY"})
        EXPECT_EQ(CTL39407AC(remittance, name), "") << name;
    EXPECT_EQ(CTL39407AC(remittance, "PAYEEID"), "1234567893");
}

TEST(RemittanceNames, InpatientAdjudicationAndSupplementalQuantities) {
    SegmentTable single = test::fixture_table("single835.x12");  // MIA*0***12.5*MA02, QTY*CA*3
    Remittance remittance(single);
    struct Case {
        const char* name;
        const char* value;
    };
    // Read by position, MIA*0***12.5*MA02 has 0 as element 1, nothing in 2 and 3, 12.5 as element
    // 4 and MA02 as element 5. A zero is a value, so MIACOVDVC is "0", while MIAOPOUTAMT falls on
    // an empty element and stays empty. The MIA remark must not show up under the MOA name. The
    // last two letters of a CLAIMSUPPLEMENTALQTY name are the qualifier, so QTY*CA*3 answers to CA
    // with "3".
    const Case cases[] = {
        {"MOAMIATYPE", "I"},
        {"MIACOVDVC", "0"},
        {"MIAOPOUTAMT", ""},
        {"MIADRGAMT", "12.5"},
        {"MIAREMARK1", "MA02"},
        {"MIACAPEXCPAMT", ""},
        {"MOAREMARK1", ""},
        {"CLAIMSUPPLEMENTALQTYCA", "3"},
        {"CLAIMSUPPLEMENTALQTYZZ", ""},  // not a claim supplemental quantity qualifier
    };
    for (const Case& c : cases) EXPECT_EQ(CTL39407AB(remittance, 1, c.name), c.value) << c.name;
}

TEST_F(RemittanceTest, ServiceLineNames) {
    struct Case {
        std::size_t k, n;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {1, 1, "PROCEDURE", "99213"},
        {1, 1, "PROCEDURECODE", "99213"},
        {1, 1, "PROCEDUREMODA", ""},
        {1, 1, "PROCBILLEDAMT", "150"},
        {1, 1, "PROCPAYAMT", "120"},
        {1, 1, "PROCREVENUECODE", ""},
        {1, 1, "PROCUNITSPAID", "1"},
        {1, 1, "PROCALLOWEDAMT", "130"},
        {1, 1, "PROCCOADJAMT", "20"},
        {1, 1, "PROCDEDUCTAMT", "10"},
        {1, 1, "PROCCOINSAMT", ""},
        {1, 1, "PROCPROTHERAMT", "10"},
        {1, 1, "DATEOFSERVICE", "20251201"},
        {1, 1, "PROCCTLNUMBER", "LINE001"},
        {1, 1, "PROCADJGRPCODE", "CO"},
        {1, 1, "PROCADJCODE", "45"},
        {1, 1, "PROCADJAMT", "20"},
        {1, 1, "PROCADJCODE1.2.2", "45"},  // line 1, second CAS, pair 2
        {1, 1, "PROCADJAMT1.2.2", "5"},
        {1, 1, "PROCADJAMT1.2.1", "10"},
        {1, 1, "XPROCADJAMT1.2", "15"},
        {1, 1, "XPROCADJAMT", "20"},
        {1, 1, "XPROCADJQTY", ""},
        {1, 1, "PROCBILLEDAMT2", "200"},  // the number selects line 2
        {1, 2, "PROCEDUREMODA", "GP"},
        {1, 2, "PROCEDUREMODB", "59"},
        {1, 2, "PROCEDUREMODC", ""},
        {1, 2, "PROCCOINSAMT", "30"},
        {1, 2, "PROCDEDUCTAMT", ""},
        {1, 2, "PROCCOADJAMT", "30.5"},
        {1, 2, "PROCREMARKCODE", "M1"},
        {1, 2, "XPROCADJAMT2.1", "39.5"},
        {1, 3, "PROCEDURE", ""},  // no third line
        {2, 1, "PROCALLOWEDAMT", ""},
        {2, 1, "PROCBILLEDAMT", "1 250.00"},
        {2, 1, "PROCCOPAYAMT", "250"},
        {3, 1, "PROCEDUREMODA", "RH"},
        {3, 1, "SERVICEDATEFROM", "20251110"},
        {3, 1, "SERVICEDATETO", "20251112"},
        {3, 1, "PROCPROTHERAMT", "100.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTL39407AE(remittance_, c.k, c.n, c.name), c.value)
            << c.k << "." << c.n << " " << c.name;
}

TEST_F(RemittanceTest, FurtherResponsibilityCodesLeaveOutDeductibleCoinsuranceAndCopay) {
    // Flattens code and amount into one string such as "45=5", so that a whole result can be
    // compared with a list and is readable when it differs.
    auto codes = [&](std::size_t k, std::size_t n) {
        std::vector<std::string> out;
        for (const ResponsibilityCode& c : further_responsibility_codes(remittance_, k, n))
            out.push_back(c.code + "=" + c.amount);
        return out;
    };
    // Code 1 with its 10 is the deductible and drops out, which leaves 45=5. The 20 that the same
    // line carries under code 45 is in a CO segment, not a PR one, and is not counted here.
    EXPECT_EQ(codes(1, 1), (Lines{"45=5"}));  // CAS*PR*1*10**45*5
    EXPECT_EQ(codes(1, 2), (Lines{"23=9.5"}));
    EXPECT_EQ(codes(2, 1), Lines{});  // code 3 only
    EXPECT_EQ(codes(3, 1), (Lines{"96=100.25"}));
}

TEST(RemittanceFormats, MoneyAndDate) {
    struct Case {
        const char* value;
        const char* money;
        const char* date;
    };
    // CTL39400AF works on the text and fills up the decimals: no point adds ".00", one decimal
    // adds "0", two stay as they are. It puts no zero in front, so an empty value becomes ".00",
    // which is what the views print for a missing allowed amount. The blank in "1 250.00" passes
    // through. remittance_date turns the eight digits 20251201 into 12/01/2025 and hands the other
    // values here back unchanged.
    const Case cases[] = {
        {"100", "100.00", "100"},
        {"100.5", "100.50", "100.5"},
        {"100.25", "100.25", "100.25"},
        {"", ".00", ""},
        {"1 250.00", "1 250.00", "1 250.00"},
        {"20251201", "20251201.00", "12/01/2025"},
        {"-25", "-25.00", "-25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTL39400AF(c.value), c.money) << c.value;
        EXPECT_EQ(remittance_date(c.value), c.date) << c.value;
    }
}

TEST_F(RemittanceTest, ListLinesAndTotals) {
    // Patient and subscriber share the name column with nothing between them, so "JOHN  Q. DOE"
    // (12 characters) runs into "JANE  R.DOE" (11). Blanks then fill the column up to 31
    // characters, and a claim without a subscriber gets more of them.
    Lines list = remittance_list_lines(remittance_);
    EXPECT_EQ(list, (Lines{
                        "JOHN  Q. DOEJANE  R.DOE        350.00     250.50     40.00",
                        "ANNA SMITH                     1 250.00   1000.00    250.00",
                        "LEE  K. BROWN                  100.25     0.00       100.25",
                    }));
    // find counts from 0, so offset 31 is column 32. Billed and paid each take 11 characters,
    // which puts the next two amounts at 42 and 53.
    EXPECT_EQ(list[0].find("350.00"), 31u);  // "Billed" at column 32
    EXPECT_EQ(list[0].find("250.50"), 42u);
    EXPECT_EQ(list[0].find("40.00"), 53u);
    // Billed is 350 + 1250 + 100.25, paid 250.50 + 1000 + 0, and responsibility 40 + 250 + 100.25.
    // The sum comes out right only if the second claim's "1,250.00" counts as 1250 and is not cut
    // off at its separator.
    EXPECT_EQ(remittance_total_lines(remittance_),
              (Lines{"3 claims  Billed = $1700.25   Paid = $1250.50",
                     "Patient Responsibility = $390.25"}));

    SegmentTable single = test::fixture_table("single835.x12");
    Remittance one(single);
    EXPECT_EQ(remittance_list_lines(one),
              Lines{"TOMMY GREEN                    100.00     100.50     0.00"});
    // One claim takes the singular "claim"; three, and also none, take "claims".
    EXPECT_EQ(remittance_total_lines(one)[0], "1 claim  Billed = $100.00   Paid = $100.50");

    SegmentTable none = load_segments(
                            "ISA*00*          *00*          *ZZ*A              *ZZ*B   "
                            "           *260105*1200*^*00501*000000001*0*P*:~"
                            "ST*835*1~BPR*H*0*C*NON~SE*3*1~")
                            .table;
    Remittance empty(none);
    // A set without claims still yields one line for the list to show, so the number of lines is
    // not always the number of claims.
    EXPECT_EQ(remittance_list_lines(empty), Lines{"No Claims Detected"});
    // The totals print "0.00" with a leading zero, unlike CTL39400AF, which makes ".00" of an
    // empty value.
    EXPECT_EQ(remittance_total_lines(empty)[0], "0 claims  Billed = $0.00   Paid = $0.00");
}

TEST_F(RemittanceTest, ViewOneOfAClaimWithTwoServiceLines) {
    // The statement period appears twice, first with the digits of the file and further down as
    // 12/01/2025. Adjustment code 23 is described by the code itself, whereas 96 in item 3 has a
    // text. The remark text breaks over three lines, the later ones indented by 21 blanks, the
    // length of "Remark Description = ", so that they line up with the first. A service line shows
    // the deductible or coinsurance it has and leaves out the other; its remaining PR codes follow
    // as "Patient Responsibility Code".
    const Lines expected = {
        "Subscriber:",
        "     JANE R. DOE",
        "     Subscriber Member Identification Number :  SUB0001",
        "Patient:",
        "     JOHN Q. DOE",
        "",
        "     Patient Member Identification Number :  MEM0001",
        "",
        "Status : Processed as Primary",
        "Claim Filing Indicator = (12) Preferred Provider Organization (PPO)",
        "     Claim Statement Period Start = 20251201",
        "     Claim Statement Period End = 20251201",
        "",
        "Billed Amount = 350.00             Paid Amount = 250.50",
        "Patient Resposibility = 40.00",
        "",
        "    Procedure = 99213",
        "      Service Date = 12/01/2025",
        "      Units Paid = 1",
        "      Provider Control Number = LINE001",
        "      Billed = 150.00  Allowed = 130.00  Paid = 120.00",
        "      Deductable = 10.00",
        "  Patient Responsibility Code : 45 = 5.00",
        "    Contract Obligation = 20.00",
        "    Procedure = 97110  Modifiers = GP 59  ",
        "      Service Date = 12/01/2025",
        "      Units Paid = 2",
        "      Billed = 200.00  Allowed = 169.50  Paid = 130.50",
        "      Coinsurance = 30.00",
        "  Patient Responsibility Code : 23 = 9.50",
        "    Contract Obligation = 30.50",
        "Payer Claim Control Number = CLM0001AA",
        "Patient Claim Control Number = PCN1001",
        "Claim Adjustment Group = (OA)  Other adjustments",
        "Claim Adjustment Reason Code = 23",
        "Reason Description = 23",
        "Claim Adjustment Reason Code = M1",
        "Remark Description = X-ray not taken within the past",
        "                     12 months or near enough to the",
        "                     start of treatment.",
        "Claim Adjustment Amount = 19.50",
        "Claim Date Received by Payer = 12/15/2025",
        "Claim Statement Period Start = 12/01/2025",
        "Claim Statement Period End = 12/01/2025",
        "Facility Type Code = 11",
        "Claim Frequency  Code = 1",
        "Service Provider Name = WELBY",
        "Health Care Financing Administration National = 1987654321",
        "Rendering Provider NPI = 1987654321",
        "",
        "Transaction Handling : Remittance Information Only",
        "Total Actual Provider Payment Amount : 1 250.00",
        "Transaction Type : Credit",
        "Transaction Payment Method : Automated Clearing House",
        "Transaction Date : 01/10/2026",
        "Trace Reference ID : EFT20260110",
        "Trace Originating Company ID : 1512345678",
        "Originating Company Supplemental Code : SUPP01",
        "Receiver ID : RECV0001",
        "Production Date : 01/05/2026",
        // The item holds no PLB of its own: the set's first PLB.
        "Provider Adjustment Reference ID : 1512345678",
        "Provider Adjustment Period  : 20261231",
        "Provider Adjustment Reason Code 1 : WO",
        "Provider Adjustment Reason Code ID 1 : ADJ001",
        "Provider Adjustment Amount 1 : -25",
        "Provider Adjustment Reason Code 2 : L6",
        "Provider Adjustment Reason Code ID 2 : INT002",
        "Provider Adjustment Amount 2 : 1.5",
        "",
        "Payer  : ACME HEALTH PLAN",
        "         100 INSURANCE WAY",
        "         SUITE 200",
        "         HARTFORD, CT 06101",
        "",
        "Payee  : RIVERSIDE CLINIC",
        "         45 MAIN STREET",
        "         SPRINGFIELD, IL 62701",
        "         Health Care Financing Administration National=1234567893",
        "         Federal Taxpayers Identification Number=371234567",
        "",
    };
    EXPECT_EQ(CTL39407E(remittance_, 1, 1), expected);
}

// The closing block that view one of item 3 and both explanations of benefits have in common, with
// the blank line before and after it. The expected text for item 1 spells the same lines out in
// full.
const Lines kPayerAndPayee = {
    "",
    "Payer  : ACME HEALTH PLAN",
    "         100 INSURANCE WAY",
    "         SUITE 200",
    "         HARTFORD, CT 06101",
    "",
    "Payee  : RIVERSIDE CLINIC",
    "         45 MAIN STREET",
    "         SPRINGFIELD, IL 62701",
    "         Health Care Financing Administration National=1234567893",
    "         Federal Taxpayers Identification Number=371234567",
    "",
};

// head is taken by value, so the appending changes this function's own copy, and tail stays as it
// was for the next test that uses it.
Lines joined(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST_F(RemittanceTest, ViewOneOfAClaimHoldingTheSetsTwoPlbSegments) {
    // The rows of this item hold both PLB segments, which switches the provider adjustments to
    // another layout: a count first, then lines marked Segment(1) or Segment(2) in place of the
    // pair numbers seen for item 1. The service line has a date range, so both dates share one
    // line. Paid is "0.00" because the file has a 0, while the empty allowed amount becomes ".00".
    // With no contract obligation to show, a blank line closes the service line.
    const Lines expected = joined(
        {
            "Patient:",
            "     LEE K. BROWN",
            "",
            "     Patient Member Identification Number :  MEM0003",
            "",
            "Status : Processed as Tertiary, Forwarded to Additional Payer(s)",
            "Claim Filing Indicator = (13) Point of Service (POS)",
            "",
            "Billed Amount = 100.25             Paid Amount = 0.00",
            "Patient Resposibility = 100.25",
            "",
            "    Procedure = A0428  Modifier = RH",
            "      From Service Date = 11/10/2025      To Service Date = 11/12/2025",
            "      Units Paid = 1",
            "      Billed = 100.25  Allowed = .00  Paid = 0.00",
            "  Patient Responsibility Code : 96 = 100.25",
            "",
            "Payer Claim Control Number = CLM0003CC",
            "Patient Claim Control Number = PCN1003",
            "Claim Adjustment Group = (PR)  Patient Responsibility",
            "Claim Adjustment Reason Code = 96",
            "Reason Description = Non-covered charge.",
            "Claim Adjustment Amount = 100.25",
            "Facility Type Code = 13",
            "Claim Frequency  Code = 1",
            "",
            "Transaction Handling : Remittance Information Only",
            "Total Actual Provider Payment Amount : 1 250.00",
            "Transaction Type : Credit",
            "Transaction Payment Method : Automated Clearing House",
            "Transaction Date : 01/10/2026",
            "Trace Reference ID : EFT20260110",
            "Trace Originating Company ID : 1512345678",
            "Originating Company Supplemental Code : SUPP01",
            "Receiver ID : RECV0001",
            "Production Date : 01/05/2026",
            "Provider Adjustment Segments : 2",
            "Provider Adjustment Reference ID Segment(1) : 1512345678",
            "Provider Adjustment Period Segment(1) : 20261231",
            "Provider Adjustment Reason Code Segment(1) : WO",
            "Provider Adjustment Reason ID Segment(1) : ADJ001",
            "Provider Adjustment Amount Segment(1) : -25",
            "Provider Adjustment Reason Code Segment(1) : L6",
            "Provider Adjustment Reason ID Segment(1) : INT002",
            "Provider Adjustment Amount Segment(1) : 1.5",
            "Provider Adjustment Reference ID Segment(2) : 1512345678",
            "Provider Adjustment Period Segment(2) : 20261231",
            "Provider Adjustment Reason Code Segment(2) : FB",
            "Provider Adjustment Reason ID Segment(2) : ADJ003",
            "Provider Adjustment Amount Segment(2) : 10",
        },
        kPayerAndPayee);
    EXPECT_EQ(CTL39407E(remittance_, 3, 1), expected);
}

TEST_F(RemittanceTest, ViewOneOfALineWithoutAllowedAmountShowsZero) {
    // PROCALLOWEDAMT is empty for this line, and the view prints that as ".00" instead of leaving
    // the field out. The search is for whole lines and does not check their order.
    Lines lines = CTL39407E(remittance_, 2, 1);
    for (const char* line :
         {"Crossover Carrier : SECOND CARRIER INC",
          "      Billed = 1 250.00  Allowed = .00  Paid = 1000.00", "      Copay = 250.00"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(RemittanceTest, ViewTwo) {
    // View two prints the looked-up values as they are, so dates stay 20260110 where view one has
    // 01/10/2026. It gives the first address line alone for payer and payee and has no service
    // lines or amounts of the claim. Two labels differ by a leading blank: "Tracer Reference ID"
    // holds the trace number and " Tracer Reference ID" the supplemental code.
    const Lines expected = {
        "Transaction Handle Code : Remittance Information Only",
        "Transaction Total Payment Amount : 1 250.00",
        "Transaction Debit/Credit : Credit",
        "Transaction Payment Method  : Automated Clearing House",
        "Transaction Date : 20260110",
        "Tracer Reference ID : EFT20260110",
        "Tracer Original ID : 1512345678",
        " Tracer Reference ID : SUPP01",
        "Receiver ID : RECV0001",
        "Production Date : 20260105",
        "",
        " Loop - 1000A ",
        "  Payer Name : ACME HEALTH PLAN",
        "  Payer Address : 100 INSURANCE WAY",
        "  Payer City : HARTFORD",
        "  Payer State : CT",
        "  Payer Zip : 06101",
        "",
        " Loop - 1000B ",
        "  Payee Name : RIVERSIDE CLINIC",
        "  Payee Address : 45 MAIN STREET",
        "  Payee City : SPRINGFIELD",
        "  Payee State : IL",
        "  Payee Zip : 62701",
        "",
        "     Loop - 2100 ",
        "      Patient Control Number : PCN1001",
        "      Claim Period Start : 20251201",
        "      Claim Period End : 20251201",
        "",
    };
    EXPECT_EQ(CTL39407E(remittance_, 1, 2), expected);
}

// The two literals join into one line of 109 characters. The "Other" amounts are nine wide from
// offset 100 and end below the last letter of the heading, which the test of further codes relies
// on.
const char kEobHeading[] =
    "Serv. Date  Proc  Mods          Billed   Allowed Deductable CoInsurance   CoPay   Adjusted  "
    "   Paid     Other";

TEST_F(RemittanceTest, ExplanationOfBenefits) {
    // Names come last name first here, "DOE R. JANE", where view one has "JANE R. DOE", and the
    // statement period is already in the slashed form. In the service rows the CO amount stands
    // under Adjusted, and the first further PR code puts its amount under Other with the code
    // named after it. A column without a value stays blank, such as CoInsurance in the first row.
    const Lines first = joined(
        {
            "Explanation of Benefits",
            "",
            "Subscriber:",
            "     DOE R. JANE",
            "     Subscriber Member Identification Number :  SUB0001",
            "Patient:",
            "     DOE Q. JOHN",
            "",
            "     Patient Member Identification Number :  MEM0001",
            "",
            "Status : Processed as Primary",
            "Claim Filing Indicator = (12) Preferred Provider Organization (PPO)",
            "Payer Claim Control Number = CLM0001AA",
            "     Claim Statement Period Start = 12/01/2025",
            "     Claim Statement Period End = 12/01/2025",
            "",
            "       Billed Amount = 350.00",
            "       Paid Amount = 250.50",
            "       Patient Resposibility = 40.00",
            "",
            kEobHeading,
            "12/01/2025  99213               150.00    130.00    10.00                            "
            "20.00   120.00      5.00  Patient Responsibility Code : 45",
            "12/01/2025  97110 GP 59         200.00    169.50                  30.00              "
            "30.50   130.50      9.50  Patient Responsibility Code : 23",
            "",
        },
        kPayerAndPayee);
    EXPECT_EQ(CTL39407Y(remittance_, 1), first);

    // Without a subscriber the block starts at "Patient:", and the crossover carrier gets its own
    // line after the status. The service line's one PR code is 3, so 250.00 stands under CoPay and
    // nothing follows Paid.
    const Lines second = joined(
        {
            "Explanation of Benefits",
            "",
            "Patient:",
            "     SMITH ANNA",
            "",
            "     Patient Member Identification Number :  MEM0002",
            "",
            "Status : Processed as Primary, Forwarded to Additional Payer(s)",
            "Crossover Carrier : SECOND CARRIER INC",
            "Claim Filing Indicator = (12) Preferred Provider Organization (PPO)",
            "Payer Claim Control Number = CLM0002BB",
            "",
            "       Billed Amount = 1 250.00",
            "       Paid Amount = 1000.00",
            "       Patient Resposibility = 250.00",
            "",
            kEobHeading,
            // No AMT*B6: .00 right-aligned in the Allowed column.
            "12/03/2025  99214             1 250.00       .00                         250.00       "
            "      1000.00",
            "",
        },
        kPayerAndPayee);
    EXPECT_EQ(CTL39407Y(remittance_, 2), second);
}

TEST_F(RemittanceTest, EobPlacesFurtherCodesBelowTheFirstInTheOtherColumn) {
    // Two PR segments on one service line, the first with two pairs: 45 with 20 and 10 with 25,
    // then 23 with 5.
    SegmentTable table = load_segments(
                             "ISA*00*          *00*          *ZZ*A              *ZZ*B              "
                             "*260105*1200*^*00501*000000001*0*P*:~ST*835*1~CLP*X1*1*50*0*50~"
                             "SVC*HC:99211*50*0~CAS*PR*45*20**10*25~CAS*PR*23*5~SE*6*1~")
                             .table;
    Remittance remittance(table);
    Lines lines = CTL39407Y(remittance, 1);
    // The heading is searched for because the number of lines above it depends on what the claim
    // contains. The service rows start right below it.
    auto at = std::find(lines.begin(), lines.end(), kEobHeading);
    ASSERT_NE(at, lines.end());
    // The codes come out as 45, 23, 10: the first pair of both segments goes before the second
    // pair of the first one. The first shares the row of the service line, and the others get rows
    // of their own, with 100 blanks to reach the same column.
    EXPECT_EQ(at[1].substr(100), "    20.00  Patient Responsibility Code : 45");
    EXPECT_EQ(at[2], std::string(100, ' ') + "     5.00  Patient Responsibility Code : 23");
    EXPECT_EQ(at[3], std::string(100, ' ') + "    25.00  Patient Responsibility Code : 10");
}

TEST_F(RemittanceTest, ReportsHoldEveryItem) {
    Lines report = remittance_report(table_, "remit835.x12", ReportFormat::kText).lines;
    Lines list = remittance_list_lines(remittance_);
    ASSERT_GE(report.size(), 3u);
    // Two blank lines and the claim's list line come before its detail, so the text report repeats
    // what the list window shows.
    EXPECT_EQ((Lines{report[0], report[1], report[2], report[3]}),
              (Lines{"", "", list[0], "Subscriber:"}));
    EXPECT_NE(std::find(report.begin(), report.end(), list[2]), report.end());
    // IEA is segment 57, the last of the fixture. Twelve characters reach as far as the second
    // letter of its name.
    EXPECT_EQ(report.back().substr(0, 12), "    57> - IE");  // the segment lines follow
    Lines eob = eob_report(table_);
    EXPECT_EQ(std::count(eob.begin(), eob.end(), "Explanation of Benefits"), 3);
}

// Each format has its own report: HTML links every item and the segments,
// RTF heads each item "Remit # :<k>", PDF starts each item on a page of its
// own in bold (the detail window's page mode) before the segments.
TEST_F(RemittanceTest, ReportInEachFormat) {
    Lines html = remittance_report(table_, "remit835.x12", ReportFormat::kHtml).lines;
    // Five opening lines and one link for each of the three claims make eight, the least that the
    // indexes below need.
    ASSERT_GE(html.size(), 8u);
    EXPECT_EQ((Lines(html.begin(), html.begin() + 6)),
              (Lines{"<A NAME=\"0000\"></A><H2>835 Remittance Data.</H2><HR>",
                     "Remittances in file=3", "Total charges in file=1700.25",
                     "Total paid in file=1250.50", "<A HREF=\"#SEGMENTDATA\">[Segment Data]</A>",
                     "<A HREF=\"#1\">Remittance 1 -  JOHN Q. DOE<BR>- Control Number PCN1001"
                     "<BR>- Charges - $350.00<BR>- Paid - $250.50</A>"}));
    EXPECT_EQ(html[6],
              "<A HREF=\"#2\">Remittance 2 -  ANNA SMITH<BR>- Control Number PCN1002"
              "<BR>- Charges - $1 250.00<BR>- Paid - $1000.00</A>");
    // The item's anchor NAME="3" has to match the number in its link at the top, just as "0000"
    // has to match the [TOP] links; otherwise the links lead nowhere.
    auto item =
        std::find(html.begin(), html.end(),
                  "<HR><A NAME=\"3\"></A><A HREF=\"#0000\">[TOP]</A> - <B>Remittance # :3</B>");
    ASSERT_NE(item, html.end());
    EXPECT_EQ(item[1], "Patient:");  // the third item has no subscriber
    auto segments = std::find(html.begin(), html.end(), "File=remit835.x12");
    ASSERT_NE(segments, html.end());
    // Looking one element back is valid because html[0] was compared above and is the title, so
    // "File=" cannot be the first line.
    EXPECT_EQ(segments[-1],
              "<HR><A NAME=\"SEGMENTDATA\"></A><A HREF=\"#0000\">[TOP]</A> - <B>Segment Data</B>");
    EXPECT_EQ(html.back().substr(0, 12), "    57> - IE");

    Lines rtf = remittance_report(table_, "remit835.x12", ReportFormat::kRtf).lines;
    // RTF goes straight from the item's heading to its detail, without the blank lines and the
    // list line of the text report.
    EXPECT_EQ((Lines{rtf[0], rtf[1]}), (Lines{"Remit # :1", "Subscriber:"}));
    EXPECT_EQ(std::count(rtf.begin(), rtf.end(), "Remit # :3"), 1);

    Report pdf = remittance_report(table_, "remit835.x12", ReportFormat::kPdf);
    // The PDF form is drawn through a callback and not taken from lines, so the callback has to be
    // set before it is given the recording stream.
    ASSERT_TRUE(pdf.pdf_pages);
    test::RecordingStream stream;
    pdf.pdf_pages(stream);
    const Lines& log = stream.log;
    ASSERT_GE(log.size(), 4u);
    // PDF heights grow upwards, so a falling y moves down the page: the heading is at 750, the
    // text begins at 718 and the next line is 12 lower, at 706. After "B " come the five blanks of
    // the line's own indent.
    EXPECT_EQ((Lines{log[0], log[1], log[2], log[3]}),
              (Lines{"page", "20,750 B Claim # :1",
                     "20,718 B Subscriber:", "20,706 B      JANE R. DOE"}));
    auto third = std::find(log.begin(), log.end(), "20,750 B Claim # :3");
    ASSERT_NE(third, log.end());
    EXPECT_EQ(third[-1], "page");
    // The segments follow on pages of their own, in plain type.
    auto first_segment = std::find_if(
        log.begin(), log.end(), [](const std::string& e) { return e.starts_with("36,730 "); });
    // Claim text starts at x 20 and segment text at x 36, so the first entry at "36,730 " is the
    // top line of the first segment page.
    ASSERT_NE(first_segment, log.end());
    EXPECT_EQ(first_segment[-1], "page");
    EXPECT_NE(log.back().find("> - IEA*1*"), std::string::npos) << log.back();
}

TEST_F(RemittanceTest, ItemAsAnInterchangeOfItsOwn) {
    // Item 2 lies between two other claims, so the copy has to leave out what comes before and
    // after it and still carry the headers of the set.
    std::string x12 = item_as_835(remittance_, 2);
    EXPECT_TRUE(x12.starts_with("ISA*00*")) << x12;
    EXPECT_NE(x12.find("~CLP*PCN1002*19*1,250.00*1000*"),
              std::string::npos);  // bytes as in the file
    // The claim's last CAS is followed at once by the trailer. SE counts the segments of this
    // shorter set, itself and ST included, so its 22 has to be worked out anew, while 0001 must
    // stay equal to the set's control number in ST.
    EXPECT_NE(x12.find("~CAS*PR*3*250~SE*22*0001~GE*1*101~IEA*1*000000101~"), std::string::npos)
        << x12;
    EXPECT_EQ(x12.find("LX*"), std::string::npos);
    EXPECT_EQ(x12.find("PCN1001"), std::string::npos);
    // Loading the result again shows that it stands on its own: it has one item, the payee is
    // still found, and its list line equals the one claim 2 has in the full file, at index 1.
    LoadResult loaded = load_segments(x12);
    Remittance alone(loaded.table);
    ASSERT_EQ(alone.items(), 1u);
    EXPECT_EQ(CTL39407AB(alone, 1, "PATLNAME"), "SMITH");
    EXPECT_EQ(CTL39407AC(alone, "PAYEENAME"), "RIVERSIDE CLINIC");
    EXPECT_EQ(remittance_list_lines(alone)[0], remittance_list_lines(remittance_)[1]);
    // An item that does not exist gives an empty string, not an interchange without claims.
    EXPECT_EQ(item_as_835(remittance_, 4), "");
}

}  // namespace
}  // namespace zk::viewer
