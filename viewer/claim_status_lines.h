// The claim status views (277): the field accessor `CTL39410AB`, the
// category and status code lists, the lines of the list and of one unit's
// detail, and the report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_table.h"
#include "viewer/unit_lookup.h"
#include "viewer/viewer_settings.h"

namespace zk::viewer {

// A claim status field of one unit (`DATEOFSERVICE`, `SUBLNAME`,
// `CLAIMSTATUS1`, `SERVICELINEAMT2` ...); empty for any other name.
std::string CTL39410AB(const SegmentTable& table, RowSpan unit, std::string_view field);

// The description of a claim status category code (STC01-1); any other code
// gives the code followed by " Industry Code Not Found"; an empty code, empty.
std::string claim_status_category(std::string_view code);
// The description of a claim status code (STC01-2); empty when the list does
// not hold the code. Trimmed, exact comparison ("12" never finds "1").
std::string_view claim_status_description(std::string_view code);

// The claim status list: one line per subscriber unit, or the single line
// "No Response Detected".
std::vector<std::string> claim_status_lines(const SegmentTable& table,
                                            const ViewerSettings& settings);
// Each line as the list shows it: its number padded to 5, a blank, the line.
// The single line of a set without units stays unnumbered.
std::vector<std::string> numbered_lines(const std::vector<std::string>& lines, bool has_units);

// The detail of one unit (" Response Data "): from the "[X12837SCREEN]"
// layout when the settings give one, else the subscriber, patient, payment,
// status, trace and service line blocks.
std::vector<std::string> claim_status_detail(const SegmentTable& table, RowSpan unit,
                                             const ViewerSettings& settings);

// The report: per unit "<H3>" + its line + "</H3>", its detail and "<HR>";
// then the lines of the segments.
std::vector<std::string> claim_status_report(const SegmentTable& table,
                                             const ViewerSettings& settings);

}  // namespace zk::viewer
