// The lines of the 837 claim views: the claim list with its status line,
// the marks "Load 997/999" puts on the rows, the claim screen in its three
// views, and the claims report.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/claim_fields.h"
#include "viewer/report_frame.h"
#include "viewer/segment_table.h"
#include "viewer/viewer_settings.h"

namespace zk::viewer {

// The claim list: one line per claim unit (from the "[X12837VIEWER]" fields
// when the settings give some), or the single line "No Claims Detected"; and
// its status line "<n> claim with a total of $<sum>" / "<n> claims with a
// total of $<sum>", n the claims of all units, sum their CLM02 amounts. Both
// come from one pass over the units, with `show_progress` under the progress
// window; none when the user stopped it.
struct ClaimList {
    std::vector<std::string> lines;
    std::string status;
};
std::optional<ClaimList> claim_list(const ClaimCatalogue& catalogue, const ViewerSettings& settings,
                                    bool show_progress = false);
// The list window's title: "View X12 <st01> Version <version> <claim type>",
// the claim type that of the first claim.
std::string claim_list_title(const ClaimCatalogue& catalogue, std::string_view st01,
                             std::string_view version);
// The claim type of the first claim, upper-cased ("PROFESSIONAL" ...).
std::string first_claim_type(const ClaimCatalogue& catalogue);

// "Load 997/999" over the rows of `claims` (the viewed set): the
// acknowledgement group of `ack` whose AK102 is the GS06 of `claims` marks
// each reported segment's row with the segment error text (AK304/IK304, a
// 999's CTX context appended) and the element error text (AK403/IK403). The
// row of a segment is found from the ST of the acknowledged set (AK202/IK...
// matched with ST02; the first ST when no set matches) and the reported
// position (AK302: the ST is position 1).
struct AcknowledgementMarks {
    bool found = false;   // the group is in the acknowledgement file
    std::string status;   // the set's acknowledgement text, for the status line
    std::string message;  // "The 997/999 for batch <GS06> was not found in this file."
};
AcknowledgementMarks mark_acknowledgement_errors(SegmentTable& claims, const SegmentTable& ack);
// The claim lines after the marks: order code, subscriber name and at column
// 32 "Segment/Element Error ", "Segment Error <note>", "Element Error <note>"
// (of the unit's first marked row) or "No Errors Noted ".
std::vector<std::string> acknowledged_claim_lines(const ClaimCatalogue& catalogue);

// The claim screen's views of claim k (1-based) of unit u.
enum class ClaimView { kByParty = 0, kByLoop = 1, kByForm = 2 };
// The next view of "Change View": 0, 1, 2, 0 ...
ClaimView next_claim_view(ClaimView view);
// The lines of one view; the "[X12837SCREEN]" layout replaces the party view
// when the settings give one.
std::vector<std::string> claim_screen_lines(const ClaimCatalogue& catalogue, std::size_t u,
                                            std::size_t k, ClaimView view,
                                            const ViewerSettings& settings);
// The screen of unit u: its claim's lines; for a unit of several claims,
// each claim's lines under "Claim # :<k>".
std::vector<std::string> unit_screen_lines(const ClaimCatalogue& catalogue, std::size_t u,
                                           ClaimView view, const ViewerSettings& settings);

// The claims report ("Format" of the list, "--report ... claims") built for
// its format: per claim "Claim # :<k>" and the party view of the claim, then
// the lines of the segments. Text, RTF and PDF open with "X12 837 Claims
// Report."; HTML opens with the count and total of the file, a link to each
// claim ("Claim <k> -  " with the subscriber, claim ID and amount) and to the
// segments, and gives each claim an anchor and a "[TOP]" link. Unless
// `quiet`, under the progress window; none when the user cancelled there.
std::optional<std::vector<std::string>> claims_report_lines(const SegmentTable& table,
                                                            const ViewerSettings& settings,
                                                            ReportFormat format, bool quiet);

}  // namespace zk::viewer
