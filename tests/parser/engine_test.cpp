/*
 * Runs the parse entry point CTL48400A on real files and compares the output, the log text and the
 * outcome's flags with exact expectations. Most tests write a map and an interchange into a
 * temporary directory, parse them there and read the result back, with parse_text and
 * parse_fixture doing this for the table-driven cases. The record tests pin down when a record
 * opens and closes, which segment fills a field and how long its value lasts. The others cover
 * source encodings, CSV and XML writing, failures, logs and the progress window. Those that need
 * unusual settings fill in EngineSettings themselves.
 */
#include "parser/engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::data_path;
using test::interchange;
using test::read_file;
using test::TempDir;
using test::write_file;

// Pairs what the engine reported with the text it wrote, because a case may need both: the number
// of records and the number of rows can differ.
struct ParseRun {
    ParseOutcome outcome;
    std::string output;
};

// Parses `x12` with the map text `map` into `type` ("CSV" or "XML") output.
ParseRun parse_text(const TempDir& dir, const std::string& map, const std::string& x12,
                    const std::string& options = "", const std::string& type = "CSV") {
    // The file names are fixed, so a second call in the same directory overwrites the map and the
    // source, and its output replaces the earlier out.txt because merge is not set.
    write_file(dir / "t.cfg", map);
    write_file(dir / "t.x12", x12);
    ParseRequest request{"X12," + type, dir / "t.x12", "", options, dir / "out.txt"};
    EngineSettings settings;
    settings.map_name = dir / "t.cfg";
    // Tests without a scripted UI use 1 here. Those that watch the progress window install a
    // ScriptedUi and use 0 or the default.
    settings.progress_mode = 1;
    ParseRun run;
    run.outcome = CTL48400A(request, settings);
    run.output = read_file(dir / "out.txt");
    return run;
}

// Map and source are read where they lie in the test data; only the output goes to the temporary
// directory.
ParseRun parse_fixture(const TempDir& dir, const std::string& options, const std::string& type) {
    ParseRequest request{"X12," + type, data_path("parser/claims837p.x12"), "", options,
                         dir / "out.txt"};
    EngineSettings settings;
    settings.map_name = data_path("parser/claims837p.cfg");
    settings.progress_mode = 1;
    ParseRun run;
    run.outcome = CTL48400A(request, settings);
    run.output = read_file(dir / "out.txt");
    return run;
}

// Golden outputs of the 837P fixture, one per option set and output type.
TEST(EngineGolden, FixtureGivesTheExpectedFiles) {
    struct Case {
        std::string options, type, golden;
    };
    // "HO" puts a row of field names first, and "ML" expands the service lines.
    const Case cases[] = {
        {"", "CSV", "parser/claims837p.csv"},
        {"HO,ML", "CSV", "parser/claims837p_ho_ml.csv"},
        {"", "XML", "parser/claims837p.xml"},
        {"ML", "XML", "parser/claims837p_ml.xml"},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        ParseRun run = parse_fixture(dir, c.options, c.type);
        EXPECT_TRUE(test::matches_golden(run.output, c.golden));
        // Records count claims and not rows, so the number stays 3 for the "ML" cases too.
        EXPECT_EQ(run.outcome.records, 3) << c.golden;
        EXPECT_EQ(run.outcome.highest_line_count, 3);
        EXPECT_TRUE(run.outcome.all_written());
    }
}

TEST(EngineGolden, ParseLogLinesOfAGivenMap) {
    TempDir dir(true);
    ParseRun run = parse_fixture(dir, "", "CSV");
    // The times differ from run to run, so they are masked as hh:mm:ss before the whole log is
    // compared.
    std::string log = test::mask_times(run.outcome.log.text());
    std::string map = data_path("parser/claims837p.cfg");
    std::string source = data_path("parser/claims837p.x12");
    // The complete log in its exact order, so a new, dropped or moved log line fails here.
    // Adjacent literals join by themselves; the plus signs are needed only around the paths known
    // at run time. Counts are right-aligned, so 4 and 11 end in the same column.
    std::string expected =
        "hh:mm:ss - Debug set to OFF\r\n"
        "hh:mm:ss - Map File Set A to " +
        map +
        "\r\n"
        "hh:mm:ss - X12 Version/Transaction NOT Detected  \r\n"
        "hh:mm:ss - Mapping Load Complete \r\n"
        "hh:mm:ss - Using Map File = " +
        map +
        "\r\n"
        "hh:mm:ss - Key Header Field Count =          4\r\n"
        "hh:mm:ss - Key Field Count =          4\r\n"
        "hh:mm:ss - Key Document Field Count =          0\r\n"
        "hh:mm:ss - Key Line Field Count =          1\r\n"
        "hh:mm:ss - Key Trailer Field Count =          0\r\n"
        "hh:mm:ss - Field Count =         11\r\n"
        "hh:mm:ss - Segment Count =          0\r\n"
        "hh:mm:ss - Source : " +
        source +
        "\r\n"
        "hh:mm:ss - Destination : " +
        (dir / "out.txt") +
        "\r\n"
        "hh:mm:ss - Maximum Service Line Count :          3\r\n";
    EXPECT_EQ(log, expected);
}

// The items of a key line stand for the segment's elements in order: "HL,,,20" wants 20 in the
// third element and leaves the first two open, so HL*1**20 matches. ID takes element 1 of CLM.
// PROV takes element 3 of an NM1 whose first element is 85, and its last item, 2, is the level
// that decides how long the value is kept.
const std::string kClaimMap =
    "KEYHEADERFIELD=HL,,,20\r\nKEYFIELD=CLM\r\nKEYLINEFIELD=SV2\r\n"
    "FIELD=ID,10,CLM,,,1\r\nFIELD=PROV,10,NM1,85,2,3,,,,2\r\n";

// The claim state machine and the matcher, each case a map, a body and the
// CSV it must give.
TEST(EngineRecords, StateMachineAndMatching) {
    struct Case {
        const char* what;
        // FIELD items go by position, so empty ones must keep their commas. Counting the name as
        // item 1, item 3 is the segment, 4 the qualifier, 6 the element, 7 the component, 8 a
        // field that must already hold a value, 9 the occurrence, 10 the level and 11 the service
        // line. Items 16 and 17 name the segment that must come before and its qualifier, and item
        // 19 a field that switches this one off once filled.
        std::string map;
        // Only the segments of interest; interchange() supplies the text around them. A field
        // keeps the first value that qualifies: with IL:QC, the QC name comes first and PAT stays
        // when SUB follows.
        std::string body;
        // Without options there is no header row and one row per record. The last two cases share
        // a map and a body: with no options claim A gives only its first line, "A,R1,5,1", while
        // "HO,ML" adds the header and the row "A,R2,6,1", repeating the claim's own values.
        std::string options;
        // A field that never qualified leaves an empty column. In the previous-segment case PER
        // 111 follows NM1*41 and is refused, PER 222 follows NM1*IC and fills PHONE, and FIRST
        // stays empty because SECOND already holds D when REF arrives.
        std::string csv;
    };
    // The first two cases show the life of a record. A CLM writes the claim before it and opens
    // the next, and SE writes the last one. P1 has level 2, so it outlives claims A, B and C. A
    // new HL 20 first writes the open claim A with P1 and then clears level 2, so that B gets P2.
    // In the condition case, X1 comes before CLM*A while ID is still empty and is refused; J06
    // comes after it and is taken.
    const Case cases[] = {
        {"three claims under one provider, last written at SE", kClaimMap,
         "HL*1**20~NM1*85*2*P1~CLM*A~CLM*B~CLM*C~", "", "A,P1\r\nB,P1\r\nC,P1\r\n"},
        {"new provider HL writes the open claim and clears level 2", kClaimMap,
         "HL*1**20~NM1*85*2*P1~CLM*A~HL*2**20~CLM*B~NM1*85*2*P2~", "", "A,P1\r\nB,P2\r\n"},
        {"occurrence 2 takes the second qualifying DTP, restarting per record",
         "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=D2,8,DTP,472,2,3,,,2\r\n",
         "CLM*A~DTP*472*D8*1~DTP*472*D8*2~DTP*472*D8*3~CLM*B~DTP*472*D8*4~DTP*472*D8*5~", "",
         "A,2\r\nB,5\r\n"},
        {"qualifier list takes whichever comes first",
         "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=N,9,NM1,IL:QC,2,3\r\n",
         "CLM*A~NM1*QC*1*PAT~NM1*IL*1*SUB~", "", "A,PAT\r\n"},
        {"a line-2 field is not filled from the first line",
         "KEYFIELD=CLM\r\nKEYLINEFIELD=SV2\r\nFIELD=ID,5,CLM,,,1\r\n"
         "FIELD=REV2,5,SV2,,,1,,,,0,2\r\n",
         "CLM*A~SV2*0100~CLM*B~SV2*0200~SV2*0300~", "", "A,\r\nB,0300\r\n"},
        {"CLM with two empty key items never opens a claim",
         "KEYFIELD=CLM,,\r\nFIELD=ID,5,CLM,,,1\r\n", "CLM*A~CLM*B~", "", "A\r\n"},
        {"an empty segment matches nothing", "KEYFIELD=CLM\r\nFIELD=ID,5,,,,1\r\n", "CLM*A~~CLM*B~",
         "", ""},
        {"condition field must hold a value; a missing one blocks unqualified fields",
         "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=DX,5,HI,,,1,2,ID\r\n"
         "FIELD=NO,5,HI,,,1,2,MISSING\r\nFIELD=Q,5,NM1,IL,2,3,,MISSING\r\n",
         "HI*ABK:X1~CLM*A~HI*ABK:J06~NM1*IL*1*SUB~", "", "A,J06,,SUB\r\n"},
        {"previous segment and toggle-off",
         "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n"
         "FIELD=PHONE,12,PER,,,4,,ID,,,,,,,,NM1,IC,2\r\n"
         "FIELD=FIRST,5,REF,,,2,,ID,,,,,,,,,,,SECOND\r\nFIELD=SECOND,5,DTP,,,3\r\n",
         "CLM*A~NM1*41*2*X~PER*IC*N*TE*111~NM1*IC*2*Y~PER*IC*N*TE*222~DTP*1*2*D~REF*1*R~", "",
         "A,222,,D\r\n"},
        {"fields of one segment told apart by their previous segment's qualifier",
         "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n"
         "FIELD=PAYADDR,9,N3,,,1,,ID,,,,,,,,NM1,PR,2\r\nFIELD=ANY,9,N3,,,1\r\n"
         "FIELD=SUBADDR,9,N3,,,1,,ID,,,,,,,,NM1,IL,2\r\n",
         "CLM*A~NM1*IL*1*S~N3*SUBST~NM1*PR*2*P~N3*PAYST~", "", "A,PAYST,SUBST,SUBST\r\n"},
        {"elements cut exactly whatever bytes stand beside the separators",
         "KEYFIELD=CLM\r\nFIELD=A,9,CLM,,,1\r\nFIELD=B,9,CLM,,,2\r\nFIELD=C,9,CLM,,,3\r\n"
         "FIELD=D,9,CLM,,,4\r\nFIELD=E,9,CLM,,,5\r\nFIELD=F,9,REF,,,2\r\n",
         "CLM*A1234567*+++++++*+*)+*-+~REF*A*B*C*D*E*F*G*H*I~", "",
         "A1234567,+++++++,+,)+,-+,B\r\n"},
        {"indented segments parse like flush ones", kClaimMap,
         "\r\n  HL*1**20~\r\n\tNM1*85*2*P1~\r\n    CLM*A~", "", "A,P1\r\n"},
        {"SL splits a claim into one row per service line",
         "KEYFIELD=CLM\r\nKEYLINEFIELD=LX\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=NAME,5,NM1,IL,2,3\r\n"
         "FIELD=LINEAMT1,5,SV1,,,2,,,,0,1\r\nFIELD=LINEAMT2,5,SV1,,,2,,,,0,2\r\n",
         "CLM*A~NM1*IL*1*SUB~LX*1~SV1*X*10~LX*2~SV1*Y*20~", "SL", "A,SUB,10\r\nA,SUB,20\r\n"},
        {"ML expands line-1 fields for the largest claim",
         "KEYFIELD=CLM\r\nKEYLINEFIELD=LX\r\nFIELD=ID,5,CLM,,,1\r\n"
         "FIELD=REV1,5,SV2,,,1,,,,0,1\r\nFIELD=AMT1,5,SV2,,,2,,REV1,,0,1\r\nFIELD=T,5,CLM,,,2\r\n",
         "CLM*A*1~LX*1~SV2*R1*5~LX*2~SV2*R2*6~CLM*B*2~LX*1~SV2*R3*7~", "",
         "A,R1,5,1\r\nB,R3,7,2\r\n"},
        {"ML with line fields renamed and in order",
         "KEYFIELD=CLM\r\nKEYLINEFIELD=LX\r\nFIELD=ID,5,CLM,,,1\r\n"
         "FIELD=REV1,5,SV2,,,1,,,,0,1\r\nFIELD=AMT1,5,SV2,,,2,,REV1,,0,1\r\nFIELD=T,5,CLM,,,2\r\n",
         "CLM*A*1~LX*1~SV2*R1*5~LX*2~SV2*R2*6~CLM*B*2~LX*1~SV2*R3*7~", "HO,ML",
         "ID,REV1,AMT1,T\r\nA,R1,5,1\r\nA,R2,6,1\r\nB,R3,7,2\r\n"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no output of an earlier case can be read by mistake.
        TempDir dir(true);
        ParseRun run = parse_text(dir, c.map, interchange(c.body), c.options);
        EXPECT_EQ(run.output, c.csv) << c.what;
    }
}

// Loop levels (KEYLEVELFIELD=): a subscriber loop (level 7) holding patient
// loops (level 8) and claims; and loops that are records of their own.
TEST(EngineRecords, LoopLevelsKeepTheirValuesForEveryRecordOfTheLoop) {
    // The list before the segment name says which levels that segment ends: HL 22 ends 7 and 8, HL
    // 23 only 8. The header HL 20 ends them all. SUB, OTHER and DOB live at level 7 and PAT at
    // level 8, and DOB also needs SUB to hold a value.
    const std::string loops =
        "KEYHEADERFIELD=HL,,,20\r\nKEYFIELD=CLM\r\n"
        "KEYLEVELFIELD=7:8,HL,,,22\r\nKEYLEVELFIELD=8,HL,,,23\r\n"
        "FIELD=ID,5,CLM,,,1\r\nFIELD=PROV,5,NM1,85,2,3,,,,2\r\nFIELD=SUB,5,NM1,IL,2,3,,,,7\r\n"
        "FIELD=OTHER,5,NM1,IL:OT,2,4,,,,7\r\nFIELD=PAT,5,NM1,QC,2,3,,,,8\r\n"
        "FIELD=DOB,8,DMG,,,2,,SUB,,7\r\n";
    struct Case {
        const char* what;
        std::string map;
        // In the first case claims C and D keep S1 because HL 23 clears level 8 only, so Q1 gives
        // way to Q2. HL*5*1*22 then clears both levels, and E has S2 and no patient.
        std::string body;
        // A value lasts no longer than the record or loop it was taken in, whatever its own level.
        // OTHER has level 7 but is taken inside claim A, so B lacks it; DOB is taken in a patient
        // loop and is gone at the next HL 23, while S1, taken before both, stays.
        std::string csv;
    };
    // A 0 in the level list makes the segment open a record of its own, which the map without a
    // KEYFIELD relies on: each HL 22 or 23 writes the open record and starts another, and EB
    // counts its lines. The last case has no level key, so S1 is never cleared and keeps S2 out of
    // claim B.
    const Case cases[] = {
        {"two claims of one subscriber, then two dependents with a claim each", loops,
         "HL*1**20~NM1*85*2*P1~HL*2*1*22~NM1*IL*1*S1~CLM*A~CLM*B~HL*3*2*23~NM1*QC*1*Q1~CLM*C~"
         "HL*4*2*23~NM1*QC*1*Q2~CLM*D~HL*5*1*22~NM1*IL*1*S2~CLM*E~",
         "A,P1,S1,,,\r\nB,P1,S1,,,\r\nC,P1,S1,,Q1,\r\nD,P1,S1,,Q2,\r\nE,P1,S2,,,\r\n"},
        {"a loop value taken inside a claim ends with the claim's record", loops,
         "HL*2**22~NM1*IL*1*S1~CLM*A~NM1*OT*1*X*OTHER~CLM*B~", "A,,S1,OTHER,,\r\nB,,S1,,,\r\n"},
        {"a subscriber value taken in a patient loop ends with that loop", loops,
         "HL*2**22~NM1*IL*1*S1~HL*3*2*23~NM1*QC*1*Q1~DMG*D8*19900101~CLM*A~HL*4*2*23~CLM*B~",
         "A,,S1,,Q1,19900101\r\nB,,S1,,,\r\n"},
        {"a new billing provider ends every loop", loops,
         "HL*1**20~NM1*85*2*P1~HL*2*1*22~NM1*IL*1*S1~CLM*A~HL*3**20~NM1*85*2*P2~CLM*B~",
         "A,P1,S1,,,\r\nB,P2,,,,\r\n"},
        {"loops that open records of their own, with their service lines",
         "KEYLEVELFIELD=0:7:8,HL,,,22\r\nKEYLEVELFIELD=0:8,HL,,,23\r\nKEYLINEFIELD=EB\r\n"
         "FIELD=SUB,5,NM1,IL,2,3,,,,7\r\nFIELD=DEP,5,NM1,03,2,3,,,,8\r\n"
         "FIELD=EB1,5,EB,,,1,,,,0,1\r\nFIELD=EB2,5,EB,,,1,,,,0,2\r\n",
         "HL*1**20~HL*2*1*22~NM1*IL*1*S1~EB*1~HL*3*2*23~NM1*03*1*D1~EB*A~EB*B~HL*4*2*23~"
         "NM1*03*1*D2~EB*C~",
         "S1,,1,\r\nS1,D1,A,B\r\nS1,D2,C,\r\n"},
        {"without a KEYLEVELFIELD line level 7 is never cleared",
         "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=SUB,5,NM1,IL,2,3,,,,7\r\n",
         "HL*2**22~NM1*IL*1*S1~CLM*A~HL*3**22~NM1*IL*1*S2~CLM*B~", "A,S1\r\nB,S1\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        ParseRun run = parse_text(dir, c.map, interchange(c.body));
        EXPECT_EQ(run.output, c.csv) << c.what;
    }
}

// A comma-delimited and a UTF-16 interchange give the records of their
// ordinary form, service-line expansion included.
TEST(EngineSources, CommaDelimitedAndUtf16SourcesGiveTheOrdinaryRecords) {
    const std::string map =
        "KEYFIELD=CLM\r\nKEYLINEFIELD=LX\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=NAME,9,NM1,IL,2,3\r\n"
        "FIELD=PROC1,5,SV1,,,1,2,,,0,1\r\n";
    // The name stands before its claim for A and after it for B. Both must land in the right
    // record, since SMITH precedes the first CLM and JONES follows the second.
    const std::string ordinary = interchange(
        "NM1*IL*1*SMITH~CLM*A*10~LX*1~SV1*HC:99213*10~LX*2~SV1*HC:87070*5~"
        "CLM*B*20~NM1*IL*1*JONES~LX*1~SV1*HC:11111*7~");
    // Swaps the character in the whole text, envelope included, so the header and the segments
    // agree on the new separator. The data itself holds no commas, which keeps the result
    // unambiguous.
    auto replaced = [](std::string text, char from, char to) {
        for (char& c : text)
            if (c == from) c = to;
        return text;
    };
    // "ML" expands the lines and writes one row per service line.
    const std::string expected =
        "ID,NAME,PROC1\r\nA,SMITH,99213\r\nA,SMITH,87070\r\nB,JONES,11111\r\n";
    const std::pair<const char*, std::string> sources[] = {
        {"ordinary", ordinary},
        {"comma elements", replaced(ordinary, '*', ',')},
        {"comma components", replaced(ordinary, ':', ',')},
        {"UTF-16 little-endian", test::utf16(ordinary, true)},
        {"UTF-16 big-endian", test::utf16(ordinary, false)},
        {"UTF-16 with comma elements", test::utf16(replaced(ordinary, '*', ','), true)},
    };
    for (const auto& [what, x12] : sources) {
        TempDir dir(true);
        ParseRun run = parse_text(dir, map, x12, "HO,ML");
        EXPECT_EQ(run.output, expected) << what;
        // Two claims, although "ML" writes three rows below the header.
        EXPECT_EQ(run.outcome.records, 2) << what;
    }
}

// Values refer to the source's segments where they can: a value taken long
// before (more than the reader's buffers hold) and values of segments whose
// commas had to be rewritten come out whole.
TEST(EngineSources, ValuesOutliveTheSegmentsTheyCameFrom) {
    // SUB has level 7 and the map has no level key, so the S1 taken from the very first segment
    // must still be whole in the last of the rows.
    const std::string map =
        "KEYFIELD=CLM\r\nFIELD=ID,6,CLM,,,1\r\nFIELD=SUB,5,NM1,IL,2,3,,,,7\r\n"
        "FIELD=NAME,9,NM1,QC,2,3\r\nFIELD=REF,9,REF,EA,2,2\r\n";
    std::string body = "NM1*IL*1*S1~";
    std::string csv;
    const int claims = 60000;  // some 1 MB: the reader's buffers are filled several times
    for (int k = 1; k <= claims; ++k) {
        // Adding 100000 gives each id the same length, C100001 up to C160000.
        const std::string id = "C" + std::to_string(100000 + k);
        body += "CLM*" + id + "~";
        // Every thousandth claim carries values with a comma, which the engine turns into a space:
        // for k = 1000 the source has "P,1000" and the row must read "C101000,S1,P 1000,R 1000".
        // The claims between them leave both columns empty, which shows that these values do not
        // leak into the next record.
        if (k % 1000 == 0) {
            body += "NM1*QC*1*P," + std::to_string(k) + "~REF*EA*R," + std::to_string(k) + "~";
            csv += id + ",S1,P " + std::to_string(k) + ",R " + std::to_string(k) + "\r\n";
        } else {
            csv += id + ",S1,,\r\n";
        }
    }
    TempDir dir(true);
    ParseRun run = parse_text(dir, map, interchange(body));
    EXPECT_EQ(run.outcome.records, claims);
    // Compares with == inside EXPECT_TRUE so that a failure prints the first 200 characters and
    // not two texts of 60000 rows.
    EXPECT_TRUE(run.output == csv) << run.output.substr(0, 200);
}

TEST(EngineRecords, ValuesAreClearedAtEverySetEnd) {
    TempDir dir(true);
    // SRC names no segment and comes out as the path of the source file. It has level 5, which a
    // new claim alone would not clear.
    std::string map = "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\nFIELD=SRC,99,,,,,,,,5\r\n";
    // Appends a second transaction set by hand. The SE of the first one clears SRC, and it is not
    // filled again, so B's column is empty.
    std::string x12 = interchange("CLM*A~") + "ST*837*2~CLM*B~SE*2*2~";
    ParseRun run = parse_text(dir, map, x12);
    EXPECT_EQ(run.output, "A," + (dir / "t.x12") + "\r\nB,\r\n");
}

TEST(EngineFunctions, FunctionFilesTranslateValues) {
    TempDir dir(true);
    // The code 11 is listed twice to show that the first row wins: "Office", not "Second".
    write_file(dir / "codes.csv", "11,Office\r\n22,Outpatient\r\n11,Second\r\n");
    write_file(dir / "table.fn", "CALLDLL=ignored\r\nCSVTABLE=" + (dir / "codes.csv") + "\r\n");
    // RETURNSEGMENT gives the whole segment in place of the chosen element.
    write_file(dir / "segment.fn", "RETURNSEGMENT\r\n");
    // Item 15 names the function file. ID names a DLL with an entry and NOFILE a file that does
    // not exist; both must leave the value as it was taken.
    std::string map =
        "KEYFIELD=CLM\r\n"
        "FIELD=POS,10,CLM,,,4,1,,,,,,,," +
        (dir / "table.fn") +
        "\r\n"
        "FIELD=ID,10,CLM,,,1,,,,,,,,,USERDEF.DLL,Entry\r\n"
        "FIELD=SEG,40,CLM,,,2,,,,,,,,," +
        (dir / "segment.fn") +
        "\r\n"
        "FIELD=NOFILE,10,CLM,,,3,,,,,,,,," +
        (dir / "absent.fn") + "\r\n";
    ParseRun run = parse_text(dir, map, interchange("CLM*A*1*x*11:B:1~CLM*B*2*y*99:B:1~"));
    // POS takes component 1 of 11:B:1 and looks up 11. The 99 of the second claim is not in the
    // table and gives an empty column, not the code itself.
    EXPECT_EQ(run.output, "Office,A,CLM*A*1*x*11:B:1,x\r\n,B,CLM*B*2*y*99:B:1,y\r\n");
}

TEST(EngineOutputs, XmlValuesAreEscapedAndEmptyRecordsAddNothing) {
    TempDir dir(true);
    std::string map = "KEYFIELD=CLM\r\nFIELD=NAME,20,CLM,,,1\r\n";
    // The second claim has no elements, so its only field stays empty and no CLAIM element is
    // written for it.
    ParseRun run = parse_text(dir, map, interchange("CLM*A&B<C>~CLM~"), "", "XML");
    EXPECT_EQ(run.output,
              "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"
              "<CLAIM>\r\n<NAME>A&amp;B&lt;C&gt;</NAME>\r\n</CLAIM>\r\n</EXPORTDATA>\r\n");
}

// Records that need quoting or escaping among plain ones, over more than one
// piece of output: every record comes out whole and in order.
TEST(EngineOutputs, QuotedAndEscapedRecordsAmongPlainOnes) {
    // No REF occurs in the body, so EMPTY is never filled: it must remain as an empty CSV column
    // and as an empty XML element.
    const std::string map =
        "KEYFIELD=CLM\r\nFIELD=ID,20,CLM,,,1\r\nFIELD=EMPTY,5,REF,,,2\r\n"
        "FIELD=NAME,20,NM1,,,3\r\n";
    std::string body, csv, xml;
    for (int i = 0; i < 5000; ++i) {
        const std::string id = "C" + std::to_string(i);
        const std::string name =
            i % 7 == 0 ? "A&B" : i % 5 == 0 ? "Q\"T" : "N" + std::to_string(i);
        body += "CLM*" + id + "~NM1*IL*1*" + name + "~";
        // CSV quotes only the value with a quotation mark and doubles the mark, so i = 5 gives
        // "Q""T"; the ampersand goes out unchanged. XML is the other way round: it escapes the
        // ampersand and leaves the quotation mark alone.
        csv += id + ",," + (i % 7 != 0 && i % 5 == 0 ? "\"Q\"\"T\"" : name) + "\r\n";
        xml += "<CLAIM>\r\n<ID>" + id + "</ID>\r\n<EMPTY></EMPTY>\r\n<NAME>" +
               (i % 7 == 0 ? "A&amp;B" : name) + "</NAME>\r\n</CLAIM>\r\n";
    }
    TempDir dir(true);
    EXPECT_EQ(parse_text(dir, map, interchange(body)).output, csv);
    const std::string prolog =
        "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n";
    // Same directory as the CSV run; out.txt is started afresh and holds nothing of it.
    EXPECT_EQ(parse_text(dir, map, interchange(body), "", "XML").output,
              prolog + xml + "</EXPORTDATA>\r\n");
}

TEST(EngineOutputs, MergeAppendsWithoutANewStart) {
    TempDir dir(true);
    std::string map = "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n";
    write_file(dir / "t.cfg", map);
    write_file(dir / "t.x12", interchange("CLM*A~"));
    for (const char* type : {"CSV", "XML"}) {
        // Both types share out.txt, so the CSV result must go before the XML round. In the first
        // round there is nothing to remove, and the return value is ignored.
        std::remove((dir / "out.txt").c_str());
        ParseRequest request{std::string("X12,") + type, dir / "t.x12", "", "HO", dir / "out.txt"};
        EngineSettings settings;
        settings.map_name = dir / "t.cfg";
        settings.progress_mode = 1;
        CTL48400A(request, settings);
        // The second run adds its rows to the end of the file without a header row or an XML
        // prolog. It still writes the closing tag, so the merged XML has two </EXPORTDATA> lines,
        // and readers of the file must expect that.
        settings.merge = true;
        CTL48400A(request, settings);
        std::string out = read_file(dir / "out.txt");
        if (std::string(type) == "CSV") {
            EXPECT_EQ(out, "ID\r\nA\r\nA\r\n");
        } else {
            EXPECT_EQ(out,
                      "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n"
                      "<CLAIM>\r\n<ID>A</ID>\r\n</CLAIM>\r\n</EXPORTDATA>\r\n"
                      "<CLAIM>\r\n<ID>A</ID>\r\n</CLAIM>\r\n</EXPORTDATA>\r\n");
        }
    }
}

TEST(EngineFailures, MissingMapSourceOrDestinationAreLogged) {
    TempDir dir(true);
    write_file(dir / "t.x12", interchange("CLM*A~"));
    write_file(dir / "t.cfg", "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n");
    EngineSettings settings;
    settings.progress_mode = 1;

    settings.map_name = dir / "absent.cfg";
    ParseOutcome missing_map =
        CTL48400A({"X12,CSV", dir / "t.x12", "", "", dir / "o.csv"}, settings);
    EXPECT_TRUE(missing_map.map_missing);
    EXPECT_NE(missing_map.log.text().find(" Mapping Error : .CFG Missing or Empty.\r\n"),
              std::string::npos);
    EXPECT_NE(missing_map.log.text().find(" - Error File  = \r\n"), std::string::npos);
    // The destination is not created when no map could be loaded.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.csv"));

    settings.map_name = dir / "t.cfg";
    ParseOutcome missing_source =
        CTL48400A({"X12,CSV", dir / "none.x12", "", "", dir / "o.csv"}, settings);
    EXPECT_TRUE(missing_source.source_missing);
    // With the map in place but no source, the log still gets its closing count, here 0.
    EXPECT_NE(missing_source.log.text().find(" - Maximum Service Line Count :          0"),
              std::string::npos);

    // The folders of the destination are not created for the caller. The failure shows in the log
    // and in all_written(), which must be false because a record was parsed and could not be
    // written.
    ParseOutcome no_destination =
        CTL48400A({"X12,CSV", dir / "t.x12", "", "", dir / "no/such/dir/o.csv"}, settings);
    EXPECT_NE(no_destination.log.text().find(" - Destination could not be written : " +
                                             (dir / "no/such/dir/o.csv")),
              std::string::npos);
    EXPECT_FALSE(no_destination.all_written());
}

TEST(EngineFailures, DeleteSourceOnlyAfterEveryRecordWasWritten) {
    TempDir dir(true);
    write_file(dir / "t.cfg", "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n");
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.map_name = dir / "t.cfg";
    settings.delete_source = true;

    write_file(dir / "bad.x12", interchange("CLM*A~"));
    // The folder x does not exist, so the record cannot be written. Although delete_source is set,
    // the source must survive and the log must say so.
    ParseOutcome kept = CTL48400A({"X12,CSV", dir / "bad.x12", "", "", dir / "x/o.csv"}, settings);
    EXPECT_TRUE(std::filesystem::exists(dir / "bad.x12"));
    EXPECT_NE(kept.log.text().find(" - Source File Kept"), std::string::npos);

    write_file(dir / "good.x12", interchange("CLM*A~"));
    // Same settings with a destination that can be written: the source is deleted, and the output
    // is checked to hold its record.
    CTL48400A({"X12,CSV", dir / "good.x12", "", "", dir / "o.csv"}, settings);
    EXPECT_FALSE(std::filesystem::exists(dir / "good.x12"));
    EXPECT_EQ(read_file(dir / "o.csv"), "A\r\n");
}

TEST(EngineLogs, RenameWithMapPrefix) {
    TempDir dir(true);
    // The target folder of the rename has to exist before the parse.
    std::filesystem::create_directory(dir / "done");
    write_file(dir / "claims.cfg", "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n");
    write_file(dir / "t.x12", interchange("CLM*A~"));
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.map_name = dir / "claims.cfg";
    settings.rename_with_map_prefix = true;
    settings.rename_folder = dir / "done";
    ParseOutcome outcome = CTL48400A({"X12,CSV", dir / "t.x12", "", "", dir / "o.csv"}, settings);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.csv"));
    // The new name is the map's file name without its extension, an underscore and the output's
    // name: claims.cfg and o.csv give claims_o.csv. The file is moved and not copied, so nothing
    // is left at the requested destination.
    EXPECT_EQ(read_file(dir / "done/claims_o.csv"), "A\r\n");
    EXPECT_NE(outcome.log.text().find(" - RPMN : " + (dir / "done/claims_o.csv")),
              std::string::npos);
}

TEST(EngineLogs, DebugAndMapLogsAreWrittenAndBounded) {
    TempDir dir(true);
    std::string body;
    // 6000 claims, enough to go past the 5000 segments that the debug log reports.
    for (int i = 0; i < 6000; ++i) body += "CLM*" + std::to_string(i) + "~";
    std::string map = "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n";
    write_file(dir / "t.cfg", map);
    write_file(dir / "t.x12", interchange(body));
    EngineSettings settings;
    settings.progress_mode = 1;
    settings.map_name = dir / "t.cfg";
    settings.debug = true;
    settings.map_log = true;
    CTL48400A({"X12,CSV", dir / "t.x12", "", "", dir / "o.csv"}, settings);
    // Both logs are opened by bare name, so they are written to the working directory of the test
    // process and not to the temporary one.
    std::string debug = read_file("debug.log");
    // Searching backwards from position 0 can match only at the start, so this checks the log's
    // first lines.
    EXPECT_EQ(debug.rfind("\r\n\r\nStart Debug Log ------------------------\r\n", 0), 0u);
    EXPECT_TRUE(debug.ends_with("End Debug Log ------------------------\r\n"));
    EXPECT_NE(debug.find(" Segment 5000\r\n"), std::string::npos);
    // Segment reports stop after 5000, yet the closing line checked above is still written.
    EXPECT_EQ(debug.find(" Segment 5001\r\n"), std::string::npos);
    // The loop numbers the claims from 0, so the first ID set is "0".
    EXPECT_NE(debug.find(" Field SET U = ID 0\r\n"), std::string::npos);
    std::string map_log = read_file("zkmap.log");
    EXPECT_NE(map_log.find("Velt Software ZKX12P08 Map Log\r\n"), std::string::npos);
    EXPECT_NE(map_log.find("- Key Field = CLM\r\n"), std::string::npos);
    EXPECT_NE(map_log.find("- Field          1\r\n   Field Name =ID\r\n"), std::string::npos);
}

TEST(EngineProgress, MeterRunsFromLoadToCloseUnlessTheMapLogIsOn) {
    TempDir dir(true);
    write_file(dir / "t.cfg", "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n");
    write_file(dir / "t.x12", interchange("CLM*A~"));
    for (bool map_log : {false, true}) {
        platform::ScriptedUi ui;
        // Declared after ui and therefore destroyed before it, so the installed UI never outlives
        // the object it refers to.
        platform::ScopedUi scoped(ui);
        // The progress mode keeps its default here, as the window is what this test watches.
        EngineSettings settings;
        settings.map_name = dir / "t.cfg";
        settings.map_log = map_log;
        CTL48400A({"X12,CSV", dir / "t.x12", "", "", dir / "o.csv"}, settings);
        if (map_log) {
            // With the map log on, no window is shown at all.
            EXPECT_TRUE(ui.shown.empty());
        } else {
            // Exactly one window is expected. The assertion also guards the index access below.
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].title, "Please Wait..");
            EXPECT_EQ(ui.shown[0].text, "Loading File " + (dir / "t.x12"));
            EXPECT_EQ(ui.progress_values.back(), 100);
            EXPECT_FALSE(ui.progress_open_now);
        }
    }
}

TEST(EngineProgress, CancelFromTheProgressWindowStopsTheParseAsAFailure) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    // The scripted user cancels once the meter reaches 50 percent, while the parse is under way.
    ui.cancel_at_percent = 50;
    platform::ScopedUi installed(ui);
    ParseRequest request{"X12,CSV", data_path("parser/claims837p.x12"), "", "", dir / "out.txt"};
    EngineSettings settings;
    settings.map_name = data_path("parser/claims837p.cfg");
    settings.progress_mode = 0;
    ParseOutcome outcome = CTL48400A(request, settings);

    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.all_written());
    // The whole fixture has 3 records, so fewer shows that the parse stopped early.
    EXPECT_LT(outcome.records, 3);
    ASSERT_FALSE(outcome.problems.empty());
    // The cancellation is reported last among the problems, with the path of the source.
    EXPECT_EQ(outcome.problems.back(), " - Parse Cancelled by User : " + request.source);
    EXPECT_FALSE(ui.progress_open_now);
    // The window is closed, but the meter must not have jumped to 100 as it does after a complete
    // parse.
    EXPECT_LT(ui.progress_values.back(), 100);
}

}  // namespace
}  // namespace zk
