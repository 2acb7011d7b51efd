// The generated map text: frame, exact field lines, line counts per block,
// version variants and repeat counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mapgen/mapgen.h"
#include "parser/map.h"
#include "test_helpers.h"

namespace zk {
namespace {

using test::body_lines;
using test::crlf_lines;
using test::fields_named;
using test::has_line;
using test::line_index;
using test::options_for;

TEST(MapFrame, InstitutionalMapWithHeaderAsGenerated) {
    MapOptions o = options_for(kMap837I, kVersion5010);
    const std::string text = map_header_block(o, "01/02/2024 10:11:12") + build_map_body(o);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Walks from one line feed to the next and requires a carriage return in front of each, so no
    // part of the map may be joined with a bare line feed.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "bare line feed at " << at;

    const std::vector<std::string> lines = crlf_lines(text);
    // Seven header lines, the empty line that opens the body, the type and version, the six key
    // lines and the first two fields. CLAIMID comes before SUBID although it names SUBID as its
    // condition, so a condition may refer to a field further down.
    const std::vector<std::string> head = {
        "********** Velt Software   Parser Map",
        "********** Generated :01/02/2024 10:11:12",
        std::string(50, '*'),
        "********* File Name : 005010X223A2.cfg",
        "********* X12 Version 5010",
        "********* 837I Claim Submission Configuration",
        std::string(50, '*'),
        "",
        "X12TRANSACTIONTYPE=837I",
        "VERSION=5010",
        "KEYHEADERFIELD=HL,,,20",
        "KEYFIELD=CLM",
        "KEYLEVELFIELD=7:8,HL,,,22",
        "KEYLEVELFIELD=8,HL,,,23",
        "KEYDOCFIELD=CLM",
        "KEYLINEFIELD=SV2",
        // The claim identifier first: it is the record key of a LOOKUP.
        "FIELD=CLAIMID,20,CLM,,,1,,SUBID",
        "FIELD=SUBID,16,NM1,IL,2,9,,,,7",
    };
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);

    EXPECT_TRUE(has_line(lines, "FIELD=OTHERDX01,7,HI,ABF:BF,2,1,2,SUBID"));
    EXPECT_TRUE(has_line(lines, "FIELD=OPOAIND1,1,HI,ABF:BF,2,1,9,SUBID"));

    // Service lines run from IREVCODE01 to IADJQTY10; the file fields close
    // the field lines and the out-mapping follows.
    std::vector<std::string> line_fields;
    // Picks the institutional service line fields by their text: the name starts with I, the
    // condition is SUBID, and the occurrence and level after it are empty, so the next component
    // is the service line. rfind with position 0 matches only at the start of the line and serves
    // as a prefix test in all of these checks.
    for (const std::string& l : lines)
        if (l.find(",SUBID,,,") != std::string::npos && l.rfind("FIELD=I", 0) == 0)
            line_fields.push_back(l);
    ASSERT_FALSE(line_fields.empty());
    EXPECT_EQ(line_fields.front(), "FIELD=IREVCODE01,10,SV2,,,1,,SUBID,,,1");
    EXPECT_EQ(line_fields.back(), "FIELD=IADJQTY10,10,CAS,,,4,,SUBID,,,10");
    // The two file fields are tied to no segment. Their last component is the level, 5 for the
    // source and 6 for the destination.
    int source = line_index(lines, "FIELD=SOURCEFILE,64,,,,,,,,5");
    ASSERT_GT(source, 0);
    EXPECT_EQ(lines[source + 1], "FIELD=DESTINATIONFILE,64,,,,,,,,6");
    // Keeps the index of the last FIELD= line. It must be the DESTINATIONFILE line, so a field
    // written after the out-mapping heading would fail here even if all other lines were right.
    int last_field = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind("FIELD=", 0) == 0) last_field = i;
    EXPECT_EQ(last_field, source + 1);
    EXPECT_EQ(lines[source + 2], "");
    EXPECT_EQ(lines[source + 3], "");
    EXPECT_EQ(lines[source + 4], "************************************* X12 Out Mapping");
}

TEST(MapFrame, TypeVersionAndKeyLinesOfEveryTransaction) {
    struct Case {
        int transaction;
        std::vector<std::string> lines;  // after the empty first line
    };
    // The lines must stand in exactly this order. The 270 and 271 have no KEYFIELD line and rely
    // on their level keys, and both 278 maps share one set. The 820 writes the fixed text "5010
    // and 4010" as its version, although 4010 is the version asked for here.
    const Case cases[] = {
        {kMap837I,
         {"X12TRANSACTIONTYPE=837I", "VERSION=4010", "KEYHEADERFIELD=HL,,,20", "KEYFIELD=CLM",
          "KEYLEVELFIELD=7:8,HL,,,22", "KEYLEVELFIELD=8,HL,,,23", "KEYDOCFIELD=CLM",
          "KEYLINEFIELD=SV2"}},
        {kMap835, {"X12TRANSACTIONTYPE=835", "VERSION=4010", "KEYFIELD=CLP", "KEYLINEFIELD=SVC"}},
        {kMap276,
         {"X12TRANSACTIONTYPE=276", "VERSION=4010", "KEYFIELD=TRN", "KEYLEVELFIELD=7:8,HL,,,22",
          "KEYLEVELFIELD=8,HL,,,23"}},
        {kMap277,
         {"X12TRANSACTIONTYPE=277", "VERSION=4010", "KEYHEADERFIELD=HL,,,20", "KEYFIELD=TRN",
          "KEYLEVELFIELD=7:8,HL,,,22", "KEYLEVELFIELD=8,HL,,,23", "KEYLINEFIELD=SVC"}},
        {kMap270,
         {"X12TRANSACTIONTYPE=270", "VERSION=4010", "KEYLEVELFIELD=0:7:8,HL,,,22",
          "KEYLEVELFIELD=0:8,HL,,,23", "KEYLINEFIELD=EB"}},
        {kMap271,
         {"X12TRANSACTIONTYPE=271", "VERSION=4010", "KEYHEADERFIELD=HL,,,20",
          "KEYLEVELFIELD=0:7:8,HL,,,22", "KEYLEVELFIELD=0:8,HL,,,23", "KEYLINEFIELD=EB"}},
        {kMap278Request,
         {"X12TRANSACTIONTYPE=278", "VERSION=4010", "KEYFIELD=HL,,,22", "KEYLINEFIELD=SV2"}},
        {kMap278Response,
         {"X12TRANSACTIONTYPE=278", "VERSION=4010", "KEYFIELD=HL,,,22", "KEYLINEFIELD=SV2"}},
        {kMap834, {"X12TRANSACTIONTYPE=834", "VERSION=4010", "KEYFIELD=INS", "KEYLINEFIELD=HD"}},
        {kMap837P,
         {"X12TRANSACTIONTYPE=837P", "VERSION=4010", "KEYHEADERFIELD=HL,,,20", "KEYFIELD=CLM",
          "KEYLEVELFIELD=7:8,HL,,,22", "KEYLEVELFIELD=8,HL,,,23", "KEYDOCFIELD=CLM",
          "KEYLINEFIELD=SV1"}},
        {kMap837D,
         {"X12TRANSACTIONTYPE=837D", "VERSION=4010", "KEYHEADERFIELD=HL,,,20", "KEYFIELD=CLM",
          "KEYLEVELFIELD=7:8,HL,,,22", "KEYLEVELFIELD=8,HL,,,23", "KEYDOCFIELD=CLM",
          "KEYLINEFIELD=SV3"}},
        {kMap820,
         {"X12TRANSACTIONTYPE=820", "VERSION=5010 and 4010", "KEYHEADERFIELD=HL,,,20",
          "KEYFIELD=HL,,,22", "KEYLINEFIELD=SV2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = body_lines(options_for(c.transaction, kVersion4010));
        // Makes sure that the index used below exists. For the 835 the four key lines are at 1 to
        // 4 and the first field is read at 5, so at least six lines are needed.
        ASSERT_GT(lines.size(), c.lines.size() + 1);
        EXPECT_EQ(lines[0], "") << c.transaction;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + c.lines.size()),
                  c.lines)
            << c.transaction;
        // The first field line follows the last key line directly, so an extra key line or a blank
        // one in between is caught here as well.
        EXPECT_EQ(lines[1 + c.lines.size()].rfind("FIELD=", 0), 0u) << c.transaction;
    }
}

TEST(MapFrame, TransactionBasedAndUnchosenVersionWriteNoVersionLine) {
    for (int version : {kVersionTransactionBased, kVersionNotChosen}) {
        std::vector<std::string> lines = body_lines(options_for(kMap837I, version));
        // An empty prefix selects every field line. Without this check the search for VERSION=
        // would also pass on a map that came out empty.
        EXPECT_FALSE(fields_named(lines, "").empty());
        for (const std::string& l : lines) EXPECT_NE(l.rfind("VERSION=", 0), 0u) << l;
    }
    // A transaction outside the known range gives an empty text and no partial frame. The table
    // above lists twelve transactions, which makes 13 the first number past them.
    EXPECT_EQ(build_map_body(options_for(kMapNone, kVersion5010)), "");
    EXPECT_EQ(build_map_body(options_for(13, kVersion5010)), "");
}

// Exact field lines, as generated with the automatic options.
TEST(MapFieldLines, ExactTextOfTellingRows) {
    // One row is one field line that must appear in the map of that transaction and version. The
    // rows cover the different shapes a line can take, not the complete maps; the completeness of
    // the blocks is checked by the counts further down.
    struct Case {
        int transaction;
        int version;
        const char* line;
    };
    // Trailing empty components are left off, while inner ones keep their commas. In the first row
    // N3 is the segment, 1 the element, SUBID the condition and 7 the level; five empty components
    // later NM1,IL,2 name the previous segment with its qualifier and position, and PAYERID is the
    // toggle off field.
    const Case cases[] = {
        {kMap837I, kVersion5010, "FIELD=SUBADDR1,30,N3,,,1,,SUBID,,7,,,,,,NM1,IL,2,PAYERID"},
        {kMap837I, kVersion5010, "FIELD=SUBLNAME,32,NM1,IL,2,3,,SUBID,,7"},
        {kMap837I, kVersion5010,
         "FIELD=PRIMARYSUBLNAME,32,NM1,IL,2,3,,PRIMARYCOV,,7,,,,,,SBR,P,2,PRIMARYPAYERID"},
        {kMap837I, kVersion5010, "FIELD=BILLINGPROVIDERNAME,32,NM1,85,2,3,,,,2"},
        {kMap837I, kVersion5010, "FIELD=FACILITYCODEQUALIFIER,3,CLM,,,5,2,SUBID"},
        {kMap837I, kVersion5010, "FIELD=IREVCODE01,10,SV2,,,1,,SUBID,,,1"},
        {kMap837I, kVersion5010, "FIELD=PRINCIPALDX,7,HI,,,1,2,SUBID"},
        {kMap837I, kVersion5010, "FIELD=PPOAIND,1,HI,,,1,9,SUBID"},
        {kMap837I, kVersion5010, "FIELD=ADMITDX,7,HI,ABJ:BJ,2,1,2,SUBID"},
        {kMap837I, kVersion5010, "FIELD=PRINCIPLEPROCICD9,7,HI,BBR:BR,2,1,2,SUBID"},
        {kMap837I, kVersion5010, "FIELD=PRINCIPLEPROCDATE,7,HI,BBR:BR:BP,2,1,4,SUBID"},
        {kMap837I, kVersion5010, "FIELD=VALUEAMOUNT10,12,HI,ABE,2,10,5,SUBID"},
        {kMap837I, kVersion5010, "FIELD=OPERATEINGID,16,NM1,72,2,9,,SUBID"},
        {kMap837I, kVersion5010, "FIELD=OPERATINGFNAME,32,NM1,72,2,4,,OPERATEINGID"},
        {kMap837I, kVersion5010, "FIELD=ATTENDINGTAXONOMY,10,PRV,AT,2,3,,ATTENDINGID"},
        {kMap837I, kVersion5010, "FIELD=SERVICEFACILIYID,16,NM1,77,2,9,,SUBID"},
        {kMap837I, kVersion5010, "FIELD=PATADDR1SUBADDR1,30,N3,,,1,,PATLNAME,,8"},
        {kMap837I, kVersion5010, "FIELD=RECEIVERNAME,32,NM1,40,2,3,,,,1"},
        {kMap837I, kVersion5010, "FIELD=TRANSACTIONID,30,BHT,,,3,,,,1"},
        {kMap837I, kVersion5010, "FIELD=SOURCEFILE,64,,,,,,,,5"},
        {kMap837I, kVersion4010, "FIELD=DISCHARGEDATE,10,CR6,,,5,,SUBID"},
        {kMap837I, kVersion4010, "FIELD=PRINCIPALDX,7,HI,,,1,2,SUBID"},
        {kMap837I, kVersion4010, "FIELD=ADMITDX,7,HI,BJ,3,2,2,SUBID"},
        {kMap837I, kVersion4010, "FIELD=PRINCIPLEPROCDATE,7,HI,BR:BP,2,1,4,SUBID"},
        {kMap837I, kVersion4010, "FIELD=HHCERTPERIOD,17,CR6,,,4,,SUBID"},
        {kMap837I, kVersion4010, "FIELD=OTHERDX01,7,HI,BF,2,1,2,SUBID"},
        {kMap837I, kVersion4010, "FIELD=SERVICEFACILITYNAME,32,NM1,FA,2,3,,SUBID"},
        {kMap837P, kVersion5010, "FIELD=DX5,6,HI,,,5,2,SUBID"},
        {kMap837P, kVersion5010, "FIELD=PROC01,10,SV1,,,1,2,SUBID,,,1"},
        {kMap837P, kVersion5010, "FIELD=DOS10,17,DTP,472,2,3,,SUBID,,,10"},
        {kMap837P, kVersion5010, "FIELD=ONSETILLNESSDATE,17,DTP,431,2,3,,SUBID"},
        {kMap837P, kVersion5010,
         "FIELD=AMBULANCEDROPOFFLOCADDR1,30,N3,,,1,,AMBULANCEDROPOFFLOCTYPE,,,,,,,,NM1,45,2"},
        {kMap837P, kVersion5010, "FIELD=AMBULANCEPICKUPLOCTYPE,3,NM1,PW,2,1,,SUBID"},
        {kMap837D, kVersion5010,
         "FIELD=SECONDARYCFI,24,SBR,S,2,9,,SECONDARYCOV,,7,,,,,,SBR,S,2,SECONDARYPAYERID"},
        // The other payer orders: the other subscriber's address right after
        // its name, the loop's amounts until its payer is named, the payer's
        // address and references until the next loop (whose order ends them).
        {kMap837P, kVersion5010,
         "FIELD=SECONDARYSUBADDR1,30,N3,,,1,,SECONDARYCOV,,7,,,,,,NM1,IL,2,SECONDARYPAYERID"},
        {kMap837P, kVersion5010,
         "FIELD=TERTIARYCLMADJAMT2PR,20,CAS,PR,2,6,,TERTIARYCOV,,7,,,,,,,,,TERTIARYPAYERID"},
        {kMap837P, kVersion5010,
         "FIELD=PRIMARYPAIDAMT,20,AMT,D,2,2,,PRIMARYCOV,,7,,,,,,,,,PRIMARYPAYERID"},
        {kMap837P, kVersion5010,
         "FIELD=PRIMARYPAYERADDR1,30,N3,,,1,,PRIMARYPAYERID,,7,,,,,,NM1,PR,2,PRIMARYNEXTORDER"},
        {kMap837P, kVersion5010,
         "FIELD=PRIMARYPAYERPRIORAUTH,20,REF,G1,2,2,,PRIMARYPAYERID,,7,,,,,,,,,PRIMARYNEXTORDER"},
        {kMap837P, kVersion5010, "FIELD=PRIMARYNEXTORDER,1,SBR,,,1,,PRIMARYPAYERID,,7"},
        {kMap837P, kVersion5010,
         "FIELD=PRIMARYPAYERPAIDDATE,10,DTP,573,2,3,,PRIMARYPAYERID,,7,,,,,,,,,PROC01"},
        {kMap837I, kVersion5010,
         "FIELD=TERTIARYPAYERPAIDDATE,10,DTP,573,2,3,,TERTIARYPAYERID,,7,,,,,,,,,IREVCODE01"},
        {kMap837I, kVersion5010, "FIELD=NDCUNITTYPE02,2,CTP,,,5,1,SUBID,,,2"},
        {kMap837I, kVersion5010, "FIELD=IADJUDDATE10,10,DTP,573,2,3,,SUBID,,,10"},
        {kMap837P, kVersion5010, "FIELD=OTHERPAYERORDER,1,SBR,,,1,,PAYERID,,7"},
        {kMap837P, kVersion5010, "FIELD=PRIORAUTH,20,REF,G1,2,2,,SUBID,,,,,,,,,,,OTHERPAYERORDER"},
        {kMap820, kVersion5010, "FIELD=PRIORAUTH,20,REF,G1,2,2,,SUBID"},
        {kMap835, kVersion5010, "FIELD=CLAIMFREQCODE,16,CLP,,,9,,CLAIMID"},
        {kMap835, kVersion5010, "FIELD=ISA14,1,ISA,,,14,,,,1"},
        {kMap837D, kVersion5010, "FIELD=DPROC01,10,SV3,,,1,2,SUBID,,,1"},
        {kMap837D, kVersion5010, "FIELD=PAYTOPLAID,16,NM1,PE,2,9,,,,2"},
        {kMap835, kVersion5010, "FIELD=CLAIMID,16,CLP,,,1"},
        {kMap835, kVersion5010, "FIELD=CLMADJAMT1CO,16,CAS,CO,2,3,,CLAIMID,,,,,,,,,,,PROCEDURE01"},
        {kMap835, kVersion5010, "FIELD=CLMADJQTY6PR,16,CAS,PR,2,19,,CLAIMID,,,,,,,,,,,PROCEDURE01"},
        {kMap835, kVersion5010, "FIELD=PROCADJAMT2CO07,16,CAS,CO,2,6,,CLAIMID,,,7"},
        {kMap835, kVersion5010, "FIELD=PROCEDUREMODC01,16,SVC,,,1,5,CLAIMID,,,1"},
        {kMap835, kVersion5010, "FIELD=DATEOFSERVICE01,16,DTM,472,2,2,,CLAIMID,,,1"},
        {kMap835, kVersion5010, "FIELD=PAYERADDRESS1,16,N3,,,1,,PAYERNAME,,1"},
        {kMap835, kVersion5010, "FIELD=MIACAPEXCPAMT,16,MIA,,,23,,CLAIMID"},
        {kMap835, kVersion5010, "FIELD=CLAIMSUPPLEMENTALZO,16,REF,ZO,2,2,,CLAIMID"},
        {kMap835, kVersion5010, "FIELD=TRANSACTIONDATE,16,BPR,,,16,,,,1"},
        {kMap276, kVersion5010, "FIELD=PATID,16,NM1,QC,2,9,,SUBID,,8"},
        {kMap276, kVersion5010, "FIELD=SUBREL,3,SBR,,,2,,,,7"},
        {kMap277, kVersion5010, "FIELD=HLCTL,2,HL,22,4,3,,,,7"},
        {kMap277, kVersion5010, "FIELD=CLAIMSTATUSCODE,3,STC,,,1,2,HLCTL"},
        {kMap277, kVersion5010, "FIELD=SERVICELINECODE03,10,SVC,,,1,2,SUBID,,,3"},
        {kMap270, kVersion5010, "FIELD=DEPID,16,NM1,QC,2,9,,SUBID,,8"},
        {kMap270, kVersion5010, "FIELD=AMOUNT01,20,EB,,,7,,SUBID,,,1"},
        {kMap271, kVersion5010, "FIELD=DEPID,16,NM1,03,2,9,,SUBID,,8"},
        {kMap271, kVersion5010, "FIELD=SUBSTATUSDATE,32,DTP,771,2,3,,SUBID,,7"},
        {kMap271, kVersion5010, "FIELD=MESSAGE1,80,MSG,,,1,,SUBID,1"},
        {kMap271, kVersion5010, "FIELD=QUANTITY10,15,EB,,,10,,SUBID,,,10"},
        {kMap271, kVersion5010, "FIELD=PLANNUMBER1,30,REF,18,2,2,,SUBID,,,1"},
        {kMap271, kVersion5010, "FIELD=PCPADDR1SUBADDR12,30,N3,,,1,,PCPID2,,,2"},
        {kMap271, kVersion5010, "FIELD=PRIORINSCONTACTNUMBER3,16,PER,,,4,,PRIORINSID3,,,3"},
        {kMap278Response, kVersion5010, "FIELD=PROCEDURE01,10,SV2,,,2,2,CLAIMID,,,1"},
        {kMap834, kVersion5010, "FIELD=SUBIND,1,INS,Y,2,1"},
        {kMap834, kVersion5010, "FIELD=MEMIND,1,INS,,,1"},
        {kMap834, kVersion5010, "FIELD=MEMMEMNUM,30,REF,ZZ,2,2,,MEMIND"},
        {kMap834, kVersion5010, "FIELD=SUBCOMMNUM3,30,PER,,,8,,SUBIND"},
        {kMap834, kVersion5010, "FIELD=COVERAGELASTPAIDDATE2,10,DTP,543,2,3,,MEMIND,,,2"},
        {kMap834, kVersion5010, "FIELD=PCPID,16,NM1,P3,2,9,,,,,4"},
        {kMap834, kVersion5010, "FIELD=PROVINFO3,16,LX,3,2,1,,,,,1"},
        {kMap834, kVersion5010, "FIELD=REASONCODE1,30,REF,17,2,2,,,,,1,,,,,LX,1,2,PROVINFO2"},
    };
    // The map is built anew for each row, so rows are independent and may stand in any order. The
    // message prints transaction and version, since the same field name occurs in several maps
    // with different text.
    for (const Case& c : cases) {
        std::vector<std::string> lines = body_lines(options_for(c.transaction, c.version));
        EXPECT_TRUE(has_line(lines, c.line)) << c.transaction << "/" << c.version << ": " << c.line;
    }
}

TEST(MapFieldLines, FirstProviderAdjustmentAndCounts) {
    MapOptions o = options_for(kMap835, kVersion5010);
    EXPECT_TRUE(fields_named(body_lines(o), "PROVADJ").empty());  // automatic count 0
    // The automatic options carry a count of 0 here, so the block has to be switched on by hand
    // before its lines can be looked at.
    o.provider_adjustment_count = 2;
    std::vector<std::string> lines = body_lines(o);
    std::vector<std::string> plb = fields_named(lines, "PROVADJ");
    // Each adjustment writes 20 lines, so entries 0 to 19 belong to the first and 20 to 39 to the
    // second. The number of the adjustment appears twice in a line: at the end of the name and as
    // the ninth component, the occurrence.
    ASSERT_EQ(plb.size(), 2u * 20u);
    EXPECT_EQ(plb.front(), "FIELD=PROVADJREFID1,16,PLB,,,1,,,1");
    EXPECT_TRUE(has_line(lines, "FIELD=PROVADJREASONCODEA1,16,PLB,,,3,1,,1"));
    EXPECT_TRUE(has_line(lines, "FIELD=PROVADJREASONIDF2,16,PLB,,,13,2,,2"));
    EXPECT_EQ(plb[19], "FIELD=PROVADJAMTF1,16,PLB,,,14,,,1");
    EXPECT_EQ(plb[20], "FIELD=PROVADJREFID2,16,PLB,,,1,,,2");
    EXPECT_EQ(plb.back(), "FIELD=PROVADJAMTF2,16,PLB,,,14,,,2");
    // The include answer wins over the count: with the answer off, a count of 2 still writes
    // nothing.
    o.provider_adjustments = false;
    EXPECT_TRUE(fields_named(body_lines(o), "PROVADJ").empty());
}

// Field lines per block of the automatic 5010 maps, counted on the parsed map.
TEST(MapBlocks, LineCountsPerBlock) {
    // Besides the values named below, -2 stands for fields on any numbered service line. A field
    // belongs to a row when its name starts with the prefix, so an empty prefix takes all names,
    // and a short one such as SUB also takes the submitter's fields.
    struct Case {
        int transaction;
        const char* prefix;  // field names starting with it ...
        int service_line;    // ... on this service line (-1: any, 0: none)
        int count;
    };
    const Case cases[] = {
        // One institutional service line: SV2, DTP 472, the adjudication by
        // another payer (SVD, DTP 573 and CAS); the drug besides (LIN, CTP).
        {kMap837I, "I", 1, 23},
        {kMap837I, "NDC", 1, 4},
        {kMap837I, "", -2, 270},                  // all service line fields
        {kMap837I, "BILLINGPROVIDER", 0, 7 + 1},  // with the tax identifier
        // Subscriber, plan and payer (25), the loop's adjustments (18), amounts
        // (3) and outpatient adjudication (5), the payer's date and references
        // (4) and the next loop's order.
        {kMap837I, "PRIMARY", 0, 56},
        {kMap837I, "SECONDARY", 0, 56},
        {kMap837I, "SUB", 0, 14 + 7 + 3},  // with the submitter and its contact,
        {kMap837I, "OTHERDX", 0, 12},
        {kMap837I, "OPOAIND", 0, 12},
        {kMap837I, "VALUE", 0, 30},
        {kMap837I, "ATTENDING", 0, 9},
        {kMap837I, "RENDERING", 0, 9},
        {kMap837P, "", 3, 14},
        {kMap837P, "PRIMARY", 0, 56},
        {kMap837P, "SUPERVISING", 0, 8},
        {kMap837P, "AMBULANCE", 0, 14},
        {kMap837D, "", 1, 8},
        {kMap837D, "PRIMARY", 0, 56},
        {kMap835, "", 1, 22 + 54},
        {kMap835, "CLMADJ", 0, 36},
        {kMap835, "MOA", 0, 9},
        {kMap835, "MIA", 0, 23},
        {kMap835, "RENPROV", 0, 9},
        {kMap835, "CLAIMSUPPLEMENTAL", 0, 15},
        {kMap835, "TRANSACTION", 0, 16},
        {kMap276, "", -2, 0},
        {kMap277, "", 5, 4},
        {kMap270, "", 2, 6},
        {kMap270, "DEP", 0, 13},
        {kMap271, "", 1, 10 + 2 + 2 * 11},
        {kMap271, "SUB", 0, 12 + 3 + 22},
        {kMap271, "DEP", 0, 4 + 13 + 16},
        {kMap271, "MESSAGE", 0, 1},
        {kMap278Request, "", -2, 10},
        {kMap834, "", 1, 8 + 4 + 12},
        {kMap834, "SUB", 0, 1 + 12 + 2 + 10 + 3 + 6 + 5 + 3},
        {kMap834, "MEM", 0, 1 + 12 + 6 + 10 + 3 + 6 + 5 + 3},
    };
    for (const Case& c : cases) {
        // Counting goes through the parser and not over the text, so a line that is written but
        // not read as a field would be missing from the count.
        Map map = parse_map(build_map_body(options_for(c.transaction, kVersion5010)));
        int count = 0;
        for (const MapField& f : map.fields) {
            if (f.name.rfind(c.prefix, 0) != 0) continue;
            // Chooses the rule from the row's marker: -2 accepts a service line number above 0, -1
            // accepts every field, and any other value must match exactly. With 0 that leaves the
            // fields that belong to no service line.
            if (c.service_line == -2   ? f.service_line_n > 0
                : c.service_line == -1 ? true
                                       : f.service_line_n == c.service_line)
                ++count;
        }
        EXPECT_EQ(count, c.count) << c.transaction << " " << c.prefix << " line " << c.service_line;
    }
}

// Every generated map loads with its type and keys, its names are unique
// (apart from the coverage-line repeats of the 834), and every condition and
// toggle-off field names a field of the same map.
TEST(MapBlocks, EveryMapLoadsAndItsReferencesResolve) {
    const std::set<std::string> repeated_834 = {
        "PCPLNAME",        "PCPFNAME",        "PCPMI",       "PCPID",
        "PROVINFO1",       "PROVINFO2",       "PROVINFO3",   "REASONCATEGORY1",
        "REASONCATEGORY2", "REASONCATEGORY3", "REASONCODE1", "REASONCODE2",
        "REASONCODE3",     "REASONDATE1",     "REASONDATE2", "REASONDATE3",
    };
    // Transactions are numbered from 1 without gaps, so the loop reaches each of them. A new
    // transaction is therefore checked in all three version forms as soon as the count is raised.
    for (int t = 1; t <= kMapTransactionCount; ++t) {
        for (int v : {kVersion4010, kVersion5010, kVersionTransactionBased}) {
            Map map = parse_map(build_map_body(options_for(t, v)));
            const MapTransactionInfo* info = map_transaction(t);
            // The parser keeps the part after the equals sign, so the prefix is put back before
            // the comparison with the table entry.
            EXPECT_EQ("X12TRANSACTIONTYPE=" + map.transaction_type, info->type_line);
            // A record opens at the claim key or at a loop that is a record of its own.
            const bool opening_loop = std::any_of(map.level_keys.begin(), map.level_keys.end(),
                                                  [](const LevelKey& k) { return k.opens_record; });
            // This matters for the 270 and 271, which have no KEYFIELD line. Their record has to
            // be opened by a level key, or nothing in the map would start one.
            EXPECT_TRUE(!map.key.segment().empty() || opening_loop) << t;
            ASSERT_GT(map.fields.size(), 10u) << t;
            std::map<std::string, int> seen;
            for (const MapField& f : map.fields) {
                ++seen[f.name];
                // A condition is optional, so empty ones are skipped. find_field gives an index,
                // and a negative value means that no field has that name. Renaming a field without
                // changing the lines that refer to it fails here or at the toggle off check.
                if (!f.condition.empty()) {
                    EXPECT_GE(map.find_field(f.condition), 0) << t << " " << f.name;
                }
                if (!f.toggle_off.empty()) {
                    EXPECT_GE(map.find_field(f.toggle_off), 0) << t << " " << f.name;
                }
                EXPECT_GT(f.width_n, 0) << f.name;
            }
            for (const auto& [name, n] : seen) {
                if (t == kMap834 && repeated_834.count(name)) {
                    // Ten is the automatic number of service lines, one copy for each. Everywhere
                    // else a second field with the same name is a failure.
                    EXPECT_EQ(n, 10) << name;
                } else {
                    EXPECT_EQ(n, 1) << t << "/" << v << " " << name;
                }
            }
        }
    }
}

TEST(MapVariants, InstitutionalLinesByVersion) {
    struct Case {
        const char* line;
        bool v4010, v5010, based;
    };
    // One row is a complete line with the versions in which it must appear; false means it must be
    // absent, not merely different. Names often come in two rows where the qualifier changes:
    // OTHERDX01 uses BF in 4010 and ABF:BF in the other two.
    const Case cases[] = {
        {"FIELD=DISCHARGEDATE,10,CR6,,,5,,SUBID", true, false, true},
        {"FIELD=HHPROGNOSIS,1,CR6,,,1,,SUBID", true, false, true},
        {"FIELD=PRINCIPALDX,7,HI,,,1,2,SUBID", true, true, true},
        {"FIELD=PPOAIND,1,HI,,,1,9,SUBID", false, true, true},
        {"FIELD=REFERRINGID,16,NM1,DN,2,9,,SUBID", false, true, true},
        {"FIELD=RENDERINGID,16,NM1,82,2,9,,SUBID", false, true, true},
        {"FIELD=SERVICEFACILIYID,16,NM1,FA,2,9,,SUBID", true, false, false},
        {"FIELD=SERVICEFACILIYID,16,NM1,77,2,9,,SUBID", false, true, true},
        {"FIELD=PAYTOPLAID,16,NM1,PE,2,9,,,,2", false, true, true},
        {"FIELD=OTHERDX01,7,HI,BF,2,1,2,SUBID", true, false, false},
        {"FIELD=OTHERDX01,7,HI,ABF:BF,2,1,2,SUBID", false, true, true},
        {"FIELD=PRINCIPLEPROCICD9,7,HI,BR,2,1,2,SUBID", true, false, true},
        {"FIELD=OTHERPROC01,7,HI,BBQ:BQ:BO,2,1,2,SUBID", true, false, true},
        {"FIELD=OTHERPROC01,7,HI,BBQ:BQ,2,1,2,SUBID", false, true, false},
        {"FIELD=OCCURRENCESPAN01,12,HI,BI,2,1,2,SUBID", true, true, true},
        {"FIELD=OCCURRENCEDATE01,12,HI,ABH,2,1,4,SUBID", false, true, false},
        {"FIELD=VALUECODE01,12,HI,BE,2,1,2,SUBID", true, false, true},
        {"FIELD=CONDITIONCODE01,12,HI,ABG,2,1,2,SUBID", false, true, false},
        {"FIELD=TREATMENTCODE01,12,HI,TC,2,1,2,SUBID", true, false, true},
        {"FIELD=ADMITTINGDX01,7,HI,ABJ,2,1,2,SUBID", false, true, false},
        {"FIELD=ADMITTINGDX01,7,HI,BJ,2,1,2,SUBID", false, false, true},
        {"FIELD=VISITREASONDX01,7,HI,APR,2,1,2,SUBID", false, true, false},
        {"FIELD=VISITREASONDX01,7,HI,PR,2,1,2,SUBID", false, false, true},
    };
    // The three maps are built once and shared by all rows, as they do not depend on the row.
    const auto v4010 = body_lines(options_for(kMap837I, kVersion4010));
    const auto v5010 = body_lines(options_for(kMap837I, kVersion5010));
    const auto based = body_lines(options_for(kMap837I, kVersionTransactionBased));
    for (const Case& c : cases) {
        EXPECT_EQ(has_line(v4010, c.line), c.v4010) << "4010 " << c.line;
        EXPECT_EQ(has_line(v5010, c.line), c.v5010) << "5010 " << c.line;
        EXPECT_EQ(has_line(based, c.line), c.based) << "based " << c.line;
    }
    // The version 4010 map lacks these blocks altogether. The table can only show that certain
    // lines are absent, so the names are checked as well.
    EXPECT_TRUE(fields_named(v4010, "ADMITTINGDX").empty());
    EXPECT_TRUE(fields_named(v4010, "VISITREASONDX").empty());
    EXPECT_TRUE(fields_named(v4010, "REFERRING").empty());
    EXPECT_TRUE(
        has_line(v4010, "SEGMENT=2,HI:$PRINCIPALDX,%BK;$PRINCIPALDX,%BJ;$ADMITDX:$ADMITDX"));
    // The other diagnoses go out in one HI: an element per diagnosis, each
    // standing only when its code has a value.
    std::string other_diagnoses = "SEGMENT=2,HI:$OTHERDX01,%ABF;$OTHERDX01;;;;;;;$OPOAIND1";
    // Adds the diagnoses 2 to 12. The code is padded to two digits but the indicator is not, so
    // the second pair is OTHERDX02 with OPOAIND2 and the tenth is OTHERDX10 with OPOAIND10.
    for (int p = 2; p <= 12; ++p) {
        const std::string dx = std::string(p < 10 ? "OTHERDX0" : "OTHERDX") + std::to_string(p);
        other_diagnoses += ",%ABF;$" + dx + ";;;;;;;$OPOAIND" + std::to_string(p) + ":$" + dx;
    }
    EXPECT_TRUE(has_line(v5010, other_diagnoses));
}

TEST(MapVariants, ProfessionalAndDentalByVersion) {
    struct Case {
        int transaction;
        const char* prefix;
        int v4010, v5010, based;  // field lines starting with the prefix
    };
    // The numbers are field lines for the prefix, and 0 means that the version lacks the block.
    // The pay-to plan is in the transaction based professional map but not in the dental one.
    // SERVICEFACILI is cut short on purpose to match both the identifier and the name, which are
    // spelled differently after that point.
    const Case cases[] = {
        {kMap837P, "AMBULANCEPICKUPLOC", 0, 7, 7},
        {kMap837P, "PAYTOPLA", 0, 7, 7},
        {kMap837D, "PAYTOPLA", 0, 7, 0},
        {kMap837P, "SERVICEFACILI", 2, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            fields_named(body_lines(options_for(c.transaction, kVersion4010)), c.prefix).size(),
            static_cast<std::size_t>(c.v4010))
            << c.prefix;
        EXPECT_EQ(
            fields_named(body_lines(options_for(c.transaction, kVersion5010)), c.prefix).size(),
            static_cast<std::size_t>(c.v5010))
            << c.prefix;
        EXPECT_EQ(
            fields_named(body_lines(options_for(c.transaction, kVersionTransactionBased)), c.prefix)
                .size(),
            static_cast<std::size_t>(c.based))
            << c.prefix;
    }
}

TEST(MapRepeats, DiagnosisGroupCounts) {
    MapOptions o = options_for(kMap837I, kVersion5010);
    // Three groups of twelve diagnoses with a code and an indicator each give 3 x 12 x 2 = 72
    // lines.
    o.other_diagnosis = 3;
    std::vector<std::string> lines = body_lines(o);
    std::vector<std::string> dx = fields_named(lines, "OTHERDX");
    std::vector<std::string> poa = fields_named(lines, "OPOAIND");
    EXPECT_EQ(dx.size() + poa.size(), 72u);
    // Collects both kinds of line in the order of the map. Codes and indicators alternate within a
    // group, and a whole group is finished before the next one starts, so the last line is
    // indicator 12 of group 3.
    std::vector<std::string> group;
    for (const std::string& l : lines)
        if (l.rfind("FIELD=OTHERDX", 0) == 0 || l.rfind("FIELD=OPOAIND", 0) == 0)
            group.push_back(l);
    EXPECT_EQ(group.front(), "FIELD=OTHERDX01_1,7,HI,ABF:BF,2,1,2,SUBID,1");
    // With several groups the indicator is padded as well, OPOAIND01_1, while a single group
    // writes OPOAIND1. The group number follows the underscore and is repeated as the ninth
    // component.
    EXPECT_EQ(group[1], "FIELD=OPOAIND01_1,1,HI,ABF:BF,2,1,9,SUBID,1");
    EXPECT_EQ(group.back(), "FIELD=OPOAIND12_3,1,HI,ABF:BF,2,12,9,SUBID,3");
    // A single group has no suffix. As soon as there are more, all of them are numbered, the first
    // included, and the plain name is gone.
    EXPECT_FALSE(has_line(lines, "FIELD=OTHERDX01,7,HI,ABF:BF,2,1,2,SUBID"));

    o.other_diagnosis = 2;
    EXPECT_TRUE(has_line(body_lines(o), "FIELD=OTHERDX03_2,7,HI,ABF:BF,2,3,2,SUBID,2"));

    // Groups without occurrence numbers keep the suffix but not the occurrence.
    o.value_code = 2;
    o.visit_reason = 2;
    lines = body_lines(o);
    EXPECT_TRUE(has_line(lines, "FIELD=VALUEQTY10_2,12,HI,ABE,2,10,6,SUBID"));
    EXPECT_TRUE(has_line(lines, "FIELD=VISITREASONDX04_2,7,HI,APR,2,4,2,SUBID,2"));

    // Zero and negative counts both leave the block out. The three lines for the principal
    // procedure stay, as they are not part of any counted group.
    for (int count : {0, -3}) {
        o.other_diagnosis = count;
        o.treatment_code = count;
        lines = body_lines(o);
        EXPECT_TRUE(fields_named(lines, "OTHERDX").empty());
        EXPECT_TRUE(fields_named(lines, "OPOAIND").empty());
        EXPECT_TRUE(fields_named(lines, "TREATMENTCODE").empty());
        EXPECT_EQ(fields_named(lines, "PRINCIPLEPROC").size(), 3u);
    }
}

TEST(MapRepeats, ServiceLineNumbering) {
    MapOptions o = options_for(kMap837I, kVersion5010);
    o.service_lines = 12;
    std::vector<std::string> rev = fields_named(body_lines(o), "IREVCODE");
    ASSERT_EQ(rev.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "FIELD=IREVCODE%02d,10,SV2,,,1,,SUBID,,,%d", n, n);
        EXPECT_EQ(rev[static_cast<std::size_t>(n - 1)], expected);
    }
    o.service_lines = 100;
    EXPECT_TRUE(has_line(body_lines(o), "FIELD=IREVCODE100,10,SV2,,,1,,SUBID,,,100"));
    // Without service lines the other fields must still load. A service_line_n of 0 marks a field
    // that belongs to no service line, so a single numbered field would fail the check.
    for (int count : {0, -1}) {
        o.service_lines = count;
        Map map = parse_map(build_map_body(o));
        for (const MapField& f : map.fields) EXPECT_EQ(f.service_line_n, 0) << f.name;
    }
    // The claim status request has no service lines at all.
    MapOptions status = options_for(kMap276, kVersion5010);
    // The count is set high to show that it has no effect on this transaction.
    status.service_lines = 25;
    Map map = parse_map(build_map_body(status));
    for (const MapField& f : map.fields) EXPECT_EQ(f.service_line_n, 0) << f.name;
}

TEST(MapOptionsEffect, IncludeAnswers) {
    MapOptions o = options_for(kMap837I, kVersion5010);
    // Turning off the billing provider map keeps the identifier, the name and the tax identifier.
    // With it on, the block has eight lines, as counted above.
    o.billing_provider_batch = false;
    std::vector<std::string> billing = fields_named(body_lines(o), "BILLINGPROVIDER");
    EXPECT_EQ(billing, (std::vector<std::string>{
                           "FIELD=BILLINGPROVIDERID,16,NM1,85,2,9,,,,2",
                           "FIELD=BILLINGPROVIDERNAME,32,NM1,85,2,3,,,,2",
                           "FIELD=BILLINGPROVIDERTAXID,16,REF,EI,2,2,,BILLINGPROVIDERID,,2"}));
    o.billing_provider = false;
    o.subscriber = false;
    o.patient = false;
    o.coverage = false;
    // All four answers are now off. The names below are prefixes, so PRIMARY covers the whole loop
    // of the first payer and one name stands for many lines.
    std::vector<std::string> lines = body_lines(o);
    for (const char* gone : {"BILLINGPROVIDER", "SUBLNAME", "PAYERID", "PATID", "PRIMARY",
                             "SECONDARYCOV", "TERTIARYPAYERZIP"})
        EXPECT_TRUE(fields_named(lines, gone).empty()) << gone;
    // The subscriber identifier has to survive the No, because claim and service line fields name
    // SUBID as their condition and would otherwise point at a missing field.
    EXPECT_TRUE(has_line(lines, "FIELD=SUBID,16,NM1,IL,2,9,,,,7"));
    EXPECT_EQ(fields_named(lines, "PAYTOPROVIDER").size(), 7u);

    // The service provider answer changes the remittance map only.
    MapOptions claim = options_for(kMap837P, kVersion5010);
    std::string with = build_map_body(claim);
    // The two texts are compared as a whole, so the answer may not change even a single character
    // of a claim map.
    claim.service_provider = false;
    EXPECT_EQ(build_map_body(claim), with);
    MapOptions remit = options_for(kMap835, kVersion5010);
    remit.service_provider = false;
    EXPECT_TRUE(fields_named(body_lines(remit), "SPROV").empty());
    // In the remittance map SUBID does disappear with the subscriber. That is possible because its
    // claim fields are conditioned on CLAIMID, not on SUBID.
    remit.subscriber = false;
    remit.patient = false;
    lines = body_lines(remit);
    EXPECT_TRUE(fields_named(lines, "SUBID").empty());
    EXPECT_TRUE(fields_named(lines, "PATORDER").empty());
}

TEST(MapOptionsEffect, EligibilityIncludeTextAndMessages) {
    MapOptions o = options_for(kMap271, kVersion5010);
    o.service_lines = 2;
    o.message_count = 3;
    // Each ampersand is replaced with the number of the service line, in the name as well as in
    // the last component. With two service lines the text therefore appears twice, as EXTRA1 with
    // 1 and as EXTRA2 with 2.
    o.include_text = "FIELD=EXTRA&,10,REF,ZZ,2,2,,SUBID,,,&";
    std::vector<std::string> lines = body_lines(o);
    EXPECT_EQ(fields_named(lines, "EXTRA"),
              (std::vector<std::string>{"FIELD=EXTRA1,10,REF,ZZ,2,2,,SUBID,,,1",
                                        "FIELD=EXTRA2,10,REF,ZZ,2,2,,SUBID,,,2"}));
    // The include text follows the last field of its line.
    int extra = line_index(lines, "FIELD=EXTRA1,10,REF,ZZ,2,2,,SUBID,,,1");
    EXPECT_EQ(lines[extra - 1].rfind("FIELD=PRIORINSCONTACTNUMBER1,", 0), 0u);
    EXPECT_EQ(lines.back(), "FIELD=EXTRA2,10,REF,ZZ,2,2,,SUBID,,,2");
    EXPECT_EQ(fields_named(lines, "MESSAGE").size(), 3u);
    EXPECT_TRUE(has_line(lines, "FIELD=MESSAGE3,80,MSG,,,1,,SUBID,3"));
    // This map has no file fields, which is why the include text of the last service line is also
    // the last line of the map.
    EXPECT_TRUE(fields_named(lines, "SOURCEFILE").empty());

    // Without include text the map ends with the last service line field.
    o.include_text.clear();
    lines = body_lines(o);
    EXPECT_EQ(lines.back().rfind("FIELD=PRIORINSCONTACTNUMBER2,", 0), 0u);
    // Include text is for the eligibility response only.
    MapOptions claim = options_for(kMap837P, kVersion5010);
    std::string plain = build_map_body(claim);
    claim.include_text = "FIELD=EXTRA&,10";
    EXPECT_EQ(build_map_body(claim), plain);
}

TEST(MapSections, OutMappingAndScreenLines) {
    struct Case {
        int transaction;
        std::vector<std::string> lines;
    };
    // These are samples of the out-mapping, so other lines may stand between them and their order
    // is not checked. In the rows for level 3 the names have no number, $IREVCODE where the field
    // lines have IREVCODE01, so one template serves all service lines.
    const Case cases[] = {
        {kMap837I,
         {"SEGMENT=1,BHT,0019,$TRANSACTIONSETCODE,$TRANSACTIONID,$TRANSACTIONDATE,"
          "$TRANSACTIONTIME,$TRANSACTIONTYPE",
          "SEGMENT=1,PER:$SUBMITTERCONTACTNUMBER,IC,$SUBMITTERCONTACT,$SUBMITTERCONTACTQUAL,"
          "$SUBMITTERCONTACTNUMBER",
          "SEGMENT=2,HL,&HL,&HLP,20,&HLC",
          "SEGMENT=2,REF:$BILLINGPROVIDERTAXID,EI,$BILLINGPROVIDERTAXID",
          "SEGMENT=2,HL,&HL,&HLP,22,&HLC", "SEGMENT=2,HL,&HL,&HLP,23,&HLC",
          "SEGMENT=2,PAT:$PATLNAME,$PATREL",
          // The subscriber's SBR with the plan of its own payer order; the
          // other orders' loops after the claim.
          "SEGMENT=2,SBR:$SUBORDER=P,$SUBORDER,$SUBREL,$PRIMARYGRPPOLNUM,$PRIMARYGRPNAME,"
          "$PRIMARYINSTYPE,,,,$PRIMARYCFI",
          "SEGMENT=2,SBR:$SUBORDER<>P;S;T,$SUBORDER,$SUBREL",
          "SEGMENT=2,SBR:$SECONDARYCOV:$SUBORDER<>S,$SECONDARYCOV,$SECONDARYSUBREL,"
          "$SECONDARYGRPPOLNUM,$SECONDARYGRPNAME,$SECONDARYINSTYPE,,,,$SECONDARYCFI",
          "SEGMENT=2,OI:$SECONDARYCOV:$SUBORDER<>S,,,$BENEFITINDICATOR,,,$RELEASEOFINFORMATION",
          "SEGMENT=2,NM1:$TERTIARYCOV:$SUBORDER<>T,PR,2,$TERTIARYPAYERNAME,,,,,PI,$TERTIARYPAYERID",
          "SEGMENT=2,PRV:$ATTENDINGTAXONOMY,AT,PXC,$ATTENDINGTAXONOMY",
          "SEGMENT=2,CLM,$CLAIMID,$CLAIMAMT,,,%$FACILITYCODEVALUE;$FACILITYCODEQUALIFIER;"
          "$FREQUENCYTYPECODE,,$PROVACCEPTASSIGNMENTCODE,$BENEFITINDICATOR,$RELEASEOFINFORMATION",
          "SEGMENT=2,REF:$PRIORAUTH,G1,$PRIORAUTH", "SEGMENT=2,AMT:$DRGAMT,ZZ,$DRGAMT",
          "SEGMENT=3,LX,&LX",
          "SEGMENT=3,SV2,$IREVCODE,%$IPROCQUAL;$IPROC;$IMODA;$IMODB;$IMODC;$IMODD,$IAMT,$IUNITS,"
          "$IQTY,$IRATE,$IAMTNCC",
          "SEGMENT=3,DTP:$IDOS,472,D8,$IDOS"}},
        {kMap837P,
         {"SEGMENT=1,NM1,40,2,$RECEIVERNAME,,,,,46,$RECEIVERID", "SEGMENT=3,LX,&LX",
          "SEGMENT=3,SV1,%HC;$PROC;$MODA;$MODB;$MODC;$MODD,$AMT,$UNITS,$QTY,$FACILITYCODE,,"
          "%$DCPA;$DCPB;$DCPC;$DCPD",
          "SEGMENT=3,DTP:$DOS,472,D8,$DOS"}},
        {kMap837D,
         {"SEGMENT=1,NM1,40,2,$RECEIVERNAME,,,,,46,$RECEIVERID", "SEGMENT=3,LX,&LX",
          "SEGMENT=3,SV3,%AD;$DPROC;$DMODA;$DMODB;$DMODC;$DMODD,$DAMT,,,,$DUNITS",
          "SEGMENT=2,SBR:$SUBORDER=S,$SUBORDER,$SUBREL,$SECONDARYGRPPOLNUM,$SECONDARYGRPNAME,"
          "$SECONDARYINSTYPE,,,,$SECONDARYCFI",
          "SEGMENT=2,SBR:$TERTIARYCOV:$SUBORDER<>T,$TERTIARYCOV,$TERTIARYSUBREL,"
          "$TERTIARYGRPPOLNUM,$TERTIARYGRPNAME,$TERTIARYINSTYPE,,,,$TERTIARYCFI",
          "SEGMENT=3,DTP:$DDOS,472,D8,$DDOS"}},
        {kMap835,
         {"SEGMENT=1,REF:$RECEIVERID,EV,$RECEIVERID", "SEGMENT=1,LX,1",
          "SEGMENT=3,DTM:$DATEOFSERVICE,472,$DATEOFSERVICE",
          "SEGMENT=3,CAS:$PROCADJCODE1PR,PR,$PROCADJCODE1PR,$PROCADJAMT1PR,$PROCADJQTY1PR,"
          "$PROCADJCODE2PR,$PROCADJAMT2PR,$PROCADJQTY2PR,$PROCADJCODE3PR,$PROCADJAMT3PR,"
          "$PROCADJQTY3PR,$PROCADJCODE4PR,$PROCADJAMT4PR,$PROCADJQTY4PR,$PROCADJCODE5PR,"
          "$PROCADJAMT5PR,$PROCADJQTY5PR,$PROCADJCODE6PR,$PROCADJAMT6PR,$PROCADJQTY6PR"}},
        {kMap834,
         {"************************************* X12 Out Mapping",
          "SEGMENT=1,REF:$MASTERPOLICYNUMBER,38,$MASTERPOLICYNUMBER",
          "SEGMENT=3,NM1:$PCPLNAME,P3,1,$PCPLNAME,$PCPFNAME,$PCPMI,,,XX,$PCPID"}},
        {kMap820,
         {"SEGMENT=1,N1,PR,$PAYERNAME", "SCREEN=0,BUTTON1,View Claims,1",
          "SCREEN=1,TITLE,Claim Selection Screen,1", "SCREEN=1,BUTTON1,Select Claim,2",
          "SCREEN=2,TITLE,Claim Detail Screen,2", "SCREEN=3,TITLE,Revenue Codes,3,IREVCODE",
          "SCREEN=4,TITLE,Revenue Code Detail,4"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = body_lines(options_for(c.transaction, kVersion5010));
        for (const std::string& l : c.lines) EXPECT_TRUE(has_line(lines, l)) << c.transaction << l;
    }
    // REF 87 names the guide of a version 4010 claim only.
    for (auto [t, guide] : {std::pair{kMap837I, "004010X096A1"},
                            {kMap837P, "004010X098A1"},
                            {kMap837D, "004010X097A1"}}) {
        EXPECT_TRUE(has_line(body_lines(options_for(t, kVersion4010)),
                             std::string("SEGMENT=1,REF,87,") + guide))
            << t;
        // Looks for REF,87 with any guide, so a 5010 map fails even if it were to carry a
        // different identifier.
        for (const std::string& l : body_lines(options_for(t, kVersion5010)))
            EXPECT_NE(l.rfind("SEGMENT=1,REF,87", 0), 0u) << t;
    }
    // Inquiries, their responses and the 278 maps end with their fields: no line for writing a
    // segment and none for a screen may appear.
    for (int t : {kMap276, kMap277, kMap270, kMap271, kMap278Request, kMap278Response}) {
        for (const std::string& l : body_lines(options_for(t, kVersion5010))) {
            EXPECT_NE(l.rfind("SEGMENT=", 0), 0u) << t;
            EXPECT_NE(l.rfind("SCREEN=", 0), 0u) << t;
        }
    }
    // Every SEGMENT line stays within the 30 columns of a template.
    for (int t : {kMap837I, kMap835, kMap834, kMap837P, kMap837D, kMap820}) {
        Map map = parse_map(build_map_body(options_for(t, kVersion5010)));
        // Shows that the parser has accepted templates from this map. Without it, a map with no
        // SEGMENT= lines at all would pass the column check that follows.
        EXPECT_FALSE(map.segment_templates.empty()) << t;
        for (const std::string& l : body_lines(options_for(t, kVersion5010))) {
            if (l.rfind("SEGMENT=", 0) == 0) {
                // Thirty columns are separated by 29 commas, and the part with SEGMENT= counts as
                // the first column. Semicolons inside an element do not count, so the long
                // diagnosis segment stays within the limit.
                EXPECT_LE(std::count(l.begin(), l.end(), ','), 29) << l;
            }
        }
    }
    // Among the maps listed above, the 820 row is the one with SCREEN= lines. The lower bound
    // proves that they are loaded without fixing their number.
    Map screen = parse_map(build_map_body(options_for(kMap820, kVersion4010)));
    EXPECT_GE(screen.screen.size(), 20u);
}

TEST(MapSections, PaymentOrderRepeatsUnconditionalInstitutionalBlocks) {
    MapOptions o = options_for(kMap820, kVersion5010);  // include answers are ignored
    // A count of 4 would number the diagnosis groups in an institutional claim. Here it must have
    // no effect: names starting with OTHERDX01_ are absent and the plain OTHERDX12 is still
    // written.
    o.other_diagnosis = 4;
    std::vector<std::string> lines = body_lines(o);
    for (const char* gone : {"BILLINGPROVIDER", "SUBLNAME", "PRIMARYCOV", "PATID", "OTHERDX01_"})
        EXPECT_TRUE(fields_named(lines, gone).empty()) << gone;
    // What remains are the blocks that do not hang on an include answer. SUBID ends after its
    // element here and has no level, unlike in the 837I, where level 7 follows, so the two lines
    // can't be exchanged.
    for (const char* kept :
         {"FIELD=SUBID,16,NM1,IL,2,9", "FIELD=CLAIMID,20,CLM,,,1,,SUBID",
          "FIELD=OTHERDX12,7,HI,ABF:BF,2,12,2,SUBID", "FIELD=IADJQTY10,10,CAS,,,4,,SUBID,,,10",
          "FIELD=PAYTOPROVIDERID,16,NM1,87,2,9,,,,2"})
        EXPECT_TRUE(has_line(lines, kept)) << kept;
}

}  // namespace
}  // namespace zk
