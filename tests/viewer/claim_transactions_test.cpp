// "Create 837" and "Create 276": the texts are read back through the
// viewer's own loader and claim field catalogue.
#include "viewer/claim_transactions.h"

#include <tuple>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

// Keeps only the table from the load result, so the tests judge a written text by the rows it
// yields.
SegmentTable loaded(const std::string& text) {
    return load_segments(text).table;
}

// Element e of every row with identifier `id`, in order.
std::vector<std::string> elements_of(const SegmentTable& table, std::string_view id, int e) {
    std::vector<std::string> values;
    for (std::size_t r = 0; r < table.size(); ++r)
        if (table.id(r) == id) values.push_back(table.element(r, e));
    return values;
}

using Hl = std::tuple<std::string, std::string, std::string, std::string>;
// One tuple per HL row: number, parent number, level code and child flag. A top level has an empty
// parent, and a flag that isn't there reads as empty text, as for the dependent in the 276 test.
std::vector<Hl> hl_rows(const SegmentTable& table) {
    std::vector<Hl> rows;
    for (std::size_t r = 0; r < table.size(); ++r)
        if (table.id(r) == "HL")
            rows.emplace_back(table.element(r, 1), table.element(r, 2), table.element(r, 3),
                              table.element(r, 4));
    return rows;
}

// The trailers agree with what they close: SE01 counts the set from ST to
// SE, SE02 is ST02, GE02 GS06, IEA02 ISA13.
void expect_closed(const SegmentTable& table) {
    // Both start one past the last row, so a table without an ST fails the assertion below. Later
    // matches overwrite earlier ones, which makes the last ST and the last SE the pair compared.
    std::size_t st = table.size(), se = table.size();
    for (std::size_t r = 0; r < table.size(); ++r) {
        if (table.id(r) == "ST") st = r;
        if (table.id(r) == "SE") se = r;
    }
    // ASSERT leaves only this helper, not the calling test, and it needs a function that returns
    // void.
    ASSERT_LT(st, se);
    // Both ends count: an ST in row 2 and an SE in row 9 make a set of 8 segments.
    EXPECT_EQ(table.element(se, 1), std::to_string(se - st + 1));
    EXPECT_EQ(table.element(se, 2), table.element(st, 2));
    EXPECT_EQ(elements_of(table, "GE", 2), elements_of(table, "GS", 6));
    EXPECT_EQ(elements_of(table, "IEA", 2), elements_of(table, "ISA", 13));
    EXPECT_EQ(table.id(table.size() - 1), "IEA");
}

// Every HL numbered from 1 in order, each parent an HL before it.
void expect_numbered(const SegmentTable& table) {
    std::vector<Hl> hls = hl_rows(table);
    for (std::size_t i = 0; i < hls.size(); ++i) {
        EXPECT_EQ(std::get<0>(hls[i]), std::to_string(i + 1));
        const std::string& parent = std::get<1>(hls[i]);
        // A top level has no parent, and stoul would throw on its empty text. For the others the
        // parent must be a smaller number: the third HL may name 1 or 2, but not itself.
        if (!parent.empty()) {
            EXPECT_LT(std::stoul(parent), i + 1);
        }
    }
}

// Field names read from both the source and its copy. Only equality is asked, so one list serves
// professional, institutional and dental claims alike, even where a name fits just one of them.
constexpr std::string_view kNames[] = {
    "SUBMITTERNAME", "RECEIVERNAME", "BILLINGPROVIDERNAME", "BILLINGPROVIDERID",
    "PAYTOPROVIDERNAME", "SUBLNAME", "SUBFNAME", "SUBID", "SUBDOB", "PATLNAME", "PATREL",
    "PAYERNAME", "CLAIMID", "CLAIMAMT", "CLAIMTYPE", "MULTICLAIMTOTAL", "DX1", "PRINCIPALDX",
    "RENLNAME", "TYPEOFBILL", "STATEMENTDATE", "PROC1", "PROC2", "PROC4", "AMT1", "DOS1",
    "IREVCODE1", "IAMT2", "DPROC1", "TOOTH1", "SECONDARYSUBFNAME"};

// Two billing providers; the second has two subscribers, so every
// subscriber starts a claim unit and the first unit runs into the second
// billing provider's rows.
constexpr std::string_view kTwoProviders =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *230101*1200*^*00501*"
    "000000042*0*P*:~GS*HC*SENDER*RECEIVER*20230101*1200*42*X*005010X222A1~"
    "ST*837*0042*005010X222A1~BHT*0019*00*B42*20230101*1200*CH~NM1*41*2*SUBMITTER*****46*S1~"
    "NM1*40*2*PLAN*****46*P1~"
    "HL*1**20*1~NM1*85*2*FIRST PRACTICE*****XX*1111111111~"
    "HL*2*1*22*0~SBR*P*18*******CI~NM1*IL*1*ONE*ANN****MI*M1~NM1*PR*2*PLAN*****PI*P1~"
    "CLM*C1*10***11:B:1*Y*A*Y*Y~LX*1~SV1*HC:99211*10*UN*1***1~DTP*472*D8*20230102~"
    "HL*3**20*1~NM1*85*2*SECOND PRACTICE*****XX*2222222222~"
    "HL*4*3*22*0~SBR*P*18*******CI~NM1*IL*1*TWO*BEN****MI*M2~NM1*PR*2*PLAN*****PI*P1~"
    "CLM*C2*20***11:B:1*Y*A*Y*Y~LX*1~SV1*HC:99212*20*UN*1***1~DTP*472*D8*20230103~"
    "HL*5*3*22*0~SBR*P*18*******CI~NM1*IL*1*THREE*CAL****MI*M3~NM1*PR*2*PLAN*****PI*P1~"
    "CLM*C3*30***11:B:1*Y*A*Y*Y~LX*1~SV1*HC:99213*30*UN*1***1~DTP*472*D8*20230104~"
    "SE*32*0042~GE*1*42~IEA*1*000000042~";

// Round trip: each unit is written as an 837 of its own, loaded again and catalogued again, and
// its claims must then give the same field values as in the source. The envelope and level numbers
// are checked separately, since they have to be made afresh when a unit is taken out of its file.
TEST(Create837, EachUnitStandsAloneWithTheSameClaimValues) {
    struct Source {
        std::string name;
        SegmentTable table;
    };
    std::vector<Source> sources;
    // The professional file has to stay first, because the level check at the end of the test
    // takes sources[0].
    for (const char* file : {"claim837p.x12", "claim837i.x12", "claim837d.x12"})
        sources.push_back({file, test::fixture_table(file)});
    sources.push_back({"two providers", loaded(std::string(kTwoProviders))});
    for (const Source& source : sources) {
        ClaimCatalogue catalogue(source.table);
        ASSERT_FALSE(catalogue.units().empty()) << source.name;
        for (std::size_t u = 0; u < catalogue.units().size(); ++u) {
            // Adds the source and the unit, counted from 0, to every failure message in this pass,
            // including those raised inside the helpers.
            SCOPED_TRACE(source.name + " unit " + std::to_string(u));
            SegmentTable own = loaded(unit_as_837(catalogue, u));
            expect_closed(own);
            expect_numbered(own);
            // The submitter must be the first name in the set.
            EXPECT_EQ(elements_of(own, "NM1", 1).front(), "41");
            // One billing provider, then the unit's subscriber (and patient).
            EXPECT_EQ(elements_of(own, "HL", 3).front(), "20");
            ClaimCatalogue copy(own);
            ASSERT_EQ(copy.units().size(), 1u);
            // Units count from 0 and claims from 1. The copy holds a single unit, so its claims
            // are read from unit 0 whatever u was, and the equal counts let the same k serve both
            // sides.
            ASSERT_EQ(copy.claim_count(0), catalogue.claim_count(u));
            for (std::size_t k = 1; k <= catalogue.claim_count(u); ++k) {
                FieldValue original = catalogue.fields(u, k), written = copy.fields(0, k);
                for (std::string_view name : kNames)
                    EXPECT_EQ(written(name), original(name)) << name << " of claim " << k;
            }
        }
    }
    // The patient level keeps its subscriber as parent.
    ClaimCatalogue claims(sources[0].table);
    // Unit 1 has a dependent, which gives three levels: provider, subscriber under 1 and patient
    // under 2. The patient's child flag is 0 because nothing stands below it.
    EXPECT_EQ(hl_rows(loaded(unit_as_837(claims, 1))),
              (std::vector<Hl>{
                  {"1", "", "20", "1"}, {"2", "1", "22", "1"}, {"3", "2", "23", "0"}}));
    // Index 3 is past the last unit and gives empty text.
    EXPECT_EQ(unit_as_837(claims, 3), "");
}

// Checks the status inquiry built from a claim file. With std::nullopt as the unit all claims are
// asked for; with a number only that unit's claims are. The date and time are arguments, so the
// same call gives the same text each time.
TEST(Create276, InquiriesShareTheirLevelsAndAskForEachClaim) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    SegmentTable inquiry = loaded(*claims_as_276(catalogue, std::nullopt, "20261214", "1015"));
    expect_closed(inquiry);
    EXPECT_EQ(elements_of(inquiry, "GS", 1), std::vector<std::string>{"HR"});
    EXPECT_EQ(elements_of(inquiry, "GS", 8), std::vector<std::string>{"005010X212"});
    EXPECT_EQ(elements_of(inquiry, "ISA", 12), std::vector<std::string>{"00501"});
    // The sender is carried over from the claim file's own envelope.
    EXPECT_EQ(elements_of(inquiry, "ISA", 6), elements_of(table, "ISA", 6));
    EXPECT_EQ(elements_of(inquiry, "ST", 1), std::vector<std::string>{"276"});
    EXPECT_EQ(elements_of(inquiry, "BHT", 2), std::vector<std::string>{"13"});
    // Payer, submitter and provider once; WASHINGTONIAN, OKAFOR with his
    // dependent, BROWN with both of her claims.
    EXPECT_EQ(hl_rows(inquiry), (std::vector<Hl>{{"1", "", "20", "1"},
                                                 {"2", "1", "21", "1"},
                                                 {"3", "2", "19", "1"},
                                                 {"4", "3", "22", "0"},
                                                 {"5", "3", "22", "1"},
                                                 {"6", "5", "23", ""},
                                                 {"7", "3", "22", "0"}}));
    // There is one NM1 per level, so the entries line up with the seven HL rows above: the sixth
    // is the dependent QC, whose identifier in the next list is empty.
    EXPECT_EQ(elements_of(inquiry, "NM1", 1),
              (std::vector<std::string>{"PR", "41", "1P", "IL", "IL", "QC", "IL"}));
    EXPECT_EQ(elements_of(inquiry, "NM1", 9),
              (std::vector<std::string>{"HHP01", "CH0001", "1234567893", "HHP100234", "HHP100871",
                                        "", "HHP100999"}));
    // Four claims come from three subscribers, as the last two traces stand under the same level.
    // The TRN, AMT and DTP lists run in the same claim order, so the second entry of each asks for
    // RFP-23-0002, with 250.5 on 20230302.
    EXPECT_EQ(elements_of(inquiry, "TRN", 2),
              (std::vector<std::string>{"RFP-23-0001", "RFP-23-0002", "RFP-23-0003",
                                        "RFP-23-0004"}));
    EXPECT_EQ(elements_of(inquiry, "AMT", 2),
              (std::vector<std::string>{"125", "250.5", "40", "60.25"}));
    // Service dates that span several days are sent as a range, a single day as one date.
    EXPECT_EQ(elements_of(inquiry, "DTP", 3),
              (std::vector<std::string>{"20230301-20230303", "20230302", "20230305", "20230306"}));
    // The professional claims send no REF; the institutional one further down does.
    EXPECT_EQ(elements_of(inquiry, "REF", 1), std::vector<std::string>{});
    // Birth dates only where the subscriber is the patient, and the dependent's own.
    EXPECT_EQ(elements_of(inquiry, "DMG", 2), (std::vector<std::string>{"19840412", "20150101"}));

    // The screen's unit alone.
    SegmentTable one = loaded(*claims_as_276(catalogue, 2, "20261214", "1015"));
    EXPECT_EQ(elements_of(one, "TRN", 2), (std::vector<std::string>{"RFP-23-0003", "RFP-23-0004"}));
    // Payer, submitter, provider and one subscriber make four levels, and both claims hang on that
    // subscriber.
    EXPECT_EQ(hl_rows(one).size(), 4u);

    // Institutional: the type of bill and the statement period.
    SegmentTable institutional = test::fixture_table("claim837i.x12");
    SegmentTable asked =
        loaded(*claims_as_276(ClaimCatalogue(institutional), 0, "20261214", "1015"));
    EXPECT_EQ(elements_of(asked, "REF", 1), std::vector<std::string>{"BLT"});
    EXPECT_EQ(elements_of(asked, "REF", 2), std::vector<std::string>{"131"});
    // RD8 marks a date range, so DTP03 carries the first and last day joined by a hyphen.
    EXPECT_EQ(elements_of(asked, "DTP", 2), std::vector<std::string>{"RD8"});
    EXPECT_EQ(elements_of(asked, "DTP", 3), std::vector<std::string>{"20230101-20230105"});

    // A unit that doesn't exist gives a result holding empty text, unlike the std::nullopt of a
    // cancelled run.
    EXPECT_EQ(claims_as_276(catalogue, 7, "20261214", "1015"), "");

    // Under the progress window, which can stop it.
    platform::ScriptedUi ui;
    // Declared after ui, so the scope ends before the object it refers to is destroyed.
    platform::ScopedUi scope(ui);
    // The last argument turns the progress window on; the text must come out the same with or
    // without it, and the window must be closed afterwards.
    EXPECT_EQ(claims_as_276(catalogue, std::nullopt, "20261214", "1015", true),
              claims_as_276(catalogue, std::nullopt, "20261214", "1015"));
    EXPECT_FALSE(ui.progress_open_now);
    // Cancelling at 30 percent must yield no text at all, not the part written so far, and must
    // close the window as well.
    ui.cancel_at_percent = 30;
    EXPECT_EQ(claims_as_276(catalogue, std::nullopt, "20261214", "1015", true), std::nullopt);
    EXPECT_FALSE(ui.progress_open_now);
}

}  // namespace
}  // namespace zk::viewer
