// The mapping tool's logic: the reading of field lines, the folder and its
// map files, Review, Notepad, interactive generation with scripted answers,
// and the Save Map dialog's write.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/files.h"
#include "common/text.h"
#include "mapgen/mapgen.h"
#include "mapgen/mapping_tool.h"
#include "platform/ui.h"
#include "support/test_support.h"
#include "test_helpers.h"

namespace zk {
namespace {

using test::crlf_lines;
using test::mask_times;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;
using Lines = std::vector<std::string>;

// A field row is read by position, its components separated by commas and counted from 1: name,
// width, segment, qualifier, qualifier position, element position, sub element, condition,
// occurrence, level, service line, description, data start, length, function, previous segment
// with its qualifier and position, and the toggle off field as the nineteenth. Labels are compared
// character by character, spacing included, so a reworded label in the tool has to change here
// too.
TEST(MappingToolDescription, FieldLinesInPlainWords) {
    struct Case {
        const char* row;
        Lines lines;
    };
    // Five lines are the minimum for a field row: the heading, the name, the width, the segment
    // type and the element position are listed even when empty. In the SOURCEFILE row the 5 is the
    // tenth component, so it comes out as the level. A row that does not begin with FIELD= yields
    // no lines, not an error.
    const Case cases[] = {
        {"FIELD=SUBLNAME,32,NM1,IL,2,3,,SUBID",
         {"Field Name ", "  SUBLNAME", "Width : 32", "Segment Type : NM1", "Qualifier : IL",
          "Qulifier Position : 2", "Element Position : 3", "Conditional Field", "  SUBID"}},
        // Lower case, blanks around: described all the same.
        {"  field=subid,16,nm1,il,2,9  ",
         {"Field Name ", "  subid", "Width : 16", "Segment Type : nm1", "Qualifier : il",
          "Qulifier Position : 2", "Element Position : 9"}},
        // Three components: the element position is shown empty.
        {"FIELD=A,1,NM1",
         {"Field Name ", "  A", "Width : 1", "Segment Type : NM1", "Element Position : "}},
        {"FIELD=", {"Field Name ", "  ", "Width : ", "Segment Type : ", "Element Position : "}},
        // Every component, and a twentieth that is not shown.
        {"FIELD=N,2,SV2,Q1:Q2,3,4,5,C,6,7,8,D E,9,10,F,HL,22,3,T,EXTRA",
         {"Field Name ",
          "  N",
          "Width : 2",
          "Segment Type : SV2",
          "Qualifier : Q1:Q2",
          "Qulifier Position : 3",
          "Element Position : 4",
          "Sub Element Position:5",
          "Conditional Field",
          "  C",
          "Occurence:6",
          "Level:7",
          "Service Line : 8",
          "Description",
          "D E",
          "Data Starting Position :9",
          "Length of Data:10",
          "Function ",
          "  F",
          "Previous Segment :HL",
          "Segment Qualifier :22",
          "Qualifier Position :3",
          "Toggle Off Field :T"}},
        // Empty optional components are skipped, later ones still shown.
        {"FIELD=SOURCEFILE,64,,,,,,,,5",
         {"Field Name ", "  SOURCEFILE", "Width : 64",
          "Segment Type : ", "Element Position : ", "Level:5"}},
        {"KEYFIELD=HL,,,22", {}},
        {"*********  276 Claim Status Inquiry Configuration", {}},
        {"X12TRANSACTIONTYPE=837I", {}},
        {"FIEL", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CTLD48600O(c.row), c.lines) << c.row;
}

// Takes its argument by value, so the tool's own list keeps its order. That matters because list
// indexes refer to positions in the unsorted list; comparisons go through this helper and do not
// depend on the order in which the folder is listed.
Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(MappingTool, FolderFilesAndFirstState) {
    TempDir dir(true);
    // Two of these names qualify. The extension is matched in either case (837I.cfg and B.CFG),
    // notes.txt has another extension, and a file called just cfg has no extension at all. The
    // directory folder.cfg, made next, has the right ending but is not a file and must stay out of
    // the list.
    for (const char* name : {"837I.cfg", "B.CFG", "notes.txt", "cfg"}) write_file(dir / name, "X");
    std::filesystem::create_directory(dir / "folder.cfg");
    std::filesystem::create_directory(dir / "maps");

    MappingTool tool(dir.path());
    EXPECT_EQ(tool.folder(), dir.path() + "/");
    EXPECT_EQ(tool.folder_caption(), "Working Folder : " + dir.path() + "/");
    EXPECT_EQ(sorted(tool.files()), (Lines{"837I.cfg", "B.CFG"}));
    // Before the first Review the rows hold one empty line, not an empty list, while the
    // description has no lines and the caption is blank.
    EXPECT_EQ(tool.rows(), Lines{""});
    EXPECT_EQ(tool.file_caption(), "");
    EXPECT_TRUE(tool.description().empty());
    EXPECT_EQ(tool.industry(), "X12N");

    // A relative folder lies under the current one; the separator is added once.
    EXPECT_EQ(MappingTool("maps").folder(), current_folder() + "/maps/");
    EXPECT_EQ(MappingTool(dir / "maps/").folder(), dir / "maps/");
    // An empty folder name stands for the current folder and also ends with exactly one separator.
    // Paths are built by appending the file name to this text, so the trailing separator has to be
    // there.
    EXPECT_EQ(MappingTool("").folder(), current_folder() + "/");
    EXPECT_TRUE(MappingTool("maps").files().empty());
}

TEST(MappingTool, ReviewLoadsTheRowsAndDescribesTheHighlightedOne) {
    TempDir dir(true);
    // This file mixes a comment row, a key row and field rows with CRLF breaks and leaves the last
    // row open; the second file uses bare line feeds. Both forms must split into the same clean
    // rows, without a carriage return left at the end.
    write_file(dir / "a.cfg",
               "* map\r\nKEYFIELD=CLM\r\nFIELD=CLAIMID,38,CLM,,,1\r\nFIELD=LAST,9,NM1,IL,2,3");
    write_file(dir / "lf.cfg", "FIELD=X,1,REF\nEND\n");
    MappingTool tool(dir.path());
    ASSERT_EQ(sorted(tool.files()), (Lines{"a.cfg", "lf.cfg"}));
    // List indexes count from 1, while files() is an ordinary vector counted from 0. The position
    // of a.cfg is looked up because the listing order is not fixed; with two files the other one
    // is then 3 - a, which gives 2 for 1 and 1 for 2.
    const int a = tool.files()[0] == "a.cfg" ? 1 : 2;

    tool.set_list_index(a);
    tool.review();
    EXPECT_EQ(tool.current_path(), dir / "a.cfg");
    EXPECT_EQ(tool.file_caption(), "Selected File : " + dir / "a.cfg");
    // The last line has no line break and is a row all the same.
    EXPECT_EQ(tool.rows(), (Lines{"* map", "KEYFIELD=CLM", "FIELD=CLAIMID,38,CLM,,,1",
                                  "FIELD=LAST,9,NM1,IL,2,3"}));
    // Loading highlights row 1, which is the comment row here, so there is nothing to describe
    // yet.
    EXPECT_TRUE(tool.description().empty());
    // Row 3 is the CLAIMID line, again counted from 1. Its fourth and fifth components are empty
    // and leave no line, and the sixth supplies element position 1.
    tool.set_row_index(3);
    EXPECT_EQ(tool.description(), (Lines{"Field Name ", "  CLAIMID", "Width : 38",
                                         "Segment Type : CLM", "Element Position : 1"}));
    tool.set_row_index(2);
    EXPECT_TRUE(tool.description().empty());

    // Row 2 was highlighted in the previous file. Review must put the highlight back on row 1,
    // otherwise the description would belong to the row END; the five lines expected below are
    // those of FIELD=X,1,REF, whose element position is empty.
    tool.set_list_index(3 - a);
    tool.review();
    EXPECT_EQ(tool.rows(), (Lines{"FIELD=X,1,REF", "END"}));
    EXPECT_EQ(tool.row_index(), 1);
    EXPECT_EQ(tool.description().size(), 5u);

    // A selection beyond the list takes the bare folder; the rows stay.
    tool.set_list_index(7);
    tool.review();
    EXPECT_EQ(tool.current_path(), dir.path() + "/");
    EXPECT_EQ(tool.file_caption(), "Selected File : " + dir.path() + "/");
    EXPECT_EQ(tool.rows(), (Lines{"FIELD=X,1,REF", "END"}));
}

TEST(MappingTool, NotepadOpensTheChosenFileInTheEditor) {
    TempDir dir(true);
    write_file(dir / "m.cfg", "FIELD=A,1,NM1\r\n");
    MappingTool tool(dir.path());
    {
        // The command true ends successfully without doing anything, so it serves as an editor
        // that returns at once. An empty string from notepad() means success. No list index is set
        // here, which shows that a new tool already points at the first file.
        ScopedEnv visual("VISUAL", "true");
        EXPECT_EQ(tool.notepad(), "");
        EXPECT_EQ(tool.current_path(), dir / "m.cfg");
    }
    // A program path that does not exist makes the start fail, and the failure comes back as a
    // non-empty text. The first setting of VISUAL has ended with its block, so the two do not
    // overlap.
    ScopedEnv visual("VISUAL", dir / "no-such-editor");
    EXPECT_NE(tool.notepad(), "");
    // An empty folder leaves the bare folder for the editor.
    TempDir empty;
    MappingTool none(empty.path());
    // This setting lies on top of the one above for the same variable. Locals are destroyed in
    // reverse order, so the inner one goes first.
    ScopedEnv editor("VISUAL", "true");
    EXPECT_EQ(none.notepad(), "");
    EXPECT_EQ(none.current_path(), empty.path() + "/");
}

// Scripted generation dialogs: they answer from queues (a number prompt with
// no scripted answer keeps the number shown) and note every dialog in the
// ScriptedUi's list, so questions and dialogs are seen in one order.
class ScriptedDialogs : public GenerationDialogs {
  public:
    // Keeps a reference to the ScriptedUi, which therefore has to outlive the dialogs. Several
    // ScriptedDialogs may share one ScriptedUi and then add to the same list.
    explicit ScriptedDialogs(platform::ScriptedUi& ui) : ui_(ui) {}

    // Answers are taken from the front and used up. When this queue or the versions queue is empty
    // the answer is 0, so a run that is meant to reach the later dialogs needs one entry in each.
    std::deque<int> transactions;
    std::deque<int> versions;
    std::deque<int> numbers;
    // "Continue" in Save Map saves; otherwise it is cancelled.
    bool save = false;
    // The map text as handed to Save Map, stored whether or not the dialog saves. It lets the
    // generated text be checked without anything being written to disk.
    std::string saved_text;
    int save_dialogs = 0;

    int choose_transaction(std::string_view title) override {
        ui_.shown.push_back({"transaction", "", std::string(title)});
        return next(transactions, 0);
    }
    // This dialog receives no title, so a fixed one is recorded here; the expected dialog lists
    // further down have to use the same words.
    int choose_version() override {
        ui_.shown.push_back({"version", "", "Select x12 Version Mapping Option"});
        return next(versions, 0);
    }
    // The proposed number is recorded as text, which is how the defaults of the prompts are
    // checked. It is also the answer once the queue is empty: with {3, 2, 0} the first three
    // prompts get those numbers and the fourth keeps its own.
    int ask_number(std::string_view prompt, int shown) override {
        ui_.shown.push_back({"number", std::to_string(shown), std::string(prompt)});
        return next(numbers, shown);
    }
    // The real SaveMap is constructed in both cases, but its save() runs only when save is set.
    // Cancelling returns the proposed path with the blanks around it removed, so a returned path
    // alone does not show that a file was written.
    std::string save_map(const std::string& proposed, const std::string& text) override {
        ++save_dialogs;
        ui_.shown.push_back({"save", proposed, "Save Map"});
        saved_text = text;
        SaveMap dialog(proposed, text);
        return save ? dialog.save(proposed) : std::string(trim(proposed));
    }

  private:
    // Takes the front answer, or gives back the fallback when none is left. The value is copied
    // before pop_front(), because the reference from front() is no longer valid after it.
    static int next(std::deque<int>& queue, int otherwise) {
        if (queue.empty()) return otherwise;
        int value = queue.front();
        queue.pop_front();
        return value;
    }
    platform::ScriptedUi& ui_;
};

// One scripted generation: the ScriptedUi installed, the dialogs choosing
// `transaction` and `version`, the questions answered from `answers`.
struct ScriptedRun {
    // Queues exactly one transaction and one version, enough for a single generation. The yes and
    // no answers are moved into the ui in the order in which the questions will come.
    ScriptedRun(int transaction, int version, std::deque<bool> answers) {
        dialogs.transactions = {transaction};
        dialogs.versions = {version};
        ui.answers = std::move(answers);
    }
    // The order of these members matters. The scope and the dialogs both refer to ui, so it must
    // be declared first: members are constructed in declaration order and destroyed in reverse,
    // and ui has to exist as long as the other two.
    platform::ScriptedUi ui;
    platform::ScopedUi scope{ui};
    ScriptedDialogs dialogs{ui};
};

// The current time in the form the map header shows. The clock may move on between the generation
// and this call, so texts holding it are compared through mask_times on both sides.
std::string now_text() {
    return date_mdy() + " " + time_hms();
}

TEST(InteractiveGeneration, AllYesAndCountsOneGiveTheAutomaticMapUnderTheHeader) {
    TempDir dir;
    // The answers in order: generate yes, include file no, then billing provider, billing provider
    // map, subscriber, patient, coverage and service provider, all yes. No numbers are queued, so
    // the counts stay as proposed.
    ScriptedRun run(kMap837I, kVersion5010, {true, false, true, true, true, true, true, true});
    ScriptedDialogs& dialogs = run.dialogs;

    const std::string folder = dir.path() + "/";
    EXPECT_EQ(CTL48600B(folder, "X12N", dialogs), folder + "005010X223A2.cfg");
    const MapOptions automatic = automatic_map_options(kMap837I, kVersion5010);
    EXPECT_EQ(mask_times(dialogs.saved_text),
              mask_times(map_header_block(automatic, now_text()) + build_map_body(automatic)));
    const Lines lines = crlf_lines(dialogs.saved_text);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[4], "********* X12 Version 5010");
    EXPECT_EQ(lines[5], "********* 837I Claim Submission Configuration");
    EXPECT_EQ(lines[8], "X12TRANSACTIONTYPE=837I");
    EXPECT_TRUE(test::has_line(lines, "FIELD=OTHERDX01,7,HI,ABF:BF,2,1,2,SUBID"));
    // Nothing is written before Save Map's "Continue".
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(InteractiveGeneration, QuestionsAndCountsInTheirOrder) {
    struct Case {
        int transaction;
        int version;
        std::vector<std::pair<std::string, std::string>> asked;  // (kind, title) after the
                                                                 // include file question
    };
    using P = std::pair<std::string, std::string>;
    const P billing{"question", "INCLUDE BILLING PROVIDER"},
        batch{"question", "BILLING PROVIDER MAP"}, subscriber{"question", "INCLUDE SUBSCRIBER"},
        patient{"question", "INCLUDE PATIENT"}, coverage{"question", "INCLUDE COVERAGE"},
        service{"question", "INCLUDE SERVICE PROVIDER"},
        adjustments{"question", "INCLUDE PROVIDER ADJUSTMENTS"};
    auto count = [](const char* prompt) { return P{"number", prompt}; };
    const std::vector<P> codes837i = {billing,
                                      batch,
                                      subscriber,
                                      patient,
                                      coverage,
                                      service,
                                      count("Number of Other Diagnosis Segments"),
                                      count("Number of Other Procedure Segments"),
                                      count("Number of Occurence Span Segments"),
                                      count("Number of Occurence Codes Segments"),
                                      count("Number of Value Codes Segments"),
                                      count("Number of Condition Code Segments"),
                                      count("Number of Treatment Code Segments")};
    // The institutional map asks seven counts for version 4010 and for the transaction based form;
    // version 5010 asks two more at the end, for admitting diagnoses and visit reasons.
    std::vector<P> codes837i_5010 = codes837i;
    codes837i_5010.push_back(count("Number of Admitting Diagnosis Code Segments"));
    codes837i_5010.push_back(count("Number of Visit Reason Segments"));
    const Case cases[] = {
        {kMap837I, kVersion5010, codes837i_5010},
        {kMap837I, kVersion4010, codes837i},
        {kMap837I, kVersionTransactionBased, codes837i},
        {kMap835,
         kVersion5010,
         {subscriber, patient, service, adjustments,
          count("Number of Provider Adjustment Segments")}},
        {kMap271, kVersion4010, {count("Number Message Segments")}},
        {kMap837P, kVersion5010, {subscriber, coverage, patient, service}},
        {kMap837D, kVersion4010, {subscriber, coverage, patient, service}},
        {kMap276, kVersion5010, {}},
        {kMap278Response, kVersion5010, {}},
        {kMap820, kVersionTransactionBased, {}},
    };
    for (const Case& c : cases) {
        // Generate; no include file; every other question yes.
        ScriptedRun run(c.transaction, c.version, {true, false});
        platform::ScriptedUi& ui = run.ui;
        ScriptedDialogs& dialogs = run.dialogs;
        EXPECT_EQ(CTL48600B("/maps/", "X12N", dialogs),
                  "/maps/" + default_map_file(c.transaction, c.version));

        // Every complete generation opens with these five dialogs and closes with Save Map. The
        // fixed start is what makes the indexes below valid: 3 is the number of service lines, 4
        // the include file question and 5 the first question that depends on the transaction.
        std::vector<P> expected = {{"question", "WARNING"},
                                   {"transaction", "Generate X12N Configuration"},
                                   {"version", "Select x12 Version Mapping Option"},
                                   count("Number of Service Lines"),
                                   {"question", "Service Line Include"}};
        expected.insert(expected.end(), c.asked.begin(), c.asked.end());
        expected.push_back({"save", "Save Map"});
        std::vector<P> seen;
        for (const auto& s : ui.shown) seen.push_back({s.kind, s.title});
        EXPECT_EQ(seen, expected) << c.transaction << " " << c.version;
        EXPECT_EQ(ui.shown[0].text, "Generate New Map?");
        EXPECT_EQ(ui.shown[3].text, "10");
        EXPECT_EQ(ui.shown[4].text, "Do you have a Service Line Include File?");
        EXPECT_EQ(ui.shown.back().text, "/maps/" + default_map_file(c.transaction, c.version));
        for (const auto& s : ui.shown) {
            if (s.kind == "number" && s.title != "Number of Service Lines") {
                EXPECT_EQ(s.text, "1") << s.title;
            }
        }
        if (c.transaction == kMap837I) {
            EXPECT_EQ(ui.shown[5].text, "Include Billing Provider Information?");
        }
        // For the 835 the entries 5, 6 and 7 are subscriber, patient and service provider, so the
        // adjustments question is entry 8.
        if (c.transaction == kMap835) {
            EXPECT_EQ(ui.shown[8].text, "Include Provider Adjustments?");
        }
    }
}

TEST(InteractiveGeneration, AnswersShapeTheMap) {
    // Generate; no include file; billing provider no (batch not asked);
    // subscriber yes, patient no, coverage yes, service provider no.
    ScriptedRun run(kMap837I, kVersion4010, {true, false, false, true, false, true, false});
    platform::ScriptedUi& ui = run.ui;
    ScriptedDialogs& dialogs = run.dialogs;
    // 3 service lines; 2 other diagnoses, no other procedures, the rest as shown.
    dialogs.numbers = {3, 2, 0};
    CTL48600B("/m/", "X12N", dialogs);
    // The expected options are written out by hand and not derived from the answers. Whatever is
    // left unset must give the same text as a declined question or a kept count, so a change to
    // the defaults of MapOptions shows up in this comparison.
    MapOptions expected;
    expected.transaction = kMap837I;
    expected.version = kVersion4010;
    expected.service_lines = 3;
    expected.subscriber = true;
    expected.coverage = true;
    expected.other_diagnosis = 2;
    expected.other_procedure = 0;
    EXPECT_EQ(mask_times(dialogs.saved_text),
              mask_times(map_header_block(expected, now_text()) + build_map_body(expected)));
    EXPECT_NE(dialogs.saved_text,
              map_header_block(automatic_map_options(kMap837I, kVersion4010), now_text()) +
                  build_map_body(automatic_map_options(kMap837I, kVersion4010)));
    for (const auto& s : ui.shown) EXPECT_NE(s.title, "BILLING PROVIDER MAP");

    // 835 without provider adjustments: their count is not asked and stays 0.
    ScriptedRun run835(kMap835, kVersionTransactionBased, {true, false, true, true, true, false});
    ScriptedDialogs& d835 = run835.dialogs;
    EXPECT_EQ(CTL48600B("/m/", "X12N", d835), "/m/835.cfg");
    MapOptions o835;
    o835.transaction = kMap835;
    o835.version = kVersionTransactionBased;
    o835.subscriber = o835.patient = o835.service_provider = true;
    EXPECT_EQ(mask_times(d835.saved_text),
              mask_times(map_header_block(o835, now_text()) + build_map_body(o835)));
    // The header names the bare file, without the folder /m/ that is part of the returned path.
    EXPECT_EQ(crlf_lines(d835.saved_text)[3], "********* File Name : 835.cfg");
}

TEST(InteractiveGeneration, IncludeFileTextGoesIntoTheMap) {
    TempDir dir;
    write_file(dir / "include.txt", "FIELD=EXTRA,5,EB,,,9\r\n");
    // The second pass picks a file that does not exist. Its map must equal one without include
    // text: the failed read is not an error, and generation still goes on to Save Map.
    for (bool present : {true, false}) {
        ScriptedRun run(kMap271, kVersion5010, {true, true});
        platform::ScriptedUi& ui = run.ui;
        ScriptedDialogs& dialogs = run.dialogs;
        ui.chosen_paths = {present ? dir / "include.txt" : dir / "missing.txt"};
        CTL48600B(dir.path() + "/", "X12N", dialogs);
        MapOptions o;
        o.transaction = kMap271;
        o.version = kVersion5010;
        if (present) o.include_text = "FIELD=EXTRA,5,EB,,,9\r\n";
        EXPECT_EQ(mask_times(dialogs.saved_text),
                  mask_times(map_header_block(o, now_text()) + build_map_body(o)));
        const auto chooser = std::find_if(ui.shown.begin(), ui.shown.end(),
                                          [](const auto& s) { return s.kind == "file"; });
        ASSERT_NE(chooser, ui.shown.end());
        EXPECT_EQ(chooser->title, "Select the Mapping Service Line Include file to use.");
        EXPECT_EQ(chooser->text, "*.*");
    }
}

// The number of dialogs grows with the step at which the run stops: 1 for the first question
// alone, 2 with the transaction dialog, 3 with the version dialog. An empty result means that no
// map was made, which differs from a cancelled Save Map, where a path is returned.
TEST(InteractiveGeneration, DeclinedOrClosedDialogsEndWithoutSaveMap) {
    struct Case {
        const char* what;
        bool generate;
        int transaction;
        int version;
        std::size_t dialogs_shown;
    };
    const Case cases[] = {
        {"Generate New Map? No", false, kMap837I, kVersion5010, 1},
        {"transaction dialog closed", true, kMapNone, kVersion5010, 2},
        {"version dialog closed", true, kMap837P, kVersionNotChosen, 3},
    };
    for (const Case& c : cases) {
        ScriptedRun run(c.transaction, c.version, {c.generate});
        platform::ScriptedUi& ui = run.ui;
        ScriptedDialogs& dialogs = run.dialogs;
        EXPECT_EQ(CTL48600B("/m/", "X12N", dialogs), "") << c.what;
        EXPECT_EQ(dialogs.save_dialogs, 0) << c.what;
        EXPECT_EQ(ui.shown.size(), c.dialogs_shown) << c.what;
    }
}

TEST(SaveMap, StatusAndOverwriteAskedOnce) {
    TempDir dir(true);
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    write_file(dir / "old.cfg", "OLD");

    SaveMap fresh(dir / "new.cfg", "NEW\r\n");
    EXPECT_EQ(fresh.status(), "File Not Present ");
    // Blanks around the typed path are removed before writing, and the trimmed path is returned.
    // The file is new, so no question may appear.
    EXPECT_EQ(fresh.save("  " + dir / "new.cfg" + "   "), dir / "new.cfg");
    EXPECT_EQ(read_file(dir / "new.cfg"), "NEW\r\n");
    EXPECT_TRUE(ui.shown.empty());
    // The status stays as it was when the dialog opened.
    EXPECT_EQ(fresh.status(), "File Not Present ");

    SaveMap over(dir / "old.cfg  ", "REPLACED");
    EXPECT_EQ(over.status(), "File Present ");
    ui.answers = {false};
    // Refusing to overwrite still returns the path while the old content stays. A caller can't
    // tell from the return value whether the file was replaced.
    EXPECT_EQ(over.save(dir / "old.cfg"), dir / "old.cfg");
    EXPECT_EQ(read_file(dir / "old.cfg"), "OLD");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].title, "OVERWRITE?");
    EXPECT_EQ(ui.shown[0].text, "Replace " + dir / "old.cfg" + " ?");
    // The answer is not remembered. Saving again from the same dialog asks a second time, which
    // brings the list to two entries.
    ui.answers = {true};
    over.save(dir / "old.cfg");
    EXPECT_EQ(read_file(dir / "old.cfg"), "REPLACED");
    EXPECT_EQ(ui.shown.size(), 2u);
}

TEST(MappingTool, GenerateSavesListsAndShowsTheNewMap) {
    TempDir dir(true);
    write_file(dir / "005010X223A2.cfg", "OLD MAP\r\n");
    write_file(dir / "a.cfg", "A\r\n");
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    MappingTool tool(dir.path());
    ASSERT_EQ(tool.files().size(), 2u);

    // Saving over the existing map asks once; No keeps the old map.
    ScriptedDialogs refused(ui);
    refused.save = true;
    refused.transactions = {kMap837I};
    refused.versions = {kVersion5010};
    ui.answers = {true, false};
    // Six includes are asked for an 837I when the billing provider is accepted. The number must
    // match exactly, because the next queued answer, the No, has to land on the overwrite question
    // and not on an include.
    ui.answers.insert(ui.answers.end(), 6, true);
    ui.answers.push_back(false);  // OVERWRITE?
    tool.generate(refused);
    EXPECT_EQ(read_file(dir / "005010X223A2.cfg"), "OLD MAP\r\n");
    EXPECT_EQ(std::count_if(ui.shown.begin(), ui.shown.end(),
                            [](const auto& s) { return s.title == "OVERWRITE?"; }),
              1);
    // After the refusal the tool still selects the proposed file and loads it from disk, so the
    // rows show the old map and not the text that was generated.
    EXPECT_EQ(tool.file_caption(), "Selected File : " + dir / "005010X223A2.cfg");
    EXPECT_EQ(tool.rows(), Lines{"OLD MAP"});

    // A new name: saved without asking, listed, highlighted and reviewed.
    ui.shown.clear();
    ScriptedDialogs saved(ui);
    saved.save = true;
    saved.transactions = {kMap276};
    saved.versions = {kVersionTransactionBased};
    // The 276 has no include questions, so these two answers cover the whole run; the path is new
    // and brings no overwrite question either.
    ui.answers = {true, false};
    tool.generate(saved);
    for (const auto& s : ui.shown) EXPECT_NE(s.title, "OVERWRITE?");
    EXPECT_EQ(sorted(tool.files()), (Lines{"005010X223A2.cfg", "276.cfg", "a.cfg"}));
    EXPECT_EQ(tool.files()[static_cast<std::size_t>(tool.list_index() - 1)], "276.cfg");
    EXPECT_EQ(tool.current_path(), dir / "276.cfg");
    EXPECT_EQ(tool.rows(), crlf_lines(read_file(dir / "276.cfg")));
    // The transaction based form has no version line in its header. The description therefore
    // stands at index 4, one line earlier than in a 5010 map, where it is at 5.
    EXPECT_EQ(tool.rows()[4], "*********  276 Claim Status Inquiry Configuration");

    // Declined: nothing changes.
    ScriptedDialogs declined(ui);
    ui.answers = {false};
    tool.generate(declined);
    EXPECT_EQ(tool.current_path(), dir / "276.cfg");
    EXPECT_EQ(declined.save_dialogs, 0);
}

}  // namespace
}  // namespace zk
