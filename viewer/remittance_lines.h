// The remittance views (835): the remittance field catalogue (`CTL39407AC`
// set names, `CTL39407AB` claim names, `CTL39407AE` service-line names), the
// money and date formats, the lines of the remittance list, of the detail's
// two views (`CTL39407E`) and of the explanation of benefits (`CTL39407Y`),
// and the reports.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/report_frame.h"
#include "viewer/segment_table.h"
#include "viewer/unit_lookup.h"

namespace zk::viewer {

// A set's remittance items: item k (1-based) runs from its CLP row to the row
// before the next CLP, or to the end of the table. Set names are looked up
// once and kept, so that building the lines of every item stays linear in
// the table's size.
// Requires: `table` outlives the remittance.
class Remittance {
  public:
    explicit Remittance(const SegmentTable& table);
    const SegmentTable& table() const { return table_; }
    std::size_t items() const { return items_.size(); }
    // The rows of item k; an empty span for a k beyond the items.
    RowSpan item(std::size_t k) const;
    // The SVC rows of item k, in order: one per service line.
    std::vector<std::size_t> service_rows(std::size_t k) const;

  private:
    friend std::string CTL39407AC(const Remittance& remittance, std::string_view name);
    const SegmentTable& table_;
    std::vector<RowSpan> items_;
    mutable std::map<std::string, std::string, std::less<>> set_values_;
};

// Money format ("$" style): a value whose third-last character is "." is
// kept, one whose second-last character is "." gets "0", any other (the
// empty one too) ".00".
std::string CTL39400AF(std::string_view value);
// Date style "D": an 8-digit CCYYMMDD as "MM/DD/CCYY", any other value kept.
std::string remittance_date(std::string_view value);

// A set name (`PAYERNAME`, `TRANSDATE`, `PROVADJAMTB2` ...); empty when the
// segment, the element or the name is missing.
std::string CTL39407AC(const Remittance& remittance, std::string_view name);
// A claim name of item k (`PATLNAME`, `PRIMARYCLAIMTOTALPAID`, `XCLMADJAMT2` ...).
std::string CTL39407AB(const Remittance& remittance, std::size_t k, std::string_view name);
// A service-line name of line n of item k (`PROCBILLEDAMT`; `PROCBILLEDAMT2`
// names line 2; `PROCADJAMT2.1.3`, `XPROCADJAMT2.1`).
std::string CTL39407AE(const Remittance& remittance, std::size_t k, std::size_t n,
                       std::string_view name);

// A patient-responsibility reason code of a service line other than
// deductible, coinsurance and copay, with the amount that follows it.
struct ResponsibilityCode {
    std::string code;
    std::string amount;
};
std::vector<ResponsibilityCode> further_responsibility_codes(const Remittance& remittance,
                                                             std::size_t k, std::size_t n);

// The list: one line per item (name, then billed, paid and patient
// responsibility), or the single line "No Claims Detected".
std::vector<std::string> remittance_list_lines(const Remittance& remittance);
// The two lines under the list: the count with the billed and paid sums, and
// the patient responsibility sum.
std::vector<std::string> remittance_total_lines(const Remittance& remittance);

// The detail of item k in view 1 or 2; the last entry is the line still
// open when the view finished (empty as a rule).
std::vector<std::string> CTL39407E(const Remittance& remittance, std::size_t k, int view);
// The explanation of benefits of item k.
std::vector<std::string> CTL39407Y(const Remittance& remittance, std::size_t k);

// The lines as reports and printers take them: the open last line left off.
std::vector<std::string> closed_lines(std::vector<std::string> lines);

// The lines of every item one after the other, view 1 ("Print All") or the
// EOB ("EOB All"), under the progress window; none when it was cancelled.
std::optional<std::vector<std::string>> every_item_lines(const Remittance& remittance,
                                                         bool eob_lines);

// "Create 835": item k as an interchange of its own, each segment ended by
// the file's terminator: the rows before the first claim (envelope and
// header, without header-number LX, TS3 and TS2 rows), the item's claim and
// service-line rows (up to the first LX, TS3, TS2, PLB or trailer row), then
// SE with the set's segment count, GE and IEA. Empty for a k beyond the items.
std::string item_as_835(const Remittance& remittance, std::size_t k);

// Loads the reason and remark code files configured in the "zk.ini" of
// `folder` (or found there) before a remittance view shows descriptions;
// each problem is shown in the message window.
void load_remittance_code_lists(const std::string& folder);

// The detail window's page-stream mode: item k on a new Letter portrait page,
// "Claim # :<k>" in bold at height 750, then its view-1 lines in bold from
// 718 down, 12 points apart, going on at 750 on a new page below 40. (Its
// text, HTML and RTF modes are the report frame's line modes over the
// item's view-1 lines, its list mode CTL39407E.)
void CTLD39413(PageStream& stream, const Remittance& remittance, std::size_t k);

// The remittance report, built for its format; the view-1 detail of every
// item, then the lines of the segments. Text: per item two blank lines, its
// list line and its detail. HTML: the counts and totals of the file, a link
// to each item ("Remittance <k> -  " with the patient, control number,
// charges and paid amount) and to the segments, then each item under its
// anchor with a "[TOP]" link. RTF: per item "Remit # :<k>" and its detail.
// PDF: each item in the detail window's page-stream mode, then the segments.
// `file` is the name the HTML page ends with ("File=<file>"). A PDF's pages
// read `table`, which must outlive the report.
Report remittance_report(const SegmentTable& table, std::string_view file, ReportFormat format);
// The explanation of benefits of every item, one after the other.
std::vector<std::string> eob_report(const SegmentTable& table);

}  // namespace zk::viewer
