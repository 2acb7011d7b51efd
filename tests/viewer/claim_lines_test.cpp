// The lines of the 837 claim list, "Load 997/999", the claim screen and the
// claims report.
#include "viewer/claim_lines.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "viewer/segment_view.h"
#include "viewer/viewer_fixture_files.h"

namespace zk::viewer {
namespace {

// Looks for a whole line, blanks included, at any position; the order of lines is not checked.
bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The values under a heading of the form view, without their indent;
// "missing" when the heading is not there.
std::vector<std::string> box_values(const std::vector<std::string>& lines,
                                    const std::string& heading) {
    // The heading must match exactly, trailing blank included, as in "Box 1 : Type of Coverage ".
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) return {"missing"};
    std::vector<std::string> values;
    // Reading ends at the first line without nine leading blanks, which is the next heading. A
    // shorter line ends it too, since its substr cannot equal nine blanks. A heading without
    // values therefore gives an empty list, which is different from "missing".
    for (++at; at != lines.end() && at->substr(0, 9) == std::string(9, ' '); ++at)
        values.push_back(at->substr(9));
    return values;
}

// `text` padded with blanks to `width`.
std::string col(std::string text, std::size_t width) {
    // Text longer than the width is cut, not kept, so an expected value must fit its column.
    text.resize(width, ' ');
    return text;
}

TEST(ClaimLines, ListHasOneLinePerSubscriberAndATotal) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    ViewerSettings settings;
    // The result is an optional because a user can stop the listing; without the progress window
    // it is dereferenced directly.
    ClaimList list = *claim_list(catalogue, settings);
    // The name fills 32 columns and the amount runs up to column 42, where the claim ID begins. A
    // subscriber with two claims gets one line with their count and sum instead of an ID.
    EXPECT_EQ(list.lines,
              (std::vector<std::string>{
                  col(col("P WASHINGTONIAN ANA L.", 32) + "125.00", 42) + "RFP-23-0001",
                  col(col("P OKAFOR DAVID ", 32) + "250.5", 42) + "RFP-23-0002",
                  col("P BROWN ROSE ", 32) + "Total 2 Claims $100.25",
              }));
    // Three lines stand for four claims: 125.00 + 250.5 + 100.25 = 475.75.
    EXPECT_EQ(list.status, "4 claims with a total of $475.75");
    EXPECT_EQ(claim_list_title(catalogue, "837", "5010"), "View X12 837 Version 5010 PROFESSIONAL");

    SegmentTable dental = test::fixture_table("claim837d.x12");
    ClaimCatalogue one(dental);
    EXPECT_EQ(claim_list(one, settings)->status, "1 claim with a total of $260.00");
    EXPECT_EQ(first_claim_type(one), "DENTAL");

    // The first three rows of a claim status file hold no claim, which gives a line saying so and
    // a zero total rather than an empty list.
    SegmentTable none = test::fixture_table("status277.x12").slice(0, 3);
    ClaimCatalogue empty(none);
    ClaimList nothing = *claim_list(empty, settings);
    EXPECT_EQ(nothing.lines, std::vector<std::string>{"No Claims Detected"});
    EXPECT_EQ(nothing.status, "0 claims with a total of $0.00");

    // Lines and total under the progress window, which can stop both.
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    std::optional<ClaimList> shown = claim_list(catalogue, settings, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lines, list.lines);
    EXPECT_EQ(shown->status, list.status);
    EXPECT_FALSE(ui.progress_values.empty());
    // The window must be closed both after a full run and after a cancelled one.
    EXPECT_FALSE(ui.progress_open_now);
    ui.cancel_at_percent = 30;
    // A cancelled run returns no list at all, not the lines gathered so far.
    EXPECT_FALSE(claim_list(catalogue, settings, true));
    EXPECT_FALSE(ui.progress_open_now);
}

TEST(ClaimLines, ConfiguredListCutsEachFieldToItsWidth) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    ViewerSettings settings =
        parse_viewer_settings("[X12837VIEWER]\r\nFIELD=SUBLNAME,10\r\nFIELD=CLAIMID\r\n");
    std::vector<std::string> lines = claim_list(catalogue, settings)->lines;
    ASSERT_EQ(lines.size(), 3u);
    // WASHINGTONIAN is cut to ten characters. CLAIMID has no width and is printed whole, with a
    // blank after it.
    EXPECT_EQ(lines[0], "WASHINGTON RFP-23-0001 ");
    EXPECT_EQ(lines[1], "OKAFOR    RFP-23-0002 ");
}

TEST(ClaimLines, LoadAcknowledgementMarksRowsAndRebuildsTheLines) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    // The marks are written into the table as notes on its rows. The catalogue was built earlier
    // and still shows them, so it reads from this same table, which has to outlive it.
    AcknowledgementMarks marks =
        mark_acknowledgement_errors(table, test::fixture_table("claim_ack997.x12"));
    EXPECT_TRUE(marks.found);
    EXPECT_EQ(marks.status, "Rejected Advised - One or more segments in error");
    // A claim without errors gets a line of its own, so the list keeps one line per subscriber.
    // Here the second has both a segment and an element error, the third a segment error alone.
    EXPECT_EQ(acknowledged_claim_lines(catalogue),
              (std::vector<std::string>{
                  col("P WASHINGTONIAN ANA L.", 32) + "No Errors Noted ",
                  col("P OKAFOR DAVID ", 32) + "Segment/Element Error ",
                  col("P BROWN ROSE ", 32) + "Segment Error Segment has data element errors",
              }));
    // AK302 counts from the ST: position 58 is the second subscriber's NM1.
    std::size_t st = 2;
    ASSERT_EQ(table.id(st), "ST");
    // The ST itself counts as position 1, so position 58 is 57 rows further on: row 2 + 57 = 59 of
    // the table.
    EXPECT_EQ(table.element(st + 57, 3), "OKAFOR");
    // Rows without a note give a null pointer, so this must stop the test before the note is read.
    ASSERT_NE(table.notes(st + 57), nullptr);
    EXPECT_EQ(table.notes(st + 57)->element, "Mandatory data element missing");
    EXPECT_EQ(catalogue.claim_fields(1)("SEGMENTNOTE"), "Segment has data element errors");

    // A 999: the CTX context follows the segment note.
    SegmentTable again = test::fixture_table("claim837p.x12");
    // A freshly loaded table is used, so the notes of the 997 cannot be mistaken for those of the
    // 999.
    marks = mark_acknowledgement_errors(again, test::fixture_table("claim_ack999.x12"));
    EXPECT_TRUE(marks.found);
    ASSERT_NE(again.notes(st + 57), nullptr);
    EXPECT_EQ(again.notes(st + 57)->segment,
              "Segment has data element errors CLM01:RFP-23-0002");
    EXPECT_EQ(again.notes(st + 57)->element, "Invalid code value");

    // An acknowledgement of another group marks nothing.
    SegmentTable other = test::fixture_table("claim837p.x12");
    marks = mark_acknowledgement_errors(other, test::fixture_table("ack997.x12"));
    EXPECT_FALSE(marks.found);
    EXPECT_EQ(marks.message, "The 997/999 for batch 4711 was not found in this file.");
    // The failed match must leave every row without a note, not just the ones the acknowledgement
    // names.
    for (std::size_t r = 0; r < other.size(); ++r) EXPECT_EQ(other.notes(r), nullptr);
}

TEST(ClaimLines, ScreenShowsThreeViews) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    ClaimCatalogue catalogue(table);
    ViewerSettings settings;
    std::vector<std::string> party =
        claim_screen_lines(catalogue, 0, 1, ClaimView::kByParty, settings);
    ASSERT_GE(party.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(party.begin(), party.begin() + 4),
              (std::vector<std::string>{"Subscriber:", "      ANA L WASHINGTONIAN",
                                        "      Female   Birthdate : 04/12/1984",
                                        "      ID : HHP100234"}));
    // These lines are searched for anywhere in the view, so sections may move without breaking the
    // test as long as their wording stays.
    for (const char* line : {"Primary Insurance Subscriber:", "SECONDARY Insurance Subscriber:",
                             "   Claim : ", "Claim ID : RFP-23-0001",
                             " Provider Signature On File : Y",
                             "             Accept Assignment : A",
                             "  Principal Diagnosis : J069", "     Other Diagnosis 2 : R05",
                             "               Service Code : 87880",
                             "                     Amount : 25.5"})
        EXPECT_TRUE(holds(party, line)) << line;
    // Sections without data are left out altogether. The first claim has no patient of its own and
    // so no Patient heading, while the second one has it.
    EXPECT_FALSE(holds(party, "TERTIARY Insurance Subscriber:"));
    EXPECT_FALSE(holds(party, "Patient:"));
    EXPECT_TRUE(holds(claim_screen_lines(catalogue, 1, 1, ClaimView::kByParty, settings),
                      "Patient:"));

    std::vector<std::string> loops =
        claim_screen_lines(catalogue, 0, 1, ClaimView::kByLoop, settings);
    ASSERT_GE(loops.size(), 2u);
    EXPECT_EQ(loops[0], "Loop 2000A : - Billing Pay-Provider Name");
    EXPECT_EQ(loops[1], "  -Loop 2010AA : -  Billing Provider : RIVERSIDE FAMILY PRACTICE");
    EXPECT_TRUE(holds(loops, "  - Loop 2000BA : Subscriber"));

    std::vector<std::string> form =
        claim_screen_lines(catalogue, 0, 1, ClaimView::kByForm, settings);
    ASSERT_GE(form.size(), 2u);
    EXPECT_EQ(form[0], "Box 1 : Type of Coverage ");
    EXPECT_EQ(form[1], "         Commercial Insurance Company");
    // The last box has a single value, so its heading is the line before the last.
    EXPECT_EQ(form[form.size() - 2], "Box 33B : Billing Provider NPI");
    EXPECT_EQ(form.back(), "         1234567893");
    // The subscriber is the patient when the claim has no patient of its own.
    EXPECT_EQ(box_values(form, "Box 2 : Patient's Name"),
              std::vector<std::string>{"WASHINGTONIAN ANA L"});
    std::vector<std::string> child =
        claim_screen_lines(catalogue, 1, 1, ClaimView::kByForm, settings);
    // The second claim names its own patient, so TINA is shown and not the subscriber DAVID.
    EXPECT_EQ(box_values(child, "Box 2 : Patient's Name"), std::vector<std::string>{"OKAFOR TINA"});

    // Every form: headings at the margin, each value nine blanks in; the
    // boxes filled from the claims.
    struct Box {
        const char* heading;
        std::vector<std::string> values;
    };
    struct Form {
        const char* file;
        const char* first;
        const char* last;
        std::vector<Box> boxes;
    };
    // An empty list of values means that the heading must be there with nothing under it, as for
    // Box 8. Box 24 gives one value per service line, and the gap in the LX numbers drops none of
    // them, while Box 21 joins all its diagnoses into one value.
    const Form forms[] = {
        {"claim837p.x12",
         "Box 1 : Type of Coverage ",
         "Box 33B : Billing Provider NPI",
         {// Box 24, one line per service line: LX 1, 2 and 4.
          {"Box 24A : Dates of Service", {"03 01 23 03 03 23", "03 01 23", "03 02 23"}},
          {"Box 24B : Place of Service", {"11", "11", "11"}},
          {"Box 24D : Procedures, Services, or Supplies", {"99213 25", "87880", "81002"}},
          {"Box 24E : Diagnosis Pointer", {"1:2", "1", "2"}},
          {"Box 24F : Charges", {"95", "25.5", "4.5"}},
          {"Box 9 : Other Insured's Name", {"WASHINGTONIAN MARCO"}},
          {"Box 21 : Diagnosis or Nature of Illness or Injury", {"J069 R509 R05"}},
          {"Box 25 : Federal Tax ID Number", {"371234567"}},
          {"Box 8 : Reserved for NUCC Use", {}}}},
        {"claim837i.x12",
         "Form Locator : 1 - Provider Name",
         "Form Locator : 83 - Other Physician ID",
         {{"Form Locator : 4 - Type of Bill", {"131"}},
          {"Form Locator : 6 - Statement Covers Period", {"20230101-20230105"}},
          {"Form Locator : 24 - Condition Code", {"01"}},
          {"Form Locator : 25 - Condition Code", {"02"}},
          {"Form Locator : 39 - Value Codes and Amounts", {"80 4", "A1 150.75"}},
          {"Form Locator : 40 - Value Codes and Amounts", {}},
          {"Form Locator : 42 - Revenue Code", {"0450", "0300"}},
          {"Form Locator : 47 - Total Charges", {"1200", "300.75"}},
          {"Form Locator : 67 - Principal Diagnosis Code", {"I10"}},
          {"Form Locator : 68 - Other Diagnosis Code", {"E119"}},
          {"Form Locator : 82 - Attending Physician ID", {"1098765432 HOUSE GREG"}},
          {"Form Locator : 83 - Other Physician ID", {"1098765433 YANG CRISTINA"}}}},
        {"claim837d.x12",
         "Box 1 : Type of Transaction ",
         "Box 58 : Additional Provider ID",
         {{"Box 27 : Tooth Number(s) or Letter(s)", {"30"}},
          {"Box 28 : Tooth Surface", {"M:O"}},
          {"Box 29 : Procedure Code", {"D2391", "D0120"}},
          {"Box 34A : Diagnosis Code(s)", {"K0252"}}}},
    };
    for (const Form& f : forms) {
        // Adds the file name to any failure below, since the same checks run for each form.
        SCOPED_TRACE(f.file);
        SegmentTable other = test::fixture_table(f.file);
        // Built on the table of this round, so both must stay in the loop body together.
        ClaimCatalogue claims(other);
        std::vector<std::string> lines =
            claim_screen_lines(claims, 0, 1, ClaimView::kByForm, settings);
        // Guards the access to the first line. A failure here ends the whole test, so the forms
        // after it are not tried.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], f.first);
        EXPECT_TRUE(holds(lines, f.last));
        const std::string indent(9, ' ');
        // A value line has exactly nine leading blanks: its tenth character must exist and must
        // not be a blank. The length is tested first so that the index stays in range.
        for (const std::string& line : lines)
            EXPECT_TRUE(line.substr(0, 4) == "Box " || line.substr(0, 13) == "Form Locator " ||
                        (line.substr(0, 9) == indent && line.size() > 9 && line[9] != ' '))
                << line;
        for (const Box& box : f.boxes)
            EXPECT_EQ(box_values(lines, box.heading), box.values) << box.heading;
    }
    // A subscriber with two claims shows both, each under its number.
    std::vector<std::string> both = unit_screen_lines(catalogue, 2, ClaimView::kByParty, settings);
    ASSERT_FALSE(both.empty());
    // The numbers start again at 1 for each subscriber, although these are the third and fourth
    // claims of the file.
    EXPECT_EQ(both[0], "Claim # :1");
    for (const char* line : {"Claim # :2", "Claim ID : RFP-23-0003", "Claim ID : RFP-23-0004"})
        EXPECT_TRUE(holds(both, line)) << line;
    // A subscriber with one claim gets the plain claim screen, without a number line above it.
    EXPECT_EQ(unit_screen_lines(catalogue, 0, ClaimView::kByParty, settings), party);
    // The views form a ring: from the third one the next step leads back to the first.
    EXPECT_EQ(next_claim_view(ClaimView::kByParty), ClaimView::kByLoop);
    EXPECT_EQ(next_claim_view(ClaimView::kByLoop), ClaimView::kByForm);
    EXPECT_EQ(next_claim_view(ClaimView::kByForm), ClaimView::kByParty);
}

TEST(ClaimLines, ReportListsEveryClaimThenTheSegments) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    std::vector<std::string> report =
        *claims_report_lines(table, ViewerSettings{}, ReportFormat::kText, true);
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report[0], "X12 837 Claims Report.");
    EXPECT_EQ(report[1], "Claim # :1");
    EXPECT_EQ(report[2], "Subscriber:");
    EXPECT_TRUE(holds(report, "Claim # :4"));
    // Unlike on the screen, the numbers run through the whole file, here from 1 to 4.
    EXPECT_FALSE(holds(report, "Claim # :5"));
    EXPECT_TRUE(holds(report, "Claim ID : RFP-23-0004"));
    // The interchange trailer closes the segment part. It is searched for within the line, so text
    // around the segment does not matter.
    EXPECT_NE(report.back().find("IEA*1*000004711"), std::string::npos) << report.back();

    // Under the progress window, which can stop it.
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    // Here false as the last argument brings up the progress window, whereas claim_list shows it
    // for true. The window must not change the lines.
    EXPECT_EQ(claims_report_lines(table, ViewerSettings{}, ReportFormat::kText, false), report);
    EXPECT_FALSE(ui.progress_values.empty());
    EXPECT_FALSE(ui.progress_open_now);
    ui.cancel_at_percent = 50;
    // Stopping gives no report at all, so a caller cannot take a partial one for complete.
    EXPECT_EQ(claims_report_lines(table, ViewerSettings{}, ReportFormat::kText, false),
              std::nullopt);
    EXPECT_FALSE(ui.progress_open_now);
}

// The HTML report opens with the file's count and total and a link to each
// claim and to the segments; each claim has its anchor and a way back up.
TEST(ClaimLines, HtmlReportLinksEveryClaim) {
    SegmentTable table = test::fixture_table("claim837p.x12");
    std::vector<std::string> html =
        *claims_report_lines(table, ViewerSettings{}, ReportFormat::kHtml, true);
    // Guards the six-line range taken from the start below.
    ASSERT_GE(html.size(), 9u);
    EXPECT_EQ((std::vector<std::string>(html.begin(), html.begin() + 6)),
              (std::vector<std::string>{
                  "<A NAME=\"0000\"></A><H2>X12 837 Claims Report.</H2><HR>",
                  "Claims in file=4", "Total claims amount=$475.75",
                  "<A HREF=\"#SEGMENTDATA\">[Segment Data]</A>",
                  "<A HREF=\"#1\">Claim 1 -  ANA L WASHINGTONIAN - Claim ID RFP-23-0001 - "
                  "Amount $125.00</A>",
                  "<A HREF=\"#2\">Claim 2 -  DAVID OKAFOR - Claim ID RFP-23-0002 - "
                  "Amount $250.5</A>"}));
    // The anchor names are the claim numbers and must match the links at the top: "#1" jumps to
    // the anchor "1". The way back leads to "0000", which is set in the report's first line.
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        EXPECT_TRUE(holds(html, "<HR><A NAME=\"" + n +
                                    "\"></A><A HREF=\"#0000\">[TOP]</A> - <B>Claim # :" + n +
                                    "</B>"))
            << k;
    }
    EXPECT_TRUE(holds(html, "Claim ID : RFP-23-0004"));
    EXPECT_TRUE(holds(html, "<HR><A NAME=\"SEGMENTDATA\"></A><A HREF=\"#0000\">[TOP]</A> - "
                            "<B>Segment Data</B>"));
    EXPECT_NE(html.back().find("IEA*1*000004711"), std::string::npos) << html.back();
    // Through the report frame the links stay links.
    std::string page = report_text(ReportFormat::kHtml, html, {"2024/01/02", "03:04:05"});
    EXPECT_NE(page.find("<A HREF=\"#4\">Claim 4 -  ROSE BROWN"), std::string::npos);
    EXPECT_NE(page.find("<A NAME=\"4\"></A>"), std::string::npos);
}

TEST(ClaimLines, SearchFindsTheNextLineInAnyCase) {
    std::vector<std::string> lines = {"a", "Bob", "cat", "BOBBY"};
    EXPECT_EQ(search_lines(lines, 0, "bob"), 1u);
    // The search begins after the given line, so starting on the match at 1 moves on to 3. Part of
    // a line is enough: "bob" is found in "BOBBY".
    EXPECT_EQ(search_lines(lines, 1, "bob"), 3u);
    EXPECT_EQ(search_lines(lines, 3, "bob"), std::nullopt);
}

}  // namespace
}  // namespace zk::viewer
