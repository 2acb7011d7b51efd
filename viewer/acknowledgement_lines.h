// The lines of the acknowledgement view (997, 999) and of the message view
// (864, 275): header values, the error list and the report text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_table.h"

namespace zk::viewer {

// What the acknowledgement view shows. Each header value is the last one of
// the table.
struct Acknowledgement {
    // "Group Control Number :  ", "Transaction Set Control Number :  ",
    // "Transaction Set Acknowledgement Code :  ", "Transaction Set Error Code :  ".
    std::vector<std::string> set_lines;
    // "Interchange Acknowledgment Control Number :  " and the date-time, code
    // and note of the TA1.
    std::vector<std::string> interchange_lines;
    // "Acknowledgement Error Count :  <n>".
    std::string count_line;
    // The "Error Information" list: the set and group responses, then each
    // segment error with its element errors.
    std::vector<std::string> entries;
};
Acknowledgement acknowledgement_of(const SegmentTable& table);

// The acknowledgement text of an AK5, IK5 or AK9 segment: its code's text
// followed by " (Transaction Set Response)" or " (Functional Group Response)".
std::string acknowledgement_text(const SegmentTable& table, std::size_t r);
// TA105 through the interchange note list; empty for an unknown code.
std::string_view interchange_note_text(std::string_view code);

// The report: the four set lines, the four interchange lines, the count
// line, an empty line, then the list entries.
std::vector<std::string> acknowledgement_report(const SegmentTable& table);
// The report of "--report ... ack": the acknowledgement report, then the
// lines of the segments.
std::vector<std::string> acknowledgement_report_with_segments(const SegmentTable& table);

// The message view's second line: six blanks and element 2 of the last MIT.
std::string message_title(const SegmentTable& table);

}  // namespace zk::viewer
