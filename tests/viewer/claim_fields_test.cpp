// The claim field catalogue over 837P, 837I and 837D files of our own.
#include "viewer/claim_fields.h"

#include <gtest/gtest.h>

#include <tuple>

#include "viewer/viewer_fixture_files.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

// Pairs a field name with the text a claim's lookup must return. An empty value covers two cases
// the lookup answers alike: a known field with nothing in this claim, such as DX4, and a name it
// does not know, such as NOSUCHFIELD.
struct Expected {
    const char* name;
    const char* value;
};

// The checks are the non-fatal kind, so one run reports every wrong field of a claim, and the
// claim label with the field name tells which list it came from.
void expect_values(const FieldValue& value, std::initializer_list<Expected> cases,
                   const char* claim) {
    for (const Expected& c : cases) EXPECT_EQ(value(c.name), c.value) << claim << " " << c.name;
}

TEST(ClaimFields, ProfessionalClaimAnswersEveryGroup) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    // The last unit holds two claims of one subscriber, so three units carry four claims.
    ASSERT_EQ(catalogue.units().size(), 3u);
    ASSERT_EQ(catalogue.claims().size(), 4u);
    expect_values(
        catalogue.claim_fields(0),
        {
            // Transaction, submitter, receiver.
            {"TSCONTROLNUMBER", "0001"},
            {"BHTREFID", "BATCH4711"},
            {"SUBMITTERNAME", "CLEARHOUSE ONE"},
            {"SUBMITTERID", "CH0001"},
            {"SUBMITTERCONTACT", "EDI DESK"},
            {"SUBMITTERPHONE", "2175550100"},
            {"SUBMITTERCOMMQUALA", "EM"},
            {"SUBMITTERCOMMNUMBERA", "EDI@CH1.EXAMPLE"},
            {"SUBMITTERCOMMQUALB", "TE"},
            {"RECEIVERNAME", "HEARTLAND HEALTH PLAN"},
            {"RECEIVERID", "HHP01"},
            // Billing and pay-to provider, with the n-th REF and descriptions.
            {"BILLINGPROVIDERTYPE", "2"},
            {"BILLINGPROVIDERNAME", "RIVERSIDE FAMILY PRACTICE"},
            {"BILLINGPROVIDERADDR1", "400 RIVER ROAD"},
            {"BILLINGPROVIDERADDR2", "SUITE 2"},
            {"BILLINGPROVIDERCITY", "SPRINGFIELD"},
            {"BILLINGPROVIDERST", "IL"},
            {"BILLINGPROVIDERZIP", "62701"},
            {"BILLINGPROVIDERIDCODE", "XX"},
            {"BILLINGPROVIDERIDTYPE", "National Provider ID"},
            {"BILLINGPROVIDERID", "1234567893"},
            {"BILLINGPROVIDERCONTACT", "BILLING OFFICE"},
            {"BILLINGPROVIDERCOMMNUMBERA", "2175550111"},
            {"BILLINGPROVIDERSECONDARYIDCODE1", "EI"},
            {"BILLINGPROVIDERSECONDARYID1", "371234567"},
            {"BILLINGPROVIDERSECONDARYIDTYPE1", "Employers Identification Number"},
            {"BILLINGPROVIDERSECONDARYIDTYPE2", "Provider Commercial Number"},
            {"BILLINGPROVIDERSECONDARYID2", "PROV77"},
            {"BILLINGPROVIDERSECONDARYID3", ""},
            {"PAYTOPROVIDERNAME", "RIVERSIDE PAY CENTER"},
            {"PAYTOPROVIDERADDR1", "PO BOX 77"},
            {"PAYTOPROVIDERZIP", "62702"},
            {"PAYTOPROVIDERID", "1999999984"},
            {"HIERARCHIALCLAIMBILLINGPROVIDERNAME", "RIVERSIDE FAMILY PRACTICE"},
            // The unit starts at the subscriber: no billing provider of its own.
            {"CLAIMBILLINGPROVIDERNAME", ""},
            // Claim.
            {"CLAIMID", "RFP-23-0001"},
            {"CLAIMAMT", "125"},
            {"CLAIMAMTDDDDDD_CC", "125 00"},
            {"CLEARINGIDNUMBER", "CLRHS0001"},
            {"PATSIGNATURESOURCE", "P"},
            {"RELATEDCAUSECODE", "EM"},
            {"MULTICLAIMTOTAL", "125.00"},
            {"ONSETOFILLNESDATE", "20230220"},
            {"ACCIDENTDATE", "20230219"},
            {"PROVSIGNATUREONFILE", "Y"},
            {"PROVACCEPTASSIGNMENTCODE", "A"},
            {"TAXONOMYCODE", "207Q00000X"},
            {"POSCODE", "11"},
            {"POSDESC", "Office"},
            {"FACILITYCODEQUALIFIER", "B"},
            {"FREQUENCYCODE", "1"},
            // Diagnoses.
            {"PRINCIPALDX", "J069"},
            {"DX1", "J069"},
            {"DX2", "R509"},
            {"DX3", "R05"},
            {"DX4", ""},
            {"DX1_XX", "J06.9"},
            {"OTHERDX1", "R509"},
            {"OTHERDX2", "R05"},
            {"OTHERDX3", ""},
            // Subscriber and payer.
            {"SUBORDERCODE", "P"},
            {"SUBORDER", "Primary"},
            {"SUBREL", "Self"},
            {"SUBGROUPID", "GRP4471"},
            {"SUBGROUPNAME", "ACME GROUP"},
            {"SUBCLMTYPECODE", "CI"},
            {"SUBCLMTYPE", "Commercial Insurance Company"},
            {"SUBLNAME", "WASHINGTONIAN"},
            {"SUBFNAME", "ANA"},
            {"SUBMI", "L"},
            {"SUBID", "HHP100234"},
            {"SUBADDR1", "12 ELM STREET"},
            {"SUBST", "IL"},
            {"SUBZIP", "62704"},
            {"SUBDOB", "19840412"},
            {"SUBSEX", "F"},
            {"PAYERNAME", "HEARTLAND HEALTH PLAN"},
            {"PAYERID", "HHP01"},
            {"PAYERADDR1", "PO BOX 500"},
            {"PAYERSTATE", "IL"},
            {"PATLNAME", ""},
            // Claim providers and facility.
            {"REFLNAME", "KELLER"},
            {"REFFNAME", "SAM"},
            {"REFID", "1112223330"},
            {"REFSECONDARYIDCODE1", "G2"},
            {"RENLNAME", "NGUYEN"},
            {"RENIDTYPECODE", "XX"},
            {"RENIDTYPE", "National Provider ID"},
            {"RENID", "1497758544"},
            {"RENSECONDARYIDCODE2", "0B"},
            {"RENSECONDARYIDTYPE2", "State Licence Number"},
            {"SERVICELOCATIONNAME", "RIVERSIDE CLINIC"},
            {"SERVICELOCATIONADDR1", "410 RIVER ROAD"},
            {"SERVICELOCATIONID", "1588667638"},
            // Insurance order and other insurance.
            {"PRIMARYSUBLNAME", "WASHINGTONIAN"},
            {"PRIMARYGROUPID", "GRP4471"},
            {"PRIMARYSUBDOB", "19840412"},
            {"PRIMARYPAYERNAME", "HEARTLAND HEALTH PLAN"},
            {"SECONDARYSUBLNAME", "WASHINGTONIAN"},
            {"SECONDARYSUBFNAME", "MARCO"},
            {"SECONDARYGROUPNAME", "SPOUSE PLAN"},
            {"SECONDARYPAYERNAME", "SECOND PAYER INC"},
            {"SECONDARYPAYERCITY", "PEORIA"},
            {"TERTIARYSUBLNAME", ""},
            {"OISUBORDER", "Secondary"},
            {"OISUBFNAME", "MARCO"},
            {"OIPAYERNAME", "SECOND PAYER INC"},
            {"OIPAYERADDR1", "1 PAYER WAY"},
            {"OIPAYERSTATE", "IL"},
            // Service lines: numbered 1, 2, 4.
            {"CLAIMTYPE", "Professional"},
            {"PROC1", "99213"},
            {"PPROC1", "99213"},
            {"MODA1", "25"},
            {"POSLINECODE1", "11"},
            {"POSLINEDESC1", "Office"},
            {"AMT1", "95"},
            {"DDDDDD_CC1", "95 00"},
            {"UNITS1", "1"},
            {"DXLINK1", "1:2"},
            {"SUPDXLINKB1", "2"},
            {"DOS1", "20230301-20230303"},
            {"MM_DD_YY_DOSF1", "03 01 23"},
            {"MM_DD_YY_DOST1", "03 03 23"},
            {"LINEITEMCONTROLNUMBER1", "LINE001"},
            {"PROC2", "87880"},
            {"DDDDDD_CC2", "25 5"},
            {"MM_DD_YY_DOSF2", "03 01 23"},
            {"MM_DD_YY_DOST2", ""},
            {"PROC3", ""},
            {"AMT3", ""},
            {"PROC4", "81002"},
            // Unknown names.
            {"NOSUCHFIELD", ""},
            {"PROC", ""},
            {"DX13", ""},
        },
        "claim 1");
}

TEST(ClaimFields, ClaimsOfOneUnitKeepTheirOwnValues) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    // claim_fields counts from zero over the whole table, so index 1 is the second claim. Its
    // patient is a dependent: the PAT fields are filled and SUBREL is blank, the reverse of the
    // first claim, where SUBREL is Self and PATLNAME is blank.
    expect_values(catalogue.claim_fields(1),
                  {
                      {"SUBLNAME", "OKAFOR"},
                      {"SUBREL", ""},
                      {"PATLNAME", "OKAFOR"},
                      {"PATFNAME", "TINA"},
                      {"PATREL", "Child"},
                      {"PATDOB", "20150101"},
                      {"DDDDDD_CC1", "125 00"},
                      {"DDDDDD_CC2", "125 5"},
                      {"MM_DD_YY_DOSF2", "03 17 23"},
                      // Nothing leaks from the claim before.
                      {"RENLNAME", ""},
                      {"SECONDARYSUBLNAME", ""},
                      {"CLEARINGIDNUMBER", ""},
                  },
                  "claim 2");
    // Two claims of one subscriber: the subscriber's names in both, each
    // claim its own lines, the unit's total in both.
    for (auto [index, id, proc] : {std::tuple{2u, "RFP-23-0003", "99212"},
                                   std::tuple{3u, "RFP-23-0004", "97110"}}) {
        // PROC2 must be blank: the other claim's service line stands in the same unit and must not
        // count as this claim's second line. MULTICLAIMTOTAL covers the unit, so it reads 100.25
        // through either claim.
        FieldValue value = catalogue.claim_fields(index);
        EXPECT_EQ(value("SUBLNAME"), "BROWN");
        EXPECT_EQ(value("CLAIMID"), id);
        EXPECT_EQ(value("PROC1"), proc);
        EXPECT_EQ(value("PROC2"), "");
        EXPECT_EQ(value("MULTICLAIMTOTAL"), "100.25");
    }
    // With four claims the last index is 3. Index 4 still yields a lookup that can be called, and
    // it answers with an empty text instead of failing.
    EXPECT_EQ(catalogue.claim_fields(4)("SUBLNAME"), "");
    // The same values through the other entries.
    RowSpan unit = catalogue.units()[2];
    // This entry takes the claim's number within its unit, counted from 1, where claim_fields
    // takes an index over the table, counted from 0. Claim 2 of the unit at index 2 is therefore
    // the claim at index 3.
    EXPECT_EQ(CTL39406AB(table, unit, 2, "CLAIMID"), "RFP-23-0004");
    EXPECT_EQ(catalogue.claim_fields(3)("PROC1"), "97110");
    // Asked with a table and no claim, this entry answers fields of the transaction, such as the
    // submitter, and leaves claim fields blank, CLAIMTYPE included.
    EXPECT_EQ(CTL39406AA(table, "SUBMITTERNAME"), "CLEARHOUSE ONE");
    EXPECT_EQ(CTL39406AA(table, "CLAIMID"), "");
    EXPECT_EQ(CTL39406AA(table, "CLAIMTYPE"), "");
}

// Two billing providers, each with `subscribers` subscribers of one claim.
SegmentTable two_billing_providers(int subscribers) {
    std::vector<std::string> body = {"BHT*0019*00*1*20240101*1200*CH", "NM1*41*2*SUBMITTER*****46*S1"};
    // One counter numbers the HL segments across both providers, and the same number goes into the
    // provider's id, the member id and the claim id, so expected values can be worked out by hand.
    // With two subscribers each, the providers are HL 1 and 4 and the claims C2, C3, C5 and C6;
    // with one each, the providers are 1 and 3 and the claims C2 and C4.
    int hl = 0;
    for (const char* provider : {"NORTH CLINIC", "SOUTH CLINIC"}) {
        // Kept apart from hl, which moves on with each subscriber: the subscribers' HL segments
        // must name the provider's number as their parent.
        int parent = ++hl;
        body.push_back("HL*" + std::to_string(parent) + "**20*1");
        body.push_back(std::string("NM1*85*2*") + provider + "*****XX*" + std::to_string(parent));
        for (int s = 0; s < subscribers; ++s) {
            body.push_back("HL*" + std::to_string(++hl) + "*" + std::to_string(parent) + "*22*0");
            body.push_back("NM1*IL*1*DOE*JOHN****MI*X" + std::to_string(hl));
            body.push_back("CLM*C" + std::to_string(hl) + "*100***11:B:1*Y*A*Y*Y");
        }
    }
    return load_segments(test::interchange({test::set("837", "0001", body)})).table;
}

TEST(ClaimFields, BillingProviderIsTheOneTheClaimStandsUnder) {
    // Units at the subscribers (two billing providers, three subscribers).
    SegmentTable table = two_billing_providers(2);
    ClaimCatalogue catalogue(table);
    ASSERT_EQ(catalogue.claims().size(), 4u);
    // The first and last claims stand under different providers. A lookup that just took the first
    // NM1*85 of the table would pass for claim 0 and fail for claim 3.
    EXPECT_EQ(catalogue.claim_fields(0)("BILLINGPROVIDERNAME"), "NORTH CLINIC");
    EXPECT_EQ(catalogue.claim_fields(3)("BILLINGPROVIDERNAME"), "SOUTH CLINIC");
    EXPECT_EQ(catalogue.claim_fields(3)("HIERARCHIALCLAIMBILLINGPROVIDERNAME"), "SOUTH CLINIC");
    // Blank because the unit begins at the subscriber's HL and the provider's segments lie above
    // it.
    EXPECT_EQ(catalogue.claim_fields(3)("CLAIMBILLINGPROVIDERNAME"), "");
    RowSpan last = catalogue.units().back();
    EXPECT_EQ(CTL39406AB(table, last, 1, "BILLINGPROVIDERID"), "4");
    // Without a starting row the first billing provider of the table is returned. The first row of
    // the last unit gives the provider that row stands under, so a caller working on a particular
    // claim has to pass the row.
    EXPECT_EQ(CTL39406AA(table, "BILLINGPROVIDERNAME"), "NORTH CLINIC");
    EXPECT_EQ(CTL39406AA(table, "BILLINGPROVIDERNAME", last.first), "SOUTH CLINIC");

    // One claim per billing provider: the units start at the provider's HL.
    SegmentTable per_provider = two_billing_providers(1);
    ClaimCatalogue units(per_provider);
    ASSERT_EQ(units.claims().size(), 2u);
    // Now the provider's NM1 lies inside the unit, so this name is filled where it was blank for
    // units that start at a subscriber.
    EXPECT_EQ(units.claim_fields(1)("CLAIMBILLINGPROVIDERNAME"), "SOUTH CLINIC");
    EXPECT_EQ(units.claim_fields(1)("CLAIMID"), "C4");
}

TEST(ClaimFields, InstitutionalClaim) {
    SegmentTable table = test::fixture_table("claim837i.x12");
    ClaimCatalogue catalogue(table);
    ASSERT_EQ(catalogue.claims().size(), 1u);
    expect_values(catalogue.claim_fields(0),
                  {
                      {"CLAIMTYPE", "Institutional"},
                      {"TYPEOFBILL", "131"},
                      {"STATEMENTDATE", "20230101-20230105"},
                      {"ADMISSIONDATETIME", "202301011030"},
                      {"ADMISSIONTYPECODE", "1"},
                      {"ADMISSIONSOURCECODE", "7"},
                      {"PATIENTSTATUSCODE", "01"},
                      {"MEDICALRECORDNUMBER", "MRN555"},
                      {"SUBCLMTYPE", "Medicare Part B"},
                      {"PRINCIPALDX", "I10"},
                      {"ADMITDX", "R079"},
                      {"DX1", "I10"},
                      {"DX2", ""},
                      {"OTHERDX1", "E119"},
                      {"OTHERDX2", "E785"},
                      {"PRINCIPLEPROC", "0270346"},
                      {"PRINCIPLEPROCDATE", "20230102"},
                      {"OTHERPROC1", "B2111ZZ"},
                      {"OTHERPROCDATE1", "20230103"},
                      {"OCCURRENCECODE1", "11"},
                      {"OCCURRENCEDATE1", "20221231"},
                      {"VALUECODE1", "80"},
                      {"VALUEAMOUNT1", "4"},
                      {"VALUECODE2", "A1"},
                      {"VALUEAMOUNT2", "150.75"},
                      {"CONDITIONCODE1", "01"},
                      {"CONDITIONCODE2", "02"},
                      {"CONDITIONCODE3", ""},
                      {"ATTENDLNAME", "HOUSE"},
                      {"ATTENDID", "1098765432"},
                      {"ATTENDSECONDARYIDCODE1", "0B"},
                      {"ATTENDSECONDARYID1", "ST12345"},
                      {"ATTENDSECONDARYIDTYPE1", "State Licence Number"},
                      {"OPERATELNAME", "YANG"},
                      {"ILINE2", "2"},
                      {"IREVCODE1", "0450"},
                      {"IPROCTYPE1", "HC"},
                      {"IPROC1", "99284"},
                      {"IAMT1", "1200"},
                      {"IUNITSTYPE1", "UN"},
                      {"IUNITS2", "2"},
                      {"IDOS2", "20230102"},
                      {"AMT2", "300.75"},
                      {"DDDDDD_CC1", "1200 00"},
                      {"PROC2", "80053"},
                      {"PPROC2", ""},
                  },
                  "institutional");
}

TEST(ClaimFields, DentalClaim) {
    SegmentTable table = test::fixture_table("claim837d.x12");
    expect_values(ClaimCatalogue(table).claim_fields(0),
                  {
                      {"CLAIMTYPE", "Dental"},
                      {"DPROC1", "D2391"},
                      {"DAMT1", "160"},
                      {"TOOTH1", "30"},
                      {"TOOTHSURFACE1", "M:O"},
                      {"DPROC2", "D0120"},
                      {"TOOTH2", ""},
                      {"DOS2", "20230410"},
                      {"PROC1", "D2391"},
                      {"BILLINGPROVIDERNAME", "BRIGHT SMILES DENTAL"},
                  },
                  "dental");
}

TEST(ClaimFields, ClaimWithoutItsFirstServiceLineHasNoType) {
    SegmentTable table = load_segments(test::interchange({test::set(
                                           "837", "0001",
                                           {"HL*1**20*1", "NM1*85*2*CLINIC*****XX*1",
                                            "HL*2*1*22*0", "NM1*IL*1*DOE*JANE", "CLM*C1*10",
                                            "LX*2", "SV1*HC:99213*10*UN*1"})}))
                             .table;
    EXPECT_EQ(ClaimCatalogue(table).claim_fields(0)("CLAIMTYPE"), "Claim Type Error");
}

// The names the catalogue knows, empty value or not, and names it does not.
TEST(ClaimFields, KnownNames) {
    // The check takes a name alone, with no table, so it can tell a known field that is blank in a
    // claim from a misspelt one, which the lookup itself cannot. DX12 and DX4_XX are the highest
    // numbers accepted.
    for (const char* name :
         {"SUBLNAME", "PROC3", "DDDDDD_CC2", "DX12", "DX4_XX", "CLAIMTYPE",
          "BILLINGPROVIDERSECONDARYID2", "PRIMARYGROUPID", "SECONDARYSUBLNAME", "OTHERDX3",
          "K3DATA1", "SUBMITTERPHONE", "IREVCODE7", "TSCONTROLNUMBER"})
        EXPECT_TRUE(is_claim_field(name)) << name;
    // Refused are, among others, a numbered field without its number (PROC), a number past the
    // range (DX13, DX5_XX), a number on a field that takes none (CLAIMID1) and lower case.
    for (const char* name : {"", "NOSUCHNAME", "PROC", "PROCX1", "DX13", "DX5_XX", "SUBFOO",
                             "OTHERDX", "CLAIMID1", "sublname"})
        EXPECT_FALSE(is_claim_field(name)) << name;
}

// The claims the CMS-1500 form takes: the professional ones only.
TEST(ClaimFields, ProfessionalClaimsLeaveTheOthersOut) {
    // The first subscriber has a professional claim P1 (SV1) and an institutional one I1 (SV2),
    // the second a professional claim P2. With I1 beside P1, the filter has to work on single
    // claims and not on whole units.
    SegmentTable table = load_segments(test::interchange({test::set(
                                           "837", "0001",
                                           {"HL*1**20*1", "NM1*85*2*CLINIC*****XX*1",
                                            "HL*2*1*22*0", "NM1*IL*1*DOE*JANE", "CLM*P1*10",
                                            "LX*1", "SV1*HC:99213*10*UN*1", "CLM*I1*20", "LX*1",
                                            "SV2*0450*HC:99284*20*UN*1", "HL*3*1*22*0",
                                            "NM1*IL*1*ROE*RICK", "CLM*P2*30", "LX*1",
                                            "SV1*HC:99212*30*UN*1"})}))
                             .table;
    ClaimCatalogue catalogue(table);
    auto ids = [](const std::vector<FieldValue>& claims) {
        std::vector<std::string> out;
        for (const FieldValue& claim : claims) out.push_back(claim("CLAIMID"));
        return out;
    };
    EXPECT_EQ(ids(professional_claims(catalogue)), (std::vector<std::string>{"P1", "P2"}));
    // The second argument picks a unit, not a claim. Unit 0 holds P1 and I1, and I1 is dropped; 2
    // gives an empty list, although the claim at index 2 of the table is P2.
    EXPECT_EQ(ids(professional_claims(catalogue, 0)), std::vector<std::string>{"P1"});
    EXPECT_EQ(ids(professional_claims(catalogue, 2)), std::vector<std::string>{});
}

TEST(ClaimFields, Formats) {
    struct Case {
        const char* date;
        const char* from;
        const char* to;
    };
    // A range fills both dates and a single date just the first. Eight digits are read as a
    // four-digit year, month and day, six as a two-digit year, month and day, so 230317 gives 03
    // 17 23. Four digits fit neither form and leave both blank.
    for (const Case& c : {Case{"20230301-20230315", "03 01 23", "03 15 23"},
                          Case{"20230301", "03 01 23", ""}, Case{"230317", "03 17 23", ""},
                          Case{"2023", "", ""}}) {
        EXPECT_EQ(service_date_from(c.date), c.from) << c.date;
        EXPECT_EQ(service_date_to(c.date), c.to) << c.date;
    }
    EXPECT_EQ(dollars_blank_cents("125"), "125 00");
    EXPECT_EQ(dollars_blank_cents("125.5"), "125 5");
    // A single decimal digit counts as tens of cents, so 125.5 is 12550, although
    // dollars_blank_cents shows it as 125 5. The sign covers the cents too: -3.07 is -307, not
    // -293.
    EXPECT_EQ(amount_cents("125.5"), 12550);
    EXPECT_EQ(amount_cents("-3.07"), -307);
    EXPECT_EQ(amount_cents("40"), 4000);
    // The way back writes two decimals and a leading zero, so 5 cents become 0.05.
    EXPECT_EQ(cents_text(47575), "475.75");
    EXPECT_EQ(cents_text(5), "0.05");
}

}  // namespace
}  // namespace zk::viewer
