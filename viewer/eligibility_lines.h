// The eligibility views (270, 271): the subscriber field accessor
// `CTL39412AB`, the benefit fields of each EB, the file-level values
// `CTL39412AC`, the lines of the list and of one unit's detail (`CTL39412E`),
// and the report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_table.h"
#include "viewer/unit_lookup.h"

namespace zk::viewer {

// A subscriber field of one unit (`SUBID`, `INQUIRYDESC`, `REQVALREJECTREASONCODE`
// ...); empty for any other name.
std::string CTL39412AB(const SegmentTable& table, RowSpan unit, std::string_view field);
// A benefit field (`BENEFITCODE`, `BENEFIT`, `AMOUNT` ...) of the n-th EB of
// the unit (1-based); empty for any other name or a missing EB.
std::string benefit_field(const SegmentTable& table, RowSpan unit, std::size_t n,
                          std::string_view field);
// A file-level value (`INFORMATIONRECEIVERNAME`, `INFORMATIONRECEIVERIDCODE`,
// `INFORMATIONRECEIVERIDTYPECODE`, `INFORMATIONRECEIVERIDTYPEDESC`,
// `PAYERNAME`) over the whole set; empty for any other name.
std::string CTL39412AC(const SegmentTable& table, std::string_view field);

// The eligibility list: one line per subscriber unit; without units "No
// Requests Detected" (270) or the reject reason of the set's first AAA (271).
std::vector<std::string> eligibility_lines(const SegmentTable& table, std::string_view st01);

// The detail of one unit (CTL39412E).
std::vector<std::string> CTL39412E(const SegmentTable& table, RowSpan unit, std::string_view st01);

// The report: per unit "<B>" + its line + "</B><BR>" and its detail; then
// the lines of the segments.
std::vector<std::string> eligibility_report(const SegmentTable& table);

}  // namespace zk::viewer
