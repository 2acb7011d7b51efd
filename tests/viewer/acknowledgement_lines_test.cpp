/*
 * Checks the text the viewer makes from acknowledgement and message sets, without opening a
 * window. Segments come from fixture files or from short interchanges built in the test, and the
 * resulting lines are compared whole, blanks and empty lines included. The full report is checked
 * once; the other tests look at its separate parts: set lines, interchange lines, count line and
 * entries. Unknown codes and absent segments must leave the labels in place with no text after
 * them.
 */
#include "viewer/acknowledgement_lines.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

// Keeps only the table of the load result, so a file that did not load shows up as wrong lines in
// the test that uses it.
SegmentTable fixture(const char* name) {
    return CTL39400B(std::string(ZK_TEST_DATA) + "/viewer/" + name, true).table;
}

using Lines = std::vector<std::string>;

TEST(AcknowledgementLines, A997WithASegmentAndAnElementError) {
    SegmentTable table = fixture("ack997.x12");
    // The report is the four set lines, the four interchange lines, the count line, an empty line
    // and then the entries. The count is 1 because the responses listed among the entries are not
    // errors.
    EXPECT_EQ(
        acknowledgement_report(table),
        (Lines{"Group Control Number :  905", "Transaction Set Control Number :  0002",
               // The AK9 follows the AK5s: the group's response is the last one.
               "Transaction Set Acknowledgement Code :  Partially Accepted, At Least One "
               "Transaction Set Was Rejected (Functional Group Response)",
               // The last AK5 accepts its set: no AK502.
               "Transaction Set Error Code :  ",
               "Interchange Acknowledgment Control Number :  000000905",
               "Interchange Acknowledgement Date-Time :  240112 0830",
               "Interchange Acknowledgement Code : Accepted",
               "Interchange Acknowledgement Note :  No Error", "Acknowledgement Error Count :  1",
               "", "Rejected Advised (Transaction Set Response)", "",
               "Accepted (Transaction Set Response)", "",
               "Partially Accepted, At Least One Transaction Set Was Rejected (Functional "
               "Group Response)",
               "", "1) In Segment 22, Loop 2300, the CLM", "   Segment has data element errors.",
               "   - Within this segment, element 5:1",
               "     which is element 1331 of the transaction,", "     has Invalid code value.",
               ""}));
}

TEST(AcknowledgementLines, A999WithContextSegmentsAndItsSetResponse) {
    Acknowledgement ack = acknowledgement_of(fixture("ack999.x12"));
    EXPECT_EQ(ack.set_lines,
              (Lines{"Group Control Number :  17", "Transaction Set Control Number :  0001",
                     "Transaction Set Acknowledgement Code :  Rejected Advised (Functional Group "
                     "Response)",
                     // IK502 of the IK5.
                     "Transaction Set Error Code :  One or more segments in error"}));
    // No TA1: the interchange lines keep their labels alone.
    EXPECT_EQ(
        ack.interchange_lines,
        (Lines{"Interchange Acknowledgment Control Number :  ",
               "Interchange Acknowledgement Date-Time :  ", "Interchange Acknowledgement Code : ",
               "Interchange Acknowledgement Note :  "}));
    // Two segment errors, so two numbered entries. An entry with an element error ends with an
    // empty line, as the first does here; the second has only a segment error, so the list ends
    // without one.
    EXPECT_EQ(ack.count_line, "Acknowledgement Error Count :  2");
    // The CTX segments belong to their IK3 and add no entries.
    EXPECT_EQ(ack.entries,
              (Lines{"Rejected Advised (Transaction Set Response)", "",
                     "Rejected Advised (Functional Group Response)", "",
                     "1) In Segment 8, Loop 2010BA, the NM1", "   Segment has data element errors.",
                     "   - Within this segment, element 9",
                     "     which is element 67 of the transaction,", "     has Invalid code value.",
                     "", "2) In Segment 15, Loop 2300, the REF", "   Mandatory segment missing."}));
}

TEST(AcknowledgementLines, NoErrorsGiveOneEmptyEntryAndUnknownCodesEmptyTexts) {
    // The TA1 carries the code Q and the note 777, and the AK5 the code Q and the error 99. None
    // of them has a text, while the segments themselves are present.
    std::string text = test::isa() + "TA1*000000001*240101*1200*Q*777~" +
                       "GS*FA*S*R*20240101*1200*1*X*005010X231A1~" +
                       test::set("997", "0001", {"AK1*HC*1", "AK2*837*0001", "AK5*Q*99"}) +
                       "GE*1*1~IEA*1*000000001~";
    Acknowledgement ack = acknowledgement_of(load_segments(text).table);
    // The unknown response leaves only its suffix, with the blank in front, and its empty line.
    // The third, empty string is the entry that stands in when there are no errors.
    EXPECT_EQ(ack.entries, (Lines{" (Transaction Set Response)", "", ""}));
    EXPECT_EQ(ack.count_line, "Acknowledgement Error Count :  0");
    // Index 3 is the error code line. The label ends in two blanks with nothing after them, the
    // same as for an accepted set.
    EXPECT_EQ(ack.set_lines[3], "Transaction Set Error Code :  ");
    EXPECT_EQ(ack.interchange_lines[2], "Interchange Acknowledgement Code : ");
    EXPECT_EQ(ack.interchange_lines[3], "Interchange Acknowledgement Note :  ");
    // The blank at the end belongs to the text. A code without a note gives an empty string.
    EXPECT_EQ(interchange_note_text("004"), "Segment Terminator Invalid ");
    EXPECT_EQ(interchange_note_text("31"), "");
}

TEST(AcknowledgementLines, MessageTitleIsTheLastMitsSecondElement) {
    EXPECT_EQ(message_title(fixture("message864.x12")), "      CLAIM REJECTION REPORT");
    // Both MIT segments have a title as second element; the later one replaces the earlier, and
    // "A" and "B" are not used.
    SegmentTable two =
        load_segments(
            test::interchange({test::set("864", "1", {"MIT*A*FIRST", "MSG*X", "MIT*B*SECOND"})}))
            .table;
    EXPECT_EQ(message_title(two), "      SECOND");
    // A set without any MIT still gives the six blanks that otherwise stand in front of the title.
    SegmentTable none =
        load_segments(test::interchange({test::set("275", "1", {"BGN*11*1"})})).table;
    EXPECT_EQ(message_title(none), "      ");
}

}  // namespace
}  // namespace zk::viewer
