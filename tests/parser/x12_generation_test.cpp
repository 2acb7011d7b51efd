/*
 * Turns small CSV and XML sources plus a map into X12 interchanges and compares the bytes with
 * expected text. Most tests take one path: map_text builds a map, generate_text writes map and
 * source into a temporary folder, generate runs CTL48400A, and the file read back goes through
 * well_formed for the envelope and body_of for the segments in between. Other tests call a single
 * step directly, such as CTL48400I for one template or envelope_values for the header values. The
 * round trips chain several engine runs, each reading the file the run before it wrote, so their
 * order matters.
 */
#include "parser/x12_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <tuple>

#include "mapgen/mapgen.h"
#include "parser/engine.h"
#include "parser/front_ends.h"
#include "platform/ui.h"
#include "support/test_support.h"
#include "x12/reader.h"

namespace zk {
namespace {

using test::data_path;
using test::read_file;
using test::TempDir;
using test::write_file;

// The run's date and time (ISA09, ISA10, GS04, GS05) replaced by fixed texts.
std::string mask_dates(std::string x12) {
    // An ISA segment has 106 bytes with its terminator, so a shorter text or one that starts
    // otherwise keeps its bytes here and can still be compared as it stands.
    if (x12.size() >= 106 && x12.compare(0, 3, "ISA") == 0) {
        // ISA01 to ISA08 with their separators fill offsets 0 to 69, which puts the six-digit date
        // at 70 and, after one separator, the four-digit time at 77. The replacement texts have
        // the same lengths, so the offsets behind them, such as 84 for ISA12, still hold in a
        // masked interchange.
        x12.replace(70, 6, "YYMMDD");
        x12.replace(77, 4, "HHMM");
    }
    // GS01 to GS03 may be empty or of any length, so the date is found by counting three elements
    // after GS. The class [^*~] keeps the match inside one segment. A GS whose date is not eight
    // digits followed by a four-digit time is left unmasked and shows up as a difference.
    static const std::regex gs(R"((GS\*[^*~]*\*[^*~]*\*[^*~]*\*)\d{8}\*\d{4})");
    return std::regex_replace(x12, gs, "$1CCYYMMDD*HHMM", std::regex_constants::format_first_only);
}

// Reads an interchange back with the X12 reader and checks what a receiver
// checks first: the ISA's fixed layout and delimiters, one ST/SE pair whose
// SE01 counts the segments from ST to SE, and control numbers that agree.
::testing::AssertionResult well_formed(const std::string& x12) {
    // Makes a fresh failure for each check, so a message holds just the text streamed behind it.
    auto fail = [] { return ::testing::AssertionFailure(); };
    long isa = x12::isa_position(x12);
    if (isa != 0 || x12.compare(0, 3, "ISA") != 0) return fail() << "no ISA at the start";
    x12::Delimiters d = x12::delimiters_at(x12, isa);
    if (d.terminator != '~' || d.element != '*' || d.component != ':')
        return fail() << "delimiters read back as " << d.terminator << d.element << d.component;
    // The first "~" has to be the byte at offset 105. An ISA element that is too short or too long
    // moves it, and so does a "~" that slipped into a value.
    if (x12.find('~') != 105) return fail() << "ISA is not 106 bytes";

    std::vector<std::string> segments;
    x12::SegmentSplitter splitter(x12, d.terminator);
    std::string_view s;
    while (splitter.next(s)) segments.emplace_back(s);
    // Element 0 is the segment identifier, so n equals the element number of the standard:
    // element(0, 13) is ISA13. The result is copied into a string, and i must be a valid segment
    // index.
    auto element = [&](size_t i, int n) {
        return std::string(x12::CTL39400AU(segments[i], n, d.element));
    };
    // ISA16 holds the component separator and is the last ISA element, so a seventeenth would mean
    // that a value brought in a stray "*".
    if (element(0, 16) != ":" || !element(0, 17).empty()) return fail() << "ISA elements";
    // Both indexes start at 0, the place of the ISA. With no SE at all, se stays 0 and the test se
    // <= st below catches it.
    size_t st = 0, se = 0, sets = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (element(i, 0) == "ST") {
            st = i;
            ++sets;
        }
        // Keeps the last SE found. An earlier extra one is not counted here, but it makes the SE01
        // comparison or the body differ.
        if (element(i, 0) == "SE") se = i;
    }
    if (sets != 1 || se <= st) return fail() << "not one ST/SE pair";
    // The size is tested first because the later operands index se + 1 and se + 2. The smallest
    // interchange that passes is ISA, GS, ST, SE, GE, IEA: se is 3 and the size 6.
    if (segments.size() != se + 3 || element(1, 0) != "GS" || element(se + 1, 0) != "GE" ||
        element(se + 2, 0) != "IEA")
        return fail() << "envelope segments out of place";
    // SE01 counts ST and SE themselves. With ST at index 2 and SE at index 5 there are two body
    // segments and SE01 must be 4.
    if (element(se, 1) != std::to_string(se - st + 1))
        return fail() << "SE01 " << element(se, 1) << " but " << se - st + 1 << " segments";
    if (element(se, 2) != element(st, 2)) return fail() << "SE02 differs from ST02";
    // GE01 is the number of transaction sets, one here. GE02 is compared with GS06 as text, so two
    // empty values agree, which the test without a GS06 relies on.
    if (element(se + 1, 1) != "1" || element(se + 1, 2) != element(1, 6))
        return fail() << "GE differs from GS06";
    // ISA13 is padded to nine characters, and IEA02 must repeat it in the same form, blanks
    // included.
    if (element(se + 2, 1) != "1" || element(se + 2, 2) != element(0, 13))
        return fail() << "IEA differs from ISA13";
    return ::testing::AssertionSuccess();
}

// The body segments (between ST and SE), each ended by "~".
std::string body_of(const std::string& x12) {
    // The order inside the loop decides what is collected: SE is tested before a segment is
    // appended and ST after it, so neither of the two ends up in the body.
    std::string body;
    bool inside = false;
    x12::SegmentSplitter splitter(x12, '~');
    std::string_view segment;
    while (splitter.next(segment)) {
        std::string_view id = x12::CTL39400AU(segment, 0, '*');
        if (id == "SE") return body;
        if (inside) {
            body += segment;
            body += '~';
        }
        if (id == "ST") inside = true;
    }
    // Reached when no SE was found. No expected body is "?", so a broken interchange cannot pass
    // for one with an empty body.
    return "?";
}

// Joins map lines, each ended by CR LF, the last one too. More lines can therefore be appended to
// the result directly, as the ISA14 test does.
std::string map_text(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The result of one run: what the engine reported, and the bytes of the output file as they are on
// disk, with the date and time still unmasked.
struct Generated {
    ParseOutcome outcome;
    std::string x12;
};

// Runs "CSV,X12" or "XML,X12" on files.
Generated generate(const TempDir& dir, const std::string& type, const std::string& source,
                   const std::string& map, const std::string& options = "",
                   bool line_breaks = false) {
    // The third member stays empty in the requests built here, and the last one is the destination
    // file. The type is completed here, so callers pass just "CSV" or "XML".
    ParseRequest request{type + ",X12", source, "", options, dir / "out.x12"};
    EngineSettings settings;
    settings.map_name = map;
    // Mode 1 is used wherever a test does not look at the progress window; the cancel test sets 0
    // because it needs the window to cancel from.
    settings.progress_mode = 1;
    settings.segment_line_breaks = line_breaks;
    Generated run;
    run.outcome = CTL48400A(request, settings);
    run.x12 = read_file(dir / "out.x12");
    return run;
}

// Runs a generation over a map and source given as text.
Generated generate_text(const TempDir& dir, const std::string& type, const std::string& map,
                        const std::string& source, const std::string& options = "") {
    // The file names are fixed, so a second call with the same folder overwrites the map, the
    // source and the output of the first. The tests take a new TempDir for each case.
    write_file(dir / "t.cfg", map);
    write_file(dir / "source.txt", source);
    return generate(dir, type, dir / "source.txt", dir / "t.cfg", options);
}

// ---------------------------------------------------------------------------

TEST(X12GenerationGolden, FixturesGiveTheExpectedInterchanges) {
    // One fixture run. Here records and lines are the counts the engine reports in its outcome,
    // not numbers read from the interchange.
    struct Case {
        std::string type, source, map, options;
        bool line_breaks;
        std::string golden;
        long long records;
        int lines;
    };
    // The last two cases differ only in the option ML and the golden file. The same source and map
    // report a highest line count of 3 with ML and 1 without it, while the number of records stays
    // 2.
    const Case cases[] = {
        {"CSV", "claims.csv", "claims.cfg", "", false, "claims_csv.x12", 3, 2},
        {"XML", "claims_batch.xml", "claims.cfg", "", true, "claims_batch_cr.x12", 2, 1},
        {"XML", "lines.xml", "lines.cfg", "ML", false, "lines_ml.x12", 2, 3},
        {"XML", "lines.xml", "lines.cfg", "", false, "lines_without_ml.x12", 2, 1},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        Generated run = generate(dir, c.type, data_path("parser/generation/" + c.source),
                                 data_path("parser/generation/" + c.map), c.options, c.line_breaks);
        EXPECT_TRUE(well_formed(run.x12)) << c.golden;
        // The golden files hold the masked texts YYMMDD and HHMM, so the date and time must be
        // replaced before the comparison and not after it.
        EXPECT_TRUE(test::matches_golden(mask_dates(run.x12), "parser/generation/" + c.golden));
        EXPECT_TRUE(run.outcome.all_written()) << c.golden;
        EXPECT_EQ(run.outcome.records, c.records) << c.golden;
        EXPECT_EQ(run.outcome.highest_line_count, c.lines) << c.golden;
    }
}

// Element and segment templates, one template evaluated against field values.
TEST(X12GenerationProgress, CancelLeavesNoOutputAndCountsAsAFailure) {
    // Cancels a CSV and an XML run from the progress window at 60 percent, when records are
    // already being converted. The outcome must say so, and no partly written destination may stay
    // behind.
    for (const char* type : {"CSV", "XML"}) {
        TempDir dir(true);
        platform::ScriptedUi ui;
        ui.cancel_at_percent = 60;  // in the second pass
        platform::ScopedUi installed(ui);
        // The std::string on the right makes == compare the text. Two const char pointers would be
        // compared by address.
        const std::string source =
            data_path(std::string("parser/generation/") +
                      (type == std::string("CSV") ? "claims.csv" : "claims_batch.xml"));
        ParseRequest request{std::string(type) + ",X12", source, "", "", dir / "out.x12"};
        EngineSettings settings;
        settings.map_name = data_path("parser/generation/claims.cfg");
        settings.progress_mode = 0;
        ParseOutcome outcome = CTL48400A(request, settings);
        EXPECT_TRUE(outcome.cancelled) << type;
        EXPECT_FALSE(outcome.all_written()) << type;
        // Asserted rather than expected because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(outcome.problems.empty()) << type;
        EXPECT_EQ(outcome.problems.back(), " - Parse Cancelled by User : " + source);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.x12")) << type;
        EXPECT_FALSE(ui.progress_open_now);
    }
}

// Evaluates one template at a time without running the engine. In the templates "$A" takes a
// field's value, "!A" does too but drops the segment when it is empty, "%HC;$P" builds a composite
// from a code and its parts, and a ":" after an identifier or element starts a condition. Text
// without such a mark is written as it stands.
TEST(X12GenerationTemplates, ElementTemplates) {
    struct Case {
        const char* what;
        std::string segment_line;
        std::vector<std::pair<std::string, std::string>> values;
        // The service line number. The cases of level 2 and level 1 pass 0; those of level 3 pass
        // 2, so "$REV" reads the field REV2 and a filled REV or REV1 must not be taken instead.
        int line;
        std::string expected;  // the segment without terminator; "" = not produced
    };
    // Empty parts and elements are dropped at the end but kept inside: with Q = "46" the four
    // empty elements after NAME stay and give "NAME*****46", with Q empty the segment ends at
    // NAME. An unmet element condition cuts off the rest as well: with B empty, C = "J3" is not
    // written although its own condition is met.
    const Case cases[] = {
        {"field values are trimmed", "2,NM1,IL,$A", {{"A", "  SMITH  "}}, 0, "NM1*IL*SMITH"},
        {"literal text", "2,SBR,P,18,&XX", {}, 0, "SBR*P*18*&XX"},
        {"an empty required field drops the segment", "2,REF,G1,!A", {{"A", " "}}, 0, ""},
        {"a required field with a value", "2,REF,G1,!A", {{"A", "R1"}}, 0, "REF*G1*R1"},
        {"a reference to no field is empty", "2,REF,G1,$NOSUCH,X", {}, 0, "REF*G1**X"},
        {"composite with its code", "2,SV1,%HC;$P,1", {{"P", "99213"}}, 0, "SV1*HC:99213*1"},
        {"composite without its code", "2,SV1,%HC;$P,1", {{"P", ""}}, 0, "SV1*HC*1"},
        {"composite keeps inner empty parts",
         "2,HI,%ABK;$A;;;$B",
         {{"A", "J1"}, {"B", "Y"}},
         0,
         "HI*ABK:J1:::Y"},
        {"composite drops trailing empty parts",
         "2,HI,%ABK;$A;;;$B",
         {{"A", "J1"}},
         0,
         "HI*ABK:J1"},
        {"unmet element condition ends the segment",
         "2,HI,%ABK;$A,%ABF;$B:$B,%ABF;$C:$C",
         {{"A", "J1"}, {"C", "J3"}},
         0,
         "HI*ABK:J1"},
        {"met element conditions",
         "2,HI,%ABK;$A,%ABF;$B:$B,%ABF;$C:C",
         {{"A", "J1"}, {"B", "J2"}, {"C", "J3"}},
         0,
         "HI*ABK:J1*ABF:J2*ABF:J3"},
        {"segment condition unmet", "1,N3:$ADDR,$ADDR,$ADDR2", {{"ADDR2", "X"}}, 0, ""},
        {"segment condition met", "1,N3:$ADDR,$ADDR,$ADDR2", {{"ADDR", "1 MAIN"}}, 0, "N3*1 MAIN"},
        {"a value among the codes", "2,SBR:$O=P;S,$O", {{"O", " S "}}, 0, "SBR*S"},
        {"a value not among the codes", "2,SBR:$O=P;S,$O", {{"O", "T"}}, 0, ""},
        {"every condition met", "2,SBR:$C:$O<>S,$C", {{"C", "S"}, {"O", "P"}}, 0, "SBR*S"},
        {"a code excluded", "2,SBR:$C:$O<>S,$C", {{"C", "S"}, {"O", "S"}}, 0, ""},
        {"one condition of two unmet", "2,SBR:$C:$O<>S,$C,X", {{"C", ""}, {"O", "P"}}, 0, ""},
        {"an empty value is none of the codes", "2,SBR:$O<>P;S;T,X", {{"O", ""}}, 0, "SBR*X"},
        {"level 3 compares the line's field",
         "3,SV2:$REV=0450,$REV",
         {{"REV2", "0450"}, {"REV", "0300"}},
         2,
         "SV2*0450"},
        {"trailing empty elements dropped",
         "2,NM1,41,2,$A,,,,,$Q,$B,,,",
         {{"A", "NAME"}, {"Q", ""}, {"B", " "}},
         0,
         "NM1*41*2*NAME"},
        {"inner empty elements kept",
         "2,NM1,41,2,$A,,,,,$Q,$B,,,",
         {{"A", "NAME"}, {"Q", "46"}, {"B", ""}},
         0,
         "NM1*41*2*NAME*****46"},
        {"all elements empty", "2,DTP,$A,$B", {}, 0, ""},
        {"delimiters inside a value become blanks",
         "2,NM1,$A",
         {{"A", "X*Y~Z:W"}},
         0,
         "NM1*X Y Z W"},
        {"level 3 appends the line number",
         "3,SV2:$REV,$REV,%HC;$PROC:$PROC",
         {{"REV2", "0450"}, {"PROC2", "99283"}, {"REV", "NO"}},
         2,
         "SV2*0450*HC:99283"},
        {"level 3 condition of another line", "3,SV2:$REV,$REV", {{"REV1", "0450"}}, 2, ""},
    };
    for (const Case& c : cases) {
        // The template line stands before the field lines it refers to, so names must be looked up
        // when the template is evaluated, not when its line is parsed.
        std::string text = "SEGMENT=" + c.segment_line + "\r\n";
        // Two passes over the values are needed: the first declares the fields in the map text,
        // the second fills them in the parsed map. Values set this way bypass the CSV and XML
        // readers, so the trimming seen in the first case is the work of the template code.
        for (const auto& [name, value] : c.values) text += "FIELD=" + name + ",10\r\n";
        Map map = parse_map(text);
        for (const auto& [name, value] : c.values)
            map.fields[static_cast<size_t>(map.find_field(name))].value = value;
        GenerationCounters counters;
        // Each case gets its own map and counters, so the cases do not depend on their order. The
        // default delimiters are the ones turned into blanks inside "X*Y~Z:W".
        TemplateSegment segment =
            CTL48400I(map.segment_templates.at(0), map, c.line, counters, x12::Delimiters{});
        // Stays empty when the segment was not produced, which is how the table writes that
        // result.
        std::string got;
        if (segment.produced) {
            got = segment.id;
            for (const std::string& e : segment.elements) got += "*" + e;
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The second template asks for the next HL number and also for the required field A, which is
// empty. The segment is dropped, so hl must still be 1 afterwards and the next written HL gets 2.
// Taking the number before knowing that the segment is written would leave a gap, and parents in
// later HL segments refer to these numbers.
TEST(X12GenerationTemplates, NumbersAdvanceOnlyForSegmentsWritten) {
    Map map = parse_map(
        "SEGMENT=2,HL,&HL,,22\r\nSEGMENT=2,HL,&HL,!A\r\nSEGMENT=3,LX,&LX\r\n"
        "FIELD=A,5\r\n");
    GenerationCounters counters;
    x12::Delimiters d;
    EXPECT_EQ(CTL48400I(map.segment_templates[0], map, 0, counters, d).elements[0], "1");
    EXPECT_FALSE(CTL48400I(map.segment_templates[1], map, 0, counters, d).produced);
    EXPECT_EQ(counters.hl, 1);
    EXPECT_EQ(CTL48400I(map.segment_templates[0], map, 0, counters, d).elements[0], "2");
    // LX has a counter of its own: it starts at 1 although two HL segments were numbered before
    // it.
    EXPECT_EQ(CTL48400I(map.segment_templates[2], map, 1, counters, d).elements[0], "1");
    EXPECT_EQ(counters.lx, 1);
}

TEST(X12GenerationRecords, EveryDelimiterInAValueBecomesABlank) {
    // ISA11 "^" is the repetition separator; "U" is none.
    struct Case {
        const char* what;
        const char* isa11;
        std::string type, source, body;
    };
    // "MAR~TI*NEZ:^" first becomes "MAR TI NEZ" followed by two blanks, for ":" and "^", and then
    // loses the blanks at its end. Replacing therefore has to come before trimming. With ISA11 "U"
    // the "^" in "O^NEIL" is ordinary data and stays.
    const Case cases[] = {
        {"CSV, every delimiter", "^", "CSV", "MAR~TI*NEZ:^,1:2\r\n",
         "NM1*IL*1*MAR TI NEZ~SV1*HC:1 2~"},
        {"XML, every delimiter", "^", "XML",
         "<EXPORTDATA><CLAIM><NAME>MAR~TI*NEZ:^</NAME><PROC>1:2</PROC></CLAIM></EXPORTDATA>",
         "NM1*IL*1*MAR TI NEZ~SV1*HC:1 2~"},
        {"a standards identifier is no delimiter", "U", "CSV", "O^NEIL,1\r\n",
         "NM1*IL*1*O^NEIL~SV1*HC:1~"},
    };
    for (const Case& c : cases) {
        // The map is built per case because ISA11 is part of it, and it decides whether "^" is
        // replaced.
        const std::string map = map_text({
            "X12TRANSACTIONTYPE=837P",
            std::string("ISA11=") + c.isa11,
            "FIELD=NAME,30",
            "FIELD=PROC,10",
            "SEGMENT=2,NM1,IL,1,$NAME",
            "SEGMENT=2,SV1,%HC;$PROC",
        });
        TempDir dir(true);
        Generated run = generate_text(dir, c.type, map, c.source);
        EXPECT_EQ(body_of(run.x12), c.body) << c.what;
        EXPECT_TRUE(well_formed(run.x12)) << c.what;
    }
}

// Records by level: level 1 with the first record, HL counted through the
// run, LX restarting per record, level 4 with the record whose number is the
// count of the first pass.
TEST(X12GenerationRecords, LevelsFollowTheRecordNumbers) {
    // The templates are listed out of level order on purpose: level 4 comes first and level 1
    // almost last. The expected bodies still begin with BHT, so the level decides when a template
    // is used, and the place in the map just orders templates of one level. The last two numbers
    // of a LINE field are its level and its service line.
    const std::string map = map_text({
        "X12TRANSACTIONTYPE=837P",
        "FIELD=ID,5",
        "FIELD=AMT,5",
        "FIELD=LINE1,5,SV1,,,1,,,,0,1",
        "FIELD=LINE2,5,SV1,,,1,,,,0,2",
        "SEGMENT=4,NTE,LAST",
        "SEGMENT=3,LX,&LX",
        "SEGMENT=2,HL,&HL",
        "SEGMENT=2,CLM,$ID,$AMT",
        "SEGMENT=1,BHT,FIRST",
        "SEGMENT=3,SV1,$LINE",
    });
    struct Case {
        const char* what;
        std::string csv;
        std::string body;
    };
    // In the second case the first pass counts two lines with a comma, A and C, so NTE comes with
    // record 2, which is B, and C is still converted after it. Record A of the first case has two
    // line values and gives LX*1 and LX*2. A record without line values still gets LX*1, as its
    // template needs no field.
    const Case cases[] = {
        {"three records", "A,1,X,Y\r\nB,2,Z\r\nC,3\r\n",
         "BHT*FIRST~HL*1~CLM*A*1~LX*1~SV1*X~LX*2~SV1*Y~HL*2~CLM*B*2~LX*1~SV1*Z~"
         "HL*3~CLM*C*3~LX*1~NTE*LAST~"},
        {"a line without a comma is converted but not counted", "A,1\r\nB\r\nC,3\r\n",
         "BHT*FIRST~HL*1~CLM*A*1~LX*1~HL*2~CLM*B~LX*1~NTE*LAST~HL*3~CLM*C*3~LX*1~"},
        {"a last line without a line end is a record too", "A,1\r\nB,2",
         "BHT*FIRST~HL*1~CLM*A*1~LX*1~HL*2~CLM*B*2~LX*1~NTE*LAST~"},
        {"lines ended by line feeds alone", "A,1\nB,2\n",
         "BHT*FIRST~HL*1~CLM*A*1~LX*1~HL*2~CLM*B*2~LX*1~NTE*LAST~"},
        {"columns beyond the last field are ignored", "A,1,X,Y,EXTRA,MORE\r\n",
         "BHT*FIRST~HL*1~CLM*A*1~LX*1~SV1*X~LX*2~SV1*Y~NTE*LAST~"},
        {"no records at all", "", ""},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        Generated run = generate_text(dir, "CSV", map, c.csv);
        EXPECT_EQ(body_of(run.x12), c.body) << c.what;
        EXPECT_TRUE(well_formed(run.x12)) << c.what;
    }
}

// HL templates that name their parent ("&HLP") open hierarchical levels: a
// level is written when its segments change or a level above it was
// written, not at all when its segments are empty, under the parent last
// written, with "&HLC" telling whether a lower level follows.
TEST(X12GenerationRecords, HierarchicalLevelsAreSharedByTheClaimsUnderThem) {
    // The condition on the patient's NM1 matters. Its literal QC would otherwise give the segment
    // content even without a patient, and a level 23 would be opened for each claim. With the
    // condition unmet the level has no segments and is left out, and the subscriber's HL04 becomes
    // 0.
    const std::string map = map_text({
        "X12TRANSACTIONTYPE=837P",
        "FIELD=PROVIDER,5",
        "FIELD=SUBSCRIBER,5",
        "FIELD=PATIENT,5",
        "FIELD=CLAIM,5",
        "SEGMENT=1,BHT,FIRST",
        "SEGMENT=2,HL,&HL,&HLP,20,&HLC",
        "SEGMENT=2,NM1,85,$PROVIDER",
        "SEGMENT=2,HL,&HL,&HLP,22,&HLC",
        "SEGMENT=2,NM1,IL,$SUBSCRIBER",
        "SEGMENT=2,HL,&HL,&HLP,23,&HLC",
        "SEGMENT=2,NM1:$PATIENT,QC,$PATIENT",
        "SEGMENT=2,CLM,$CLAIM",
        "SEGMENT=2,REF,X,$CLAIM",
    });
    const std::string csv =
        "P1,S1,,C1\r\n"   // provider, subscriber, claim
        "P1,S1,,C2\r\n"   // a second claim of the same subscriber
        "P1,S2,Q,C3\r\n"  // a new subscriber with a patient below
        "P1,S2,R,C4\r\n"  // another patient of that subscriber
        "P2,S2,R,C5\r\n"  // a new provider: every level below is written again
        "P2,S1,,C6\r\n";  // back to a subscriber without a patient
    TempDir dir(true);
    Generated run = generate_text(dir, "CSV", map, csv);
    // HL numbers run on through the whole interchange while parents are named by number. The
    // patient Q is HL 4 under subscriber HL 3. Patient R then repeats neither provider nor
    // subscriber and still names 3. Provider P2 starts HL 6 without a parent, so S2 and R are
    // written again as 7 and 8, though their values are those of the record before.
    EXPECT_EQ(body_of(run.x12),
              "BHT*FIRST~"
              "HL*1**20*1~NM1*85*P1~HL*2*1*22*0~NM1*IL*S1~CLM*C1~REF*X*C1~CLM*C2~REF*X*C2~"
              "HL*3*1*22*1~NM1*IL*S2~HL*4*3*23*0~NM1*QC*Q~CLM*C3~REF*X*C3~"
              "HL*5*3*23*0~NM1*QC*R~CLM*C4~REF*X*C4~"
              "HL*6**20*1~NM1*85*P2~HL*7*6*22*1~NM1*IL*S2~HL*8*7*23*0~NM1*QC*R~CLM*C5~REF*X*C5~"
              "HL*9*6*22*0~NM1*IL*S1~CLM*C6~REF*X*C6~");
    EXPECT_TRUE(well_formed(run.x12));
}

// Loop levels (KEYLEVELFIELD=) end with the record too: a record carries its
// own subscriber and patient.
TEST(X12GenerationRecords, LevelZeroValuesAreClearedAfterEachRecord) {
    TempDir dir(true);
    // KEEP has level 1 and survives into record B, GONE has no level and is cleared. LOOP has
    // level 7, which KEYLEVELFIELD declares as a loop, so it is cleared too although its level is
    // not 0. Record B thus gives "REF*B*K", its two empty elements dropped at the end.
    std::string map = map_text({"X12TRANSACTIONTYPE=837P", "KEYLEVELFIELD=7,HL,,,22", "FIELD=ID,5",
                                "FIELD=KEEP,5,,,,,,,,1", "FIELD=GONE,5", "FIELD=LOOP,5,,,,,,,,7",
                                "SEGMENT=2,REF,$ID,$KEEP,$GONE,$LOOP"});
    std::string xml =
        "<EXPORTDATA><CLAIM><ID>A</ID><KEEP>K</KEEP><GONE>G</GONE><LOOP>L</LOOP></CLAIM>"
        "<CLAIM><ID>B</ID></CLAIM></EXPORTDATA>";
    EXPECT_EQ(body_of(generate_text(dir, "XML", map, xml).x12), "REF*A*K*G*L~REF*B*K~");
}

TEST(X12GenerationXml, ReaderEdgeCases) {
    // ID and NAME keep their values between records (level 1); NAME is
    // defined twice and both fields are filled.
    std::string map =
        map_text({"X12TRANSACTIONTYPE=837P", "FIELD=ID,5,,,,,,,,1", "FIELD=NAME,20,,,,,,,,1",
                  "FIELD=NAME,20,,,,,,,,1", "SEGMENT=2,NM1,$ID,$NAME"});
    struct Case {
        const char* what;
        std::string xml;
        std::string body;
    };
    // Values that persist make the last case telling. ID is given once and appears in all four
    // segments. NAME would persist in the same way, so its absence from the second and fourth
    // segment shows that both <NAME/> and <NAME></NAME> actively empty the field, which leaving
    // out the tag would not do.
    const Case cases[] = {
        {"tags match field names in any case, values decoded",
         "<EXPORTDATA><CLAIM><id>1</id><Name>A &amp; B &lt;C&gt;</Name></CLAIM></EXPORTDATA>",
         "NM1*1*A & B <C>~"},
        {"a file ending right after </CLAIM> keeps its last record",
         "<EXPORTDATA><CLAIM><ID>1</ID></CLAIM><CLAIM><ID>2</ID></CLAIM>", "NM1*1~NM1*2~"},
        {"line breaks inside a value are removed", "<CLAIM><NAME>AB\r\nCD</NAME></CLAIM>",
         "NM1**ABCD~"},
        {"comments, prolog and unknown tags are passed over",
         "<?xml version=\"1.0\"?><!-- <ID>9</ID> --><EXPORTDATA><CLAIM><OTHER>x</OTHER>"
         "<ID>1</ID></CLAIM></EXPORTDATA>",
         "NM1*1~"},
        {"a container element fills no field; its children do",
         "<CLAIM><NAME><ID>7</ID></NAME></CLAIM>", "NM1*7~"},
        {"broken tags and a stray < leave no value", "<CLAIM><ID>1 < 2</ID><NAME", ""},
        {"an empty or self-closing element empties the field",
         "<CLAIM><ID>1</ID><NAME>N</NAME></CLAIM><CLAIM><NAME/></CLAIM>"
         "<CLAIM><NAME>M</NAME></CLAIM><CLAIM><NAME></NAME></CLAIM>",
         "NM1*1*N~NM1*1~NM1*1*M~NM1*1~"},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        Generated run = generate_text(dir, "XML", map, c.xml);
        EXPECT_EQ(body_of(run.x12), c.body) << c.what;
        EXPECT_TRUE(well_formed(run.x12)) << c.what;
    }
}

TEST(X12GenerationCsv, QuotedValuesHeadingAndBlankLines) {
    // The level-4 REF comes with the last record the first pass counted.
    std::string map =
        map_text({"X12TRANSACTIONTYPE=837P", "FIELD=ID,5", "FIELD=NAME,20", "SEGMENT=2,CLM,$ID",
                  "SEGMENT=2,NM1,IL,1,$NAME", "SEGMENT=4,REF,EA,$ID"});
    struct Case {
        const char* what;
        std::string csv, options, body;
    };
    // The place of REF*EA shows which lines the first pass counted as records. In the last case
    // the lines of blanks and commas hold commas, yet REF still follows C2, so both passes must
    // skip the same lines. In the second case CR and LF inside the quotes each become one blank,
    // hence two blanks in "TWO  LINES".
    const Case cases[] = {
        {"quoted values hold commas and quotes; other values are taken as they stand",
         "C1,\"SMITH, JR\"\r\nC2,\"O\"\"BRIEN\" X\r\nC3,plain\"quote\r\nC4,\"\"\"JANE\"\"\"\r\n",
         "",
         "CLM*C1~NM1*IL*1*SMITH, JR~CLM*C2~NM1*IL*1*O\"BRIEN X~CLM*C3~NM1*IL*1*plain\"quote~"
         "CLM*C4~NM1*IL*1*\"JANE\"~REF*EA*C4~"},
        {"a quoted line break stays in its record", "C1,\"TWO\r\nLINES\"\nC2,B\n", "",
         "CLM*C1~NM1*IL*1*TWO  LINES~CLM*C2~NM1*IL*1*B~REF*EA*C2~"},
        {"with HO the heading is no record", "CLAIMID,NAME\r\nC1,A\r\n", "HO",
         "CLM*C1~NM1*IL*1*A~REF*EA*C1~"},
        {"without HO the heading is a record", "CLAIMID,NAME\r\nC1,A\r\n", "",
         "CLM*CLAIMID~NM1*IL*1*NAME~CLM*C1~NM1*IL*1*A~REF*EA*C1~"},
        {"empty lines and lines of blanks and commas are no records",
         "C1,A\r\n\r\n , ,\r\nC2,B\r\n,\r\n", "", "CLM*C1~NM1*IL*1*A~CLM*C2~NM1*IL*1*B~REF*EA*C2~"},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        Generated run = generate_text(dir, "CSV", map, c.csv, c.options);
        // The body as written (the X12 reader would turn commas into blanks).
        const size_t st = run.x12.find("~ST*");
        const size_t body = run.x12.find('~', st + 1) + 1;
        EXPECT_EQ(run.x12.substr(body, run.x12.find("SE*", body) - body), c.body) << c.what;
        EXPECT_TRUE(well_formed(run.x12)) << c.what;
    }
}

// Runs Debian's python3 on `script` with the file `arg`; its standard output,
// or nothing when python3 is not there.
std::optional<std::string> python(const TempDir& dir, const std::string& script,
                                  const std::string& arg) {
    // No value means that the caller skips its comparison, so the test also passes on a machine
    // without python3. A script that fails returns a text instead, which differs from the expected
    // value and is reported.
    if (!std::filesystem::exists("/usr/bin/python3")) return std::nullopt;
    write_file(dir / "read.py", script);
    // The single quotes keep the shell from splitting paths that contain blanks; the paths
    // themselves must not contain a single quote.
    std::string command =
        "/usr/bin/python3 '" + (dir / "read.py") + "' '" + arg + "' > '" + (dir / "py.out") + "'";
    if (std::system(command.c_str()) != 0) return "python3 failed";
    return read_file(dir / "py.out");
}

// Values an independent CSV or XML reader could misread, through X12 -> CSV
// -> X12 and X12 -> XML -> X12: what Python's csv module and XML parser read
// from the files, and what comes back into the interchange.
TEST(X12GenerationRoundTrip, ValuesThroughCsvAndXmlAndBack) {
    // This map works in both directions: the segment and element numbers in the FIELD lines say
    // where X12 values are read from, the SEGMENT lines how they are written back. KEYFIELD=CLM is
    // needed for the way out of X12, which the maps that just generate do without.
    const std::string map =
        map_text({"X12TRANSACTIONTYPE=837P", "VERSION=5010", "KEYFIELD=CLM", "FIELD=ID,5,CLM,,,1",
                  "FIELD=NAME,20,NM1,IL,2,3", "SEGMENT=2,CLM,$ID", "SEGMENT=2,NM1,IL,1,$NAME"});
    struct Case {
        std::string value;     // NM103 of the source
        std::string csv_line;  // the record's CSV line
        std::string xml_read;  // NAME as an XML parser reads it, in UTF-8
        std::string encoding;  // of the XML prolog
        std::string from_xml;  // NM103 after X12 -> XML -> X12
    };
    // "A\x01" and "B\x1F" are separate literals because a hex escape takes as many hex digits as
    // follow, and B is one. The XML turns both control characters into blanks and the last is then
    // trimmed, so "A B" comes back, while CSV keeps the bytes. The two spellings of MUÑOZ differ
    // in encoding: bytes that form UTF-8 are announced as UTF-8, the single byte D1 as ISO-8859-1.
    const Case cases[] = {
        {"O\"BRIEN", "C1,\"O\"\"BRIEN\"", "O\"BRIEN", "ISO-8859-1", "O\"BRIEN"},
        {"\"JANE\"", "C1,\"\"\"JANE\"\"\"", "\"JANE\"", "ISO-8859-1", "\"JANE\""},
        {"A&B <C>", "C1,A&B <C>", "A&B <C>", "ISO-8859-1", "A&B <C>"},
        {"A\x01"
         "B\x1F",
         "C1,A\x01"
         "B\x1F",
         "A B ", "ISO-8859-1", "A B"},
        {"MU\xC3\x91OZ", "C1,MU\xC3\x91OZ", "MU\xC3\x91OZ", "UTF-8", "MU\xC3\x91OZ"},
        {"MU\xD1OZ", "C1,MU\xD1OZ", "MU\xC3\x91OZ", "ISO-8859-1", "MU\xD1OZ"},
    };
    // Latin-1 maps each byte to one character and back, so the script returns the field's bytes
    // unchanged whatever their encoding. With newline='' the csv module sees the line ends itself.
    // The index [1][1] is the NAME column of the first record, as row 0 is the heading.
    const std::string read_csv =
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='latin-1')))\n"
        "sys.stdout.buffer.write(rows[1][1].encode('latin-1'))\n";
    // The parser follows the encoding in the prolog, and the text is then written as UTF-8. A
    // wrong prolog would show here: byte D1 is expected to arrive as C3 91.
    const std::string read_xml =
        "import sys, xml.etree.ElementTree as ET\n"
        "sys.stdout.buffer.write(ET.parse(sys.argv[1]).getroot().find('CLAIM/NAME').text"
        ".encode('utf-8'))\n";
    for (const Case& c : cases) {
        TempDir dir(true);
        const std::string source = test::interchange("CLM*C1~NM1*IL*1*" + c.value + "~");
        write_file(dir / "in.x12", source);
        write_file(dir / "t.cfg", map);
        EngineSettings settings;
        settings.map_name = dir / "t.cfg";
        settings.progress_mode = 1;
        const std::string expected = "CLM*C1~NM1*IL*1*" + c.value + "~";

        // HO writes the heading "ID,NAME" on the way to CSV and has to be given again on the way
        // back, or the heading would be converted as a record of its own.
        CTL48400A({"X12,CSV", dir / "in.x12", "", "HO", dir / "1.csv"}, settings);
        EXPECT_EQ(read_file(dir / "1.csv"), "ID,NAME\r\n" + c.csv_line + "\r\n") << c.value;
        if (auto read = python(dir, read_csv, dir / "1.csv")) {
            EXPECT_EQ(*read, c.value);
        }
        CTL48400A({"CSV,X12", dir / "1.csv", "", "HO", dir / "2.x12"}, settings);
        EXPECT_EQ(body_of(read_file(dir / "2.x12")), expected) << c.value;

        CTL48400A({"X12,XML", dir / "in.x12", "", "", dir / "1.xml"}, settings);
        std::string xml = read_file(dir / "1.xml");
        EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\"  encoding=\"" + c.encoding + "\"?>\r\n"))
            << c.value;
        if (auto read = python(dir, read_xml, dir / "1.xml")) {
            EXPECT_EQ(*read, c.xml_read);
        }
        // Compared with from_xml and not with the source value, because the control characters do
        // not survive the way through XML.
        CTL48400A({"XML,X12", dir / "1.xml", "", "", dir / "3.x12"}, settings);
        EXPECT_EQ(body_of(read_file(dir / "3.x12")), "CLM*C1~NM1*IL*1*" + c.from_xml + "~")
            << c.value;
    }
}

TEST(X12GenerationXml, LineLevelCount) {
    struct Case {
        std::string xml;
        int count;
    };
    // The expected numbers fit a count of repeated elements, not the highest number in a name:
    // PROC1 and PROC10 give 2, and Q4 does not raise the three P elements to 4. Of several
    // LINELEVEL elements the largest counts, so 2 and 3 give 3 and not 5. Numbered tags outside a
    // LINELEVEL give 0.
    const Case cases[] = {
        {"", 0},
        {"<CLAIM><PROC1>A</PROC1></CLAIM>", 0},
        {"<LINELEVEL><PROC1>A</PROC1><AMT1>1</AMT1><PROC2>B</PROC2><AMT2>2</AMT2></LINELEVEL>", 2},
        {"<LINELEVEL><P1/><P2/></LINELEVEL><linelevel><P1/><P2/><P3/><Q4/></linelevel>", 3},
        {"<LINELEVEL><PROC1>A</PROC1><PROC10>B</PROC10></LINELEVEL>", 2},
        {"<LINELEVEL></LINELEVEL><PROC1/><PROC2/>", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(xml_line_level_count(c.xml), c.count) << c.xml;
}

// ---------------------------------------------------------------------------

TEST(X12GenerationEnvelope, ValuesComeFromXmlThenMapThenDefaults) {
    TempDir dir(true);
    write_file(dir / "m.cfg",
               map_text({"ISA05=01", "ISA06=MAPSENDER", "ISA08=MAP-RECEIVER-TOO-LONG", "ISA13=123",
                         "ISA15=PX", "GS1=HC", "GS6=55", "ST2=0009"}));
    const std::string m = dir / "m.cfg";
    // Takes s by value, so append works on a copy. The text must not be longer than n, since the
    // unsigned subtraction would wrap around to a huge count.
    auto padded = [](std::string s, size_t n) { return s.append(n - s.size(), ' '); };

    // CSV: the map, then the defaults; a too-long ISA08 is ignored, ISA15 cut.
    EnvelopeValues csv = envelope_values("A,B\r\n", false, m);
    EXPECT_EQ(csv[0], "00");
    EXPECT_EQ(csv[1], std::string(10, ' '));
    EXPECT_EQ(csv[2], "01");
    EXPECT_EQ(csv[3], padded("MAPSENDER", 15));
    EXPECT_EQ(csv[4], "ZZ");
    EXPECT_EQ(csv[5], std::string(15, ' '));
    EXPECT_EQ(csv[6], "U");
    EXPECT_EQ(csv[7], padded("123", 9));
    EXPECT_EQ(csv[8], "P");
    EXPECT_EQ(csv[9], "HC");
    EXPECT_EQ(csv[12], "55");
    EXPECT_EQ(csv[14], "0009");
    EXPECT_EQ(csv[15], "");

    // XML with BATCH: its tags first (either name, whichever stands first),
    // cut to width; blank tags fall back to the map.
    std::string xml =
        "<EXPORTDATA><BATCH><ISA06>FIRST</ISA06><SENDERID>SECOND</SENDERID>"
        "<RECICIDQUAL>  </RECICIDQUAL><icnumber>1234567890123</icnumber>"
        "<GROUPCTLNUM>G&amp;1</GROUPCTLNUM><ISA12>99999</ISA12></BATCH><CLAIM/></EXPORTDATA>";
    // The blank RECICIDQUAL finds no ISA07 key in the map either and so ends at the default "ZZ".
    // The lower-case icnumber is matched too, and its 13 digits are cut to the nine of ISA13.
    // Position 2 has no tag in BATCH and keeps the map's "01".
    EnvelopeValues from_xml = envelope_values(xml, true, m);
    EXPECT_EQ(from_xml[3], padded("FIRST", 15));
    EXPECT_EQ(from_xml[4], "ZZ");
    EXPECT_EQ(from_xml[7], "123456789");
    EXPECT_EQ(from_xml[12], "G&1");
    EXPECT_EQ(from_xml[2], "01");

    // XML without BATCH: its tags are not read.
    EnvelopeValues no_batch = envelope_values("<EXPORTDATA><ISA06>X</ISA06></EXPORTDATA>", true, m);
    EXPECT_EQ(no_batch[3], padded("MAPSENDER", 15));

    write_file(dir / "h.xml", xml);
    // The second argument has its own numbering: ISA06 is 4 here but 3 in EnvelopeValues. Index 0
    // tells whether the file has a BATCH element, as "X" or an empty text. A tag that is not there
    // and a file that does not exist give an empty text as well.
    EXPECT_EQ(CTL48400AK(dir / "h.xml", 0), "X");
    EXPECT_EQ(CTL48400AK(dir / "h.xml", 4), "FIRST");
    EXPECT_EQ(CTL48400AK(dir / "h.xml", 18), "99999");
    EXPECT_EQ(CTL48400AK(dir / "h.xml", 10), "");
    write_file(dir / "plain.xml", "<EXPORTDATA><CLAIM/></EXPORTDATA>");
    EXPECT_EQ(CTL48400AK(dir / "plain.xml", 0), "");
    EXPECT_EQ(CTL48400AK(dir / "absent.xml", 0), "");
}

TEST(X12GenerationEnvelope, HeaderKeepsTheIsaLayoutWhateverTheValues) {
    // Calls the header and trailer builders directly with values that envelope_values would have
    // padded or cut, so the builders have to hold the ISA widths themselves.
    EnvelopeValues values;
    values[3] = "A-SENDER-ID-FAR-TOO-LONG";  // ISA06
    values[7] = "1";                         // ISA13
    values[8] = "T*~";                       // ISA15
    values[14] = "0001";
    x12::Delimiters d;
    for (const auto& [type, version, isa12, st] :
         {std::tuple{"837I", "5010", "00501", "ST*837*0001~"},
          std::tuple{"835", "4010", "00401", "ST*835*0001~"},
          std::tuple{"278A", "50", "00000", "ST*278*0001~"}}) {
        // The set number in ST is the type without its letter, so 837I gives 837 and 278A gives
        // 278. ISA12 is derived from the version: 5010 becomes 00501 and 4010 becomes 00401, while
        // "50" is not usable and becomes 00000.
        std::string header = CTL48400E(type, version, false, d, values);
        // The trailer directly follows the header, so the 0 passed here stands for an empty body,
        // and well_formed requires SE01 to be 2.
        std::string x12 = header + CTL48400F(false, d, 0, values);
        EXPECT_TRUE(well_formed(x12)) << type;
        // ISA06 occupies offsets 35 to 49, so the long sender is cut to its first 15 characters.
        // ISA15 at offset 102 likewise keeps just the T of "T*~", which also keeps the two
        // delimiters out of the ISA.
        EXPECT_EQ(header.substr(35, 15), "A-SENDER-ID-FAR");
        EXPECT_EQ(header.substr(84, 5), isa12);
        EXPECT_EQ(header.substr(102, 1), "T");
        // GS01 to GS03 are empty here, and their separators must stay so that the date is still
        // the fourth element.
        EXPECT_NE(header.find("~GS****"), std::string::npos) << header;
        EXPECT_TRUE(header.ends_with(st)) << header;
    }
}

TEST(X12GenerationEnvelope, MissingGs06GivesEmptyGs06AndGe02) {
    TempDir dir(true);
    std::string map = map_text({"X12TRANSACTIONTYPE=837P", "VERSION=5010", "GS1=HC", "GS8=V",
                                "FIELD=ID,5", "SEGMENT=2,REF,$ID"});
    Generated run =
        generate_text(dir, "XML", map, "<EXPORTDATA><CLAIM><ID>1</ID></CLAIM></EXPORTDATA>");
    EXPECT_TRUE(well_formed(run.x12));
    std::string masked = mask_dates(run.x12);
    // An empty ST02 or SE02 is dropped together with its separator, since it is the last element,
    // while the empty GS06 keeps its place before GS07. IEA02 repeats the nine blanks of ISA13.
    // SE01 is 3 for ST, REF and SE.
    EXPECT_NE(masked.find("~GS*HC***CCYYMMDD*HHMM**X*V~ST*837~REF*1~SE*3~GE*1~IEA*1*         ~"),
              std::string::npos)
        << masked;
}

// Fields named by an envelope element carry its value from the first record;
// XML BATCH tags come first, the map's keys after them.
TEST(X12GenerationEnvelope, FirstRecordFieldsCarryEnvelopeValues) {
    // The columns of the CSV case are ID, ISA06, GS02 and st02. The field name in lower case shows
    // that names are matched in either case.
    std::string map = map_text({"X12TRANSACTIONTYPE=837P", "VERSION=5010", "ISA06=MAPSENDER",
                                "GS2=MAPGS2", "FIELD=ID,5", "FIELD=ISA06,15", "FIELD=GS02,15",
                                "FIELD=st02,9", "SEGMENT=2,REF,$ID"});
    struct Case {
        const char* what;
        std::string type, source, header, trailer;
    };
    // In the CSV case GS02 is empty in the first record, so the map's MAPGS2 is used and not the X
    // of the second record; SE01 is 4 for ST, two REF and SE. In the last case SENDERID from BATCH
    // beats the record's ISA06, while ST02 is still taken from the record, since each value is
    // looked up on its own.
    const Case cases[] = {
        {"CSV: the first record's fields, then the map's keys", "CSV",
         "A,SENDER,,0042\r\nB,OTHER,X,0043\r\n",
         "*ZZ*SENDER         *ZZ*               *YYMMDD*HHMM*U*00501*         *1*T*:~"
         "GS**MAPGS2**CCYYMMDD*HHMM**X~ST*837*0042~",
         "SE*4*0042~GE*1~IEA*1*         ~"},
        {"XML without BATCH: the record's fields", "XML",
         "<EXPORTDATA><CLAIM><ID>A</ID><isa06>XS</isa06><GS02>G</GS02></CLAIM></EXPORTDATA>",
         "*ZZ*XS             *ZZ*               *YYMMDD*HHMM*U*00501*         *1*T*:~"
         "GS**G**CCYYMMDD*HHMM**X~ST*837~",
         "SE*3~GE*1~IEA*1*         ~"},
        {"XML with BATCH: its tags before the record's fields", "XML",
         "<EXPORTDATA><BATCH><SENDERID>BATCHS</SENDERID></BATCH><CLAIM><ID>A</ID>"
         "<ISA06>XS</ISA06><ST02>7</ST02></CLAIM></EXPORTDATA>",
         "*ZZ*BATCHS         *ZZ*               *YYMMDD*HHMM*U*00501*         *1*T*:~"
         "GS**MAPGS2**CCYYMMDD*HHMM**X~ST*837*7~",
         "SE*3*7~GE*1~IEA*1*         ~"},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        Generated run = generate_text(dir, c.type, map, c.source);
        std::string masked = mask_dates(run.x12);
        EXPECT_TRUE(well_formed(run.x12)) << c.what;
        EXPECT_NE(masked.find(c.header), std::string::npos) << c.what << "\n" << masked;
        // The trailer must carry the same ST02 as the header although it is written after the
        // other records, so 0043 from the second record must not replace 0042.
        EXPECT_TRUE(masked.ends_with(c.trailer)) << c.what << "\n" << masked;
    }
}

// ISA14 (acknowledgment requested) comes from a record field of that name,
// else from the map's ISA14= key, else it is "1".
TEST(X12GenerationEnvelope, Isa14FromTheRecordOrTheMap) {
    struct Case {
        const char* what;
        std::vector<std::string> map_lines;
        std::string csv;
        char isa14;
    };
    // The values are chosen so that a wrong source shows: the record's 0 stands against a 1 in the
    // map, and the map's 0 against the default 1. In the second case the field exists but is
    // empty, which must count as not given.
    const Case cases[] = {
        {"the record's field", {"ISA14=1", "FIELD=ID,5", "FIELD=ISA14,1"}, "A,0\r\n", '0'},
        {"the map's key", {"ISA14=0", "FIELD=ID,5", "FIELD=ISA14,1"}, "A,\r\n", '0'},
        {"neither", {"FIELD=ID,5"}, "A\r\n", '1'},
    };
    for (const Case& c : cases) {
        TempDir dir(true);
        std::string map =
            map_text({"X12TRANSACTIONTYPE=837P", "VERSION=5010", "SEGMENT=2,REF,$ID"});
        for (const std::string& line : c.map_lines) map += line + "\r\n";
        Generated run = generate_text(dir, "CSV", map, c.csv);
        EXPECT_TRUE(well_formed(run.x12)) << c.what;
        // Guards the index below. Offset 100 is the single character of ISA14 in the fixed layout.
        ASSERT_GT(run.x12.size(), 100u) << c.what;
        EXPECT_EQ(run.x12[100], c.isa14) << c.what;
    }
}

// A line reference PROC of line n reads PROC + n, else the field with the
// two-digit number (PROC01), as the default maps name their line fields.
TEST(X12GenerationTemplates, LineReferencesFindTwoDigitLineFields) {
    std::string map =
        map_text({"X12TRANSACTIONTYPE=837P", "FIELD=PROC01,5,,,,,,,,,1", "FIELD=PROC02,5,,,,,,,,,2",
                  "FIELD=AMT1,5,,,,,,,,,1", "FIELD=AMT01,5,,,,,,,,,1", "SEGMENT=3,SV1,$PROC,$AMT"});
    TempDir dir(true);
    Generated run = generate_text(dir, "CSV", map, "P1,P2,A1,B1\r\n");
    EXPECT_EQ(body_of(run.x12), "SV1*P1*A1~SV1*P2~");
}

// ---------------------------------------------------------------------------

// X12 -> XML -> X12 -> XML with a map whose field lines and segment templates
// agree: both XML files hold the same values, and the regenerated interchange
// is the original one.
TEST(X12GenerationRoundTrip, X12ToXmlToX12ToXmlKeepsEveryValue) {
    TempDir dir(true);
    const std::string map = data_path("parser/generation/roundtrip837i.cfg");
    const std::string original_path = data_path("parser/generation/roundtrip837i.x12");
    EngineSettings settings;
    settings.map_name = map;
    settings.progress_mode = 1;
    settings.segment_line_breaks = true;

    // Each call reads the file written by the one before it, and the one map serves both
    // directions. The number of records has to stay 2 all along.
    ParseOutcome to_xml = CTL48400A({"X12,XML", original_path, "", "", dir / "1.xml"}, settings);
    ParseOutcome to_x12 = CTL48400A({"XML,X12", dir / "1.xml", "", "", dir / "2.x12"}, settings);
    ParseOutcome back = CTL48400A({"X12,XML", dir / "2.x12", "", "", dir / "2.xml"}, settings);
    EXPECT_EQ(to_xml.records, 2);
    EXPECT_EQ(to_x12.records, 2);
    EXPECT_EQ(back.records, 2);

    std::string xml1 = read_file(dir / "1.xml");
    std::string xml2 = read_file(dir / "2.xml");
    // Looks for single values before the two XML files are compared, as two files that both lack a
    // value would still be equal.
    for (const char* value :
         {"<BATCHREF>REF123</BATCHREF>", "<BILLZIP>62701</BILLZIP>", "<SUBADDR2>APT 4</SUBADDR2>",
          "<FREQUENCY>1</FREQUENCY>", "<OTHERDX1>R05</OTHERDX1>", "<IPROC2>80053</IPROC2>",
          "<IDOS2>20230102</IDOS2>", "<PAYERNAME>ACME INSURANCE</PAYERNAME>"})
        EXPECT_NE(xml1.find(value), std::string::npos) << value;
    EXPECT_EQ(xml2, xml1);

    std::string x12 = read_file(dir / "2.x12");
    EXPECT_TRUE(well_formed(x12));
    // Apart from the masked date and time this compares byte for byte, so the line breaks switched
    // on above are part of the comparison.
    EXPECT_EQ(mask_dates(x12), mask_dates(read_file(original_path)));
}

// The default 837I map of the mapping tool, generated on the spot: what its
// out-mapping templates make of a claim (the segments whose templates agree
// with the map's fields).
TEST(X12GenerationRoundTrip, GeneratedDefaultMapTemplates) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    // The map is generated under a relative name but read from dir below, so the test needs dir to
    // be the current folder at this point.
    ASSERT_EQ(CTLD48600Q("005010X223A2.cfg", 2), "005010X223A2.cfg");
    std::string xml =
        "<EXPORTDATA><CLAIM>"
        "<TRANSACTIONSETCODE>00</TRANSACTIONSETCODE><TRANSACTIONID>T1</TRANSACTIONID>"
        "<SUBMITTERNAME>SUBMITTER</SUBMITTERNAME><SUBMITTERID>S1</SUBMITTERID>"
        "<BILLINGPROVIDERNAME>HOSPITAL</BILLINGPROVIDERNAME>"
        "<BILLINGPROVIDERID>1234567893</BILLINGPROVIDERID>"
        "<SUBORDER>P</SUBORDER><SUBREL>18</SUBREL>"
        "<SUBLNAME>SMITH</SUBLNAME><SUBFNAME>JOHN</SUBFNAME><SUBID>W1</SUBID>"
        "<PAYERNAME>MEDICARE</PAYERNAME><PAYERID>00120</PAYERID>"
        "<CLAIMID>C1</CLAIMID><CLAIMAMT>100</CLAIMAMT><PRINCIPALDX>J069</PRINCIPALDX>"
        "<OTHERDX01>R05</OTHERDX01><OPOAIND1>Y</OPOAIND1>"
        "<IREVCODE01>0450</IREVCODE01><IPROCQUAL01>HC</IPROCQUAL01><IPROC01>99283</IPROC01>"
        "</CLAIM></EXPORTDATA>";
    write_file(dir / "c.xml", xml);
    Generated run = generate(dir, "XML", dir / "c.xml", dir / "005010X223A2.cfg");
    EXPECT_TRUE(well_formed(run.x12));
    std::string body = body_of(run.x12);
    // Searches for single segments and not for a whole body, so other segments may stand between
    // them. In "HI*ABF:R05:::::::Y" the indicator is the ninth component: the six empty ones
    // before it must be kept, or it would move to another meaning.
    for (const char* segment :
         {"BHT*0019*00*T1~", "NM1*41*2*SUBMITTER*****46*S1~", "HL*1**20*1~",
          "NM1*85*2*HOSPITAL*****XX*1234567893~", "HL*2*1*22*0~", "SBR*P*18~",
          "NM1*IL*1*SMITH*JOHN****MI*W1~", "NM1*PR*2*MEDICARE*****PI*00120~", "CLM*C1*100~",
          "HI*ABK:J069~", "HI*ABF:R05:::::::Y~", "LX*1~", "SV2*0450*HC:99283~"})
        EXPECT_NE(body.find(segment), std::string::npos) << segment << "\n" << body;
    EXPECT_NE(run.x12.find("~ST*837~"), std::string::npos);
}

// A segment as the loop rules name it: the identifier and its code (HL03 for
// an HL, element 1 otherwise), or the identifier alone.
bool segment_is(const std::vector<std::string>& elements, std::string_view name) {
    const std::size_t star = name.find('*');
    // Without a "*" star is npos, and substr then takes the whole name.
    if (elements[0] != name.substr(0, star)) return false;
    if (star == std::string_view::npos) return true;
    const std::size_t code = elements[0] == "HL" ? 3 : 1;
    return elements.size() > code && elements[code] == name.substr(star + 1);
}

// The loop structure of an interchange against the implementation guide's
// required segments: each loop (opened by its segment, ended by the next
// opener of the same or an outer loop) holds its required segments; HL
// segments count 1, 2, 3 ..., name an earlier HL as parent and say in HL04
// whether children follow; LX segments count 1, 2, 3 ... in every claim.
// A rule with `in_claim` opens its loop only between a CLM and the next HL
// (the other-payer SBR of a claim, not the subscriber's).
struct LoopRule {
    // Written the way segment_is reads it, as "HL*20" or just "CLM".
    std::string opener;
    // Smaller numbers are outer loops. An opener of greater depth does not end a loop, so what an
    // inner loop contains also counts for the outer one.
    int depth;
    std::vector<std::string> required;
    bool in_claim = false;
};

::testing::AssertionResult follows_guide(const std::string& x12,
                                         const std::vector<LoopRule>& rules) {
    // The elements are copied into strings because the checks below look ahead and back over the
    // whole interchange.
    std::vector<std::vector<std::string>> segments;
    x12::SegmentSplitter splitter(x12, '~');
    std::string_view s;
    while (splitter.next(s)) {
        segments.emplace_back();
        for (std::string_view e : split(s, '*')) segments.back().emplace_back(e);
    }
    // The flag is set between the two tests: an HL closes the claim before its own flag is taken,
    // a CLM opens it after. Neither of them counts as lying inside a claim; an SBR behind a CLM
    // does, the subscriber's SBR behind an HL does not.
    std::vector<bool> in_claim(segments.size());
    bool claim_open = false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i][0] == "HL") claim_open = false;
        in_claim[i] = claim_open;
        if (segments[i][0] == "CLM") claim_open = true;
    }
    // The first rule that matches wins, so the order of the rules matters if two could match one
    // segment. The pointer refers into the caller's rules and is null for a segment that opens no
    // loop.
    auto rule_of = [&](std::size_t at) -> const LoopRule* {
        for (const LoopRule& r : rules)
            if (segment_is(segments[at], r.opener) && (!r.in_claim || in_claim[at])) return &r;
        return nullptr;
    };
    std::vector<std::string> hl_numbers;
    int lx = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::vector<std::string>& seg = segments[i];
        if (seg[0] == "HL") {
            // Five elements are the identifier and HL01 to HL04; the test of the size comes first
            // because all of them are read below.
            if (seg.size() < 5 || seg[1] != std::to_string(hl_numbers.size() + 1))
                return ::testing::AssertionFailure() << "HL out of order at segment " << i;
            if (!seg[2].empty() &&
                std::find(hl_numbers.begin(), hl_numbers.end(), seg[2]) == hl_numbers.end())
                return ::testing::AssertionFailure() << "HL " << seg[1] << " has no parent";
            // Looking at the next HL is enough, since a first child directly follows its parent.
            // For HL*1 followed by HL*2*1 the code must be 1. If the next HL names another parent
            // or there is none, it must be 0.
            bool children = false;
            for (std::size_t j = i + 1; j < segments.size(); ++j)
                if (segments[j][0] == "HL") {
                    children = segments[j].size() > 2 && segments[j][2] == seg[1];
                    break;
                }
            if (seg[4] != (children ? "1" : "0"))
                return ::testing::AssertionFailure() << "HL " << seg[1] << " child code";
            // Added after the parent was looked up, so an HL that names itself as its parent is
            // reported.
            hl_numbers.push_back(seg[1]);
        }
        if (seg[0] == "CLM" || seg[0] == "CLP") lx = 0;
        // The counter advances for an LX that has a number to compare, because the size test comes
        // first. Since a CLM or CLP sets it back to 0, the next LX after one must be 1.
        if (seg[0] == "LX" && (seg.size() < 2 || seg[1] != std::to_string(++lx)))
            return ::testing::AssertionFailure() << "LX out of order at segment " << i;
        const LoopRule* rule = rule_of(i);
        if (!rule) continue;
        // Finds the end of the loop. For an HL*22 of depth 2 neither HL*23 nor CLM, both of depth
        // 3, ends it, so a claim under the patient still satisfies the subscriber's required CLM.
        // The next HL*22, an HL*20 or SE ends it.
        std::size_t end = i + 1;
        for (; end < segments.size(); ++end) {
            const LoopRule* next = rule_of(end);
            if ((next && next->depth <= rule->depth) || segments[end][0] == "SE") break;
        }
        // The search starts behind the opener, so a segment cannot serve as its own required one.
        // The order of the required segments is not tested.
        for (const std::string& required : rule->required) {
            bool found = false;
            for (std::size_t j = i + 1; j < end && !found; ++j)
                found = segment_is(segments[j], required);
            if (!found)
                return ::testing::AssertionFailure()
                       << rule->opener << " at segment " << i << " lacks " << required;
        }
    }
    return ::testing::AssertionSuccess();
}

// The segments of an interchange, line breaks dropped.
std::vector<std::string> segments_of(const std::string& x12) {
    std::vector<std::string> segments;
    x12::SegmentSplitter splitter(x12, '~');
    std::string_view s;
    while (splitter.next(s)) segments.emplace_back(s);
    return segments;
}

// The default maps of 837P, 837I, 837D and 835, of versions 5010 and 4010,
// carry an interchange through CSV (with its heading) and XML and back: the
// same loops, segments and values, with hierarchical levels (providers,
// subscribers, patients and the claims under them), the claims' other payers,
// line counters, envelope values, control numbers and counts rebuilt. Only
// the run's date and time differ.
TEST(X12GenerationRoundTrip, DefaultMapsThroughCsvAndXml) {
    // Rules shared by the three claim types. The SBR rule applies inside a claim and describes
    // another payer; the subscriber's own SBR is a required segment of HL*22 instead.
    const std::vector<LoopRule> claim = {
        {"ST", 0, {"BHT", "NM1*41", "PER", "NM1*40", "HL*20"}},
        {"HL*20", 1, {"NM1*85", "N3", "N4", "REF*EI"}},
        {"HL*22", 2, {"SBR", "NM1*IL", "NM1*PR", "CLM"}},
        {"HL*23", 3, {"PAT", "NM1*QC"}},
        {"SBR", 4, {"OI", "NM1*IL", "NM1*PR"}, true},
    };
    // Takes the shared rules by value and returns the longer copy, so one list can be extended for
    // several claim types without the additions mixing.
    auto with = [](std::vector<LoopRule> rules, std::initializer_list<LoopRule> more) {
        rules.insert(rules.end(), more);
        return rules;
    };
    // One more segment required in the header (ST) loop.
    auto header_with = [](std::vector<LoopRule> rules, const char* segment) {
        rules.front().required.push_back(segment);
        return rules;
    };
    // The ambulance locations with their addresses; an institutional line's
    // drug with its quantity, its adjudication by another payer with its date.
    const std::vector<LoopRule> professional = with(claim, {{"CLM", 3, {"HI", "LX"}},
                                                            {"NM1*PW", 4, {"N3", "N4"}},
                                                            {"NM1*45", 4, {"N3", "N4"}},
                                                            {"LX", 4, {"SV1", "DTP*472"}}});
    // LIN and SVD share depth 5 and lie inside a line: each ends the other, and the next LX ends
    // both.
    const std::vector<LoopRule> institutional =
        with(claim, {{"CLM", 3, {"DTP*434", "CL1", "HI", "NM1*71", "LX"}},
                     {"LX", 4, {"SV2"}},
                     {"LIN", 5, {"CTP"}},
                     {"SVD", 5, {"CAS", "DTP*573"}}});
    const std::vector<LoopRule> dental = with(claim, {{"CLM", 3, {"LX"}}, {"LX", 4, {"SV3"}}});
    const std::vector<LoopRule> remittance = {
        {"ST", 0, {"BPR", "TRN", "N1*PR", "N3", "N4", "N1*PE", "LX"}},
        {"LX", 1, {"CLP"}},
        {"CLP", 2, {"NM1*QC"}},
        {"SVC", 3, {}}};
    struct Case {
        int transaction;
        int version;
        const char* fixture;
        std::vector<LoopRule> rules;
    };
    const Case cases[] = {
        // A claim with a secondary payer (adjustments, amounts, outpatient
        // adjudication, other subscriber and payer with addresses, the payer's
        // paid date and references, among them a prior authorization the
        // claim itself has not), the subscriber's payer without an address;
        // a claim with ambulance pick-up (no name) and drop-off locations.
        {kMap837P, kVersion5010, "default_837p.x12", professional},
        // Two billing providers, two claims of one subscriber, a patient who
        // is not the subscriber, a subscriber under both providers, once as
        // the secondary payer's with the primary payer (no address) and the
        // tertiary payer (address, prior authorization) in the claim.
        {kMap837P, kVersion5010, "levels_837p.x12", professional},
        // The other payer's adjustments, amounts, subscriber address and
        // references; a line's drug and its adjudication (SVD, CAS, DTP 573)
        // while the payer's own loop has no paid date; an ICD principal
        // procedure with its date.
        {kMap837I, kVersion5010, "default_837i.x12", institutional},
        // The plan of each payer order (SBR03-09).
        {kMap837D, kVersion5010, "default_837d.x12", dental},
        // ISA14 "0", the claim frequency (CLP09).
        {kMap835, kVersion5010, "default_835.x12", header_with(remittance, "PER*BL")},
        {kMap837P, kVersion4010, "default_837p_4010.x12", header_with(professional, "REF*87")},
        // The home health certification (CR6), the admitting diagnosis in the
        // principal's HI, a line's drug with its unit price.
        {kMap837I, kVersion4010, "default_837i_4010.x12", header_with(institutional, "REF*87")},
        {kMap837D, kVersion4010, "default_837d_4010.x12", header_with(dental, "REF*87")},
        {kMap835, kVersion4010, "default_835_4010.x12", remittance},
    };
    for (const Case& c : cases) {
        const std::string source_path = data_path("parser/generation/" + std::string(c.fixture));
        const std::string source = read_file(source_path);
        // Tests the fixture itself first. Otherwise a source that breaks the rules would be
        // reported as a failure of the conversion.
        ASSERT_TRUE(follows_guide(source, c.rules)) << c.fixture;
        for (const char* flat : {"CSV", "XML"}) {
            SCOPED_TRACE(std::string(c.fixture) + " through " + flat);
            TempDir dir(true);
            // The map is built from the mapping tool's automatic options and written out, so a
            // change to the default maps is tested here without a fixture of its own.
            write_file(dir / "map.cfg",
                       build_map_body(automatic_map_options(c.transaction, c.version)));
            EngineSettings settings;
            settings.map_name = dir / "map.cfg";
            settings.progress_mode = 1;
            const std::string middle = dir / (std::string("claims.") + flat);
            // HO is passed in both directions. The heading written to the CSV file must be skipped
            // when it is read back, or the first record would be made of column names.
            ParseOutcome out =
                CTL48400A({std::string("X12,") + flat, source_path, "", "HO", middle}, settings);
            ParseOutcome back = CTL48400A(
                {std::string(flat) + ",X12", middle, "", "HO", dir / "back.x12"}, settings);
            EXPECT_TRUE(out.all_written() && back.all_written());
            const std::string x12 = read_file(dir / "back.x12");
            EXPECT_TRUE(well_formed(x12));
            EXPECT_TRUE(follows_guide(x12, c.rules));
            // Compares the whole list of segments, so one that is missing, added, moved or
            // renumbered fails. The date and time are masked on both sides, since the fixture has
            // its own.
            EXPECT_EQ(segments_of(mask_dates(x12)), segments_of(mask_dates(source)));
        }
    }
}

// ---------------------------------------------------------------------------

TEST(X12GenerationFailures, MissingInputsAndUnwritableOutputs) {
    TempDir dir(true);
    std::string map =
        map_text({"X12TRANSACTIONTYPE=837P", "VERSION=5010", "FIELD=ID,5", "SEGMENT=2,REF,$ID"});
    write_file(dir / "t.cfg", map);
    write_file(dir / "s.csv", "A\r\n");
    EngineSettings settings;
    settings.map_name = dir / "t.cfg";
    settings.progress_mode = 1;

    // A missing source must be noticed before the destination is created, so no empty output file
    // may be left behind.
    ParseOutcome missing =
        CTL48400A({"CSV,X12", dir / "none.csv", "", "", dir / "o.x12"}, settings);
    EXPECT_TRUE(missing.source_missing);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.x12"));

    // The folder "no/dir" does not exist, so opening the destination fails. That is reported in
    // the log and must also make all_written() false.
    ParseOutcome unwritable =
        CTL48400A({"CSV,X12", dir / "s.csv", "", "", dir / "no/dir/o.x12"}, settings);
    EXPECT_NE(unwritable.log.text().find(" - Destination could not be written : " +
                                         (dir / "no/dir/o.x12")),
              std::string::npos);
    EXPECT_FALSE(unwritable.all_written());

    // With source and destination the same, opening the output would empty the file before it is
    // read. The run has to be refused first, which the unchanged content shows.
    ParseOutcome onto_source =
        CTL48400A({"CSV,X12", dir / "s.csv", "", "", dir / "s.csv"}, settings);
    EXPECT_NE(onto_source.log.text().find(" - Destination is the source file : "),
              std::string::npos);
    EXPECT_EQ(read_file(dir / "s.csv"), "A\r\n");

    settings.map_name = dir / "absent.cfg";
    ParseOutcome no_map = CTL48400A({"XML,X12", dir / "s.csv", "", "", dir / "o.x12"}, settings);
    EXPECT_TRUE(no_map.map_missing);
    EXPECT_NE(no_map.log.text().find(" Mapping Error : .CFG Missing or Empty."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.x12"));
}

TEST(X12GenerationFailures, MapWithoutTemplatesGivesOnlyTheEnvelope) {
    TempDir dir(true);
    // The map has no SEGMENT lines and no VERSION. The records are still read and counted, SE01 is
    // 2 for ST and SE alone, and ISA12 becomes 00000.
    Generated run = generate_text(dir, "CSV", map_text({"X12TRANSACTIONTYPE=835", "FIELD=ID,5"}),
                                  "A,B\r\nC,D\r\n");
    EXPECT_TRUE(well_formed(run.x12));
    EXPECT_EQ(body_of(run.x12), "");
    EXPECT_NE(run.x12.find("~ST*835~SE*2~"), std::string::npos);
    EXPECT_EQ(run.x12.substr(84, 5), "00000");
    EXPECT_EQ(run.outcome.records, 2);
}

// ---------------------------------------------------------------------------

TEST(X12GenerationEngine, LogDebugLogAndProgressMeter) {
    TempDir dir(true);
    write_file(dir / "t.cfg", map_text({"KEYFIELD=CLM", "FIELD=ID,5", "FIELD=L1,5,,,,,,,,,1",
                                        "SEGMENT=2,REF,$ID", "SEGMENT=3,LX,&LX"}));
    std::string csv;
    // Three hundred records give the progress meter enough steps for the order of its values to be
    // worth testing.
    for (int i = 0; i < 300; ++i) csv += "R" + std::to_string(i) + ",X\r\n";
    write_file(dir / "s.csv", csv);
    // With map_log set no progress window may appear. The log, the debug file and the meter are
    // examined just in the run without it.
    for (bool map_log : {false, true}) {
        platform::ScriptedUi ui;
        platform::ScopedUi scoped(ui);
        EngineSettings settings;
        settings.map_name = dir / "t.cfg";
        settings.map_log = map_log;
        settings.debug = true;
        ParseOutcome outcome =
            CTL48400A({"CSV,X12", dir / "s.csv", "", "", dir / "o.x12"}, settings);
        if (map_log) {
            EXPECT_TRUE(ui.shown.empty());
            continue;
        }
        std::string log = test::mask_times(outcome.log.text());
        EXPECT_EQ(log.rfind("hh:mm:ss - Debug set to ON\r\nhh:mm:ss - Map File Set A to ", 0), 0u);
        // The 2 is the number of templates in the map, REF and LX, and not the number of segments
        // written, which would be 600 for 300 records.
        EXPECT_NE(log.find("hh:mm:ss - Segment Count =          2\r\n"), std::string::npos);
        EXPECT_TRUE(log.ends_with("hh:mm:ss - Maximum Service Line Count :          1\r\n"));
        // The name is relative, so the engine writes this file to the current folder, which has to
        // be the test's own.
        std::string debug = read_file("debug.log");
        EXPECT_NE(debug.find("- Records = 300\r\n"), std::string::npos);
        EXPECT_NE(debug.find(" Record 300\r\n"), std::string::npos);
        EXPECT_NE(debug.find("- Segment = REF*R0\r\n"), std::string::npos);

        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].title, "Please Stand By..");
        EXPECT_EQ(ui.shown[0].text, "Creating X12 files ");
        // The two passes share one scale, so the meter must not fall back when the second one
        // begins.
        EXPECT_TRUE(std::is_sorted(ui.progress_values.begin(), ui.progress_values.end()));
        EXPECT_NE(std::find(ui.progress_values.begin(), ui.progress_values.end(), 50),
                  ui.progress_values.end());
        EXPECT_EQ(ui.progress_values.back(), 100);
        EXPECT_FALSE(ui.progress_open_now);
    }
}

// The conversion front-end hands "CR" on: every segment ends with CR LF.
TEST(X12GenerationEngine, ConversionFrontEndWithLineBreaks) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    // The front end works on a copy in the temporary folder, not on the fixture itself.
    std::filesystem::copy_file(data_path("parser/generation/lines.xml"), dir / "lines.xml");
    std::filesystem::create_directory(dir / "out");
    FrontEndCall call;
    call.type = "XML,X12";
    call.source = dir / "lines.xml";
    // A folder, not a file: the output is expected in it under the source's name with the
    // extension x12.
    call.destination = dir / "out";
    call.options = "MAP=" + data_path("parser/generation/lines.cfg") + ",CR,ML";
    call.current_folder = dir.path();
    FrontEndResult result = CTLD48403(call);
    EXPECT_TRUE(result.ok()) << result.log.text();
    EXPECT_EQ(result.engine_runs, 1);
    std::string x12 = read_file(dir / "out/lines.x12");
    EXPECT_TRUE(well_formed(x12));
    // The golden file has no line breaks, so the expected text is made from it by adding CR LF
    // after each "~". Its date and time are already masked, which is why just the new output is
    // masked below.
    std::string expected_lines = read_file(data_path("parser/generation/lines_ml.x12"));
    std::string with_breaks;
    for (char c : expected_lines) {
        with_breaks += c;
        if (c == '~') with_breaks += "\r\n";
    }
    EXPECT_EQ(mask_dates(x12), with_breaks);
}

}  // namespace
}  // namespace zk
