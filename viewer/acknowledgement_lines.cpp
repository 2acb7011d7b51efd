/*
 * Turns a segment table into the texts of the acknowledgement and message views.
 * acknowledgement_of() walks the rows once, keeps the latest header values and gathers the error
 * lines; the reports arrange what it returns. Codes become texts through small fixed lists.
 * Nothing is kept between calls, so each report walks the table again.
 */
#include "viewer/acknowledgement_lines.h"

#include "common/text.h"
#include "viewer/code_lists.h"
#include "viewer/segment_view.h"

namespace zk::viewer {

namespace {

// Both views point at string literals, so a text found in a list stays valid for the whole run of
// the program.
struct Code {
    std::string_view code;
    std::string_view text;
};

// AK501, IK501 and AK901. "P" is the group response's "partially accepted".
constexpr Code kAcknowledgementCodes[] = {
    {"A", "Accepted"},
    {"E", "Accepted But Errors Were Noted"},
    {"M", "Rejected MAC"},
    {"P", "Partially Accepted, At Least One Transaction Set Was Rejected"},
    {"R", "Rejected Advised"},
    {"W", "Rejected Validity"},
    {"X", "Rejected Decryption"},
};

// TA104.
constexpr Code kInterchangeCodes[] = {
    {"A", "Accepted"},
    {"E", "Accepted But Errors Were Noted"},
    {"R", "Rejected"},
};

// TA105.
constexpr Code kInterchangeNotes[] = {
    {"000", "No Error"},
    {"001", "ICN Header Trailer Mismatch"},
    {"002", "Standard Not Supported"},
    {"003", "Version Not Supported"},
    {"004", "Segment Terminator Invalid "},
    {"005", "Invalid Interchange Sender ID Qualifier"},
    {"006", "Invald Interchange Sender ID"},
    {"007", "Invalid Interchange Receiver ID Qualifier"},
    {"008", "Invalid Interchange Receiver ID"},
    {"009", "Unknown Interchange Receiver ID"},
    {"010", "Invalid Auth Info Qualifier"},
    {"011", "Invalid Auth Info"},
    {"012", "Invalid Security Info Qualifier"},
    {"013", "Invalid Security Info"},
    {"014", "Invalid Interchange Date"},
    {"015", "Invalid Interchange Time"},
    {"016", "Invalid Interchange Standards ID"},
    {"017", "Invalid Interchange Version ID"},
    {"018", "Invalid Interchange Control Number"},
    {"019", "Invalid Acknowledgment Request"},
    {"020", "Invalid Test Indicator"},
    {"021", "Invalid Number of Included Groups"},
    {"022", "Invalid Control Structure"},
    {"023", "Improper End of File"},
    {"024", "Invalid Interchange Content"},
    {"025", "Duplicate Interchange Control Number"},
    {"026", "Invalid Data Elemnet Seperator"},
    {"027", "Invalid Component Element Seperator"},
    {"028", "Invalid Deferred Delivery Date Request"},
    {"029", "Invalid Deferred Delivery Time Request"},
    {"030", "Invalid Deferrred Delivery Time Code Request"},
    {"031", "Invalid Grade of Service Code"},
};

// Finds the first entry equal to the trimmed code. The match is exact: "005" finds its interchange
// note, while "5" gives an empty text, as does a code in the wrong case.
template <std::size_t N>
std::string_view text_of(const Code (&list)[N], std::string_view code) {
    std::string_view wanted = trim(code);
    for (const Code& c : list)
        if (c.code == wanted) return c.text;
    return {};
}

// The set response of a 997 (AK5) or 999 (IK5), and the group response (AK9).
bool is_set_response(std::string_view id) {
    return id == "AK5" || id == "IK5";
}
// Tells the rows acknowledgement_text() is meant for. It does not check this itself and would
// label another row a group response.
bool is_response(std::string_view id) {
    return is_set_response(id) || id == "AK9";
}

}  // namespace

// An AK5 with "A" gives "Accepted (Transaction Set Response)", an AK9 with "P" the partially
// accepted text and the group suffix. An unknown code leaves the suffix alone, with its leading
// blank.
std::string acknowledgement_text(const SegmentTable& table, std::size_t r) {
    return std::string(text_of(kAcknowledgementCodes, table.element(r, 1))) +
           (is_set_response(table.id(r)) ? " (Transaction Set Response)"
                                         : " (Functional Group Response)");
}

std::string_view interchange_note_text(std::string_view code) {
    return text_of(kInterchangeNotes, code);
}

Acknowledgement acknowledgement_of(const SegmentTable& table) {
    Acknowledgement ack;
    std::string group, set_control, response, set_error;
    std::string ta1_control, ta1_date_time, ta1_code, ta1_note;
    int errors = 0;
    bool has_units = false;
    // Segment and element errors are held back here because a 997 has its AK3 and AK4 rows before
    // the AK5, while the list shows the responses first.
    std::vector<std::string> unit_entries;
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::string id = table.id(r);
        auto el = [&](int n) { return table.element(r, n); };
        if (id == "AK1") {
            group = el(2);
        } else if (id == "AK2") {
            set_control = el(2);
        } else if (is_response(id)) {
            // Overwritten by each response row, so the header line shows the last one, set or
            // group. The entries keep them all.
            response = acknowledgement_text(table, r);
            // AK502/IK502 is where the set's syntax error code stands.
            if (is_set_response(id)) set_error = std::string(set_syntax_error_text(el(2)));
            ack.entries.push_back(response);
            // An empty line sets each response off from what follows.
            ack.entries.emplace_back();
        } else if (id == "TA1") {
            ta1_control = el(1);
            // Holds at least the blank between the two elements once a TA1 was read, even when
            // both are empty.
            ta1_date_time = el(2) + " " + el(3);
            ta1_code = std::string(text_of(kInterchangeCodes, el(4)));
            ta1_note = std::string(interchange_note_text(el(5)));
        } else if (id == "AK3" || id == "IK3") {
            has_units = true;
            // Only AK3 and IK3 rows raise the count, so the number also serves as the error count
            // of the header. A first row AK3*NM1*12*2010 gives "1) In Segment 12, Loop 2010, the
            // NM1".
            unit_entries.push_back(std::to_string(++errors) + ") In Segment " + el(2) + ", Loop " +
                                   el(3) + ", the " + el(1));
            unit_entries.push_back("   " + std::string(segment_syntax_error_text(el(4))) + ".");
        } else if (id == "AK4" || id == "IK4") {
            // Element errors carry no number of their own. They belong to the segment error above
            // them, which works because the rows are taken in table order. AK4*3*67 gives "element
            // 3" and then "element 67 of the transaction".
            has_units = true;
            unit_entries.push_back("   - Within this segment, element " + el(1));
            unit_entries.push_back("     which is element " + el(2) + " of the transaction,");
            unit_entries.push_back("     has " + std::string(element_syntax_error_text(el(3))) +
                                   ".");
            unit_entries.emplace_back();
        }
    }
    // Without segment or element errors the list still gets one empty line, so it is never empty,
    // even for a table without responses.
    if (has_units)
        ack.entries.insert(ack.entries.end(), unit_entries.begin(), unit_entries.end());
    else
        ack.entries.emplace_back();
    // A value whose segment did not occur stays empty and leaves its caption alone on the line.
    ack.set_lines = {"Group Control Number :  " + group,
                     "Transaction Set Control Number :  " + set_control,
                     "Transaction Set Acknowledgement Code :  " + response,
                     "Transaction Set Error Code :  " + set_error};
    // The date-time is shown only with a control number, so a TA1 lacking one leaves that line
    // bare.
    ack.interchange_lines = {"Interchange Acknowledgment Control Number :  " + ta1_control,
                             "Interchange Acknowledgement Date-Time :  " +
                                 (ta1_control.empty() ? std::string() : ta1_date_time),
                             "Interchange Acknowledgement Code : " + ta1_code,
                             "Interchange Acknowledgement Note :  " + ta1_note};
    ack.count_line = "Acknowledgement Error Count :  " + std::to_string(errors);
    return ack;
}

std::vector<std::string> acknowledgement_report(const SegmentTable& table) {
    Acknowledgement ack = acknowledgement_of(table);
    // The report starts with the set lines and puts the count behind the interchange lines,
    // whereas the dialog shows the count first and the set lines last. A change of order in one
    // does not reach the other.
    std::vector<std::string> lines = ack.set_lines;
    lines.insert(lines.end(), ack.interchange_lines.begin(), ack.interchange_lines.end());
    lines.push_back(ack.count_line);
    lines.emplace_back();
    lines.insert(lines.end(), ack.entries.begin(), ack.entries.end());
    return lines;
}

std::vector<std::string> acknowledgement_report_with_segments(const SegmentTable& table) {
    std::vector<std::string> lines = acknowledgement_report(table);
    std::vector<std::string> segments = data_segment_lines(table);
    // Follows the last list entry directly; no separating line is added here.
    lines.insert(lines.end(), segments.begin(), segments.end());
    return lines;
}

std::string message_title(const SegmentTable& table) {
    // Each MIT row replaces the title found before it. Without one the result is just the six
    // blanks.
    std::string title;
    for (std::size_t r = 0; r < table.size(); ++r)
        if (table.id(r) == "MIT") title = table.element(r, 2);
    return "      " + title;
}

}  // namespace zk::viewer
