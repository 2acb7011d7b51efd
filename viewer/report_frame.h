// The report frame shared by every view's "Format": a view hands over its
// lines (its transaction report, then its segment lines) and the frame wraps
// them as text, HTML, RTF or PDF, writes the file whole and opens it for the
// user. Also the registry of report views by name, used by "--report".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/segment_table.h"
#include "viewer/viewer_settings.h"

namespace zk::viewer {

// The report modes of the views: 100 text, 101 HTML, 102 RTF, 103 PDF.
enum class ReportFormat : int { kText = 100, kHtml = 101, kRtf = 102, kPdf = 103 };

// The format a file name asks for by its extension (.txt, .htm/.html, .rtf,
// .pdf, any letter case); none for any other.
std::optional<ReportFormat> format_of_path(std::string_view path);
// The chooser's names "Text", "HTML", "RTF", "PDF".
std::string_view format_name(ReportFormat format);
// The save dialog's title and proposed name: "Formatting to Text", "format.txt" ...
std::string_view format_dialog_title(ReportFormat format);
std::string_view format_default_file(ReportFormat format);

// When a report was made: "YYYY/MM/DD" and "HH:MM:SS".
struct ReportStamp {
    std::string date;
    std::string time;
};
ReportStamp report_stamp_now();

// A whole report in a text format (text, HTML or RTF): head, the lines in the
// format's mode (text: each ended by CR LF; HTML: each followed by "<BR>";
// RTF: each followed by "\par " and CR LF), foot. Texts in HTML and RTF are
// escaped for their format; HTML keeps the views' own markup (headings, bold,
// breaks, rules, anchors and links inside the report).
std::string report_text(ReportFormat format, const std::vector<std::string>& lines,
                        const ReportStamp& stamp);

// HTML pieces of the reports that link their parts (names of letters and
// digits, as the frame lets through): the page's top with its heading
// (`<A NAME="0000"></A><H2>heading</H2><HR>`), a link to a part, and a
// part's heading under its anchor with a "[TOP]" link back up.
std::string html_top(std::string_view heading);
std::string html_link(std::string_view anchor, std::string_view text);
std::string html_part(std::string_view anchor, std::string_view heading);
// The anchor of the segment lines that follow a transaction report.
inline constexpr std::string_view kSegmentDataAnchor = "SEGMENTDATA";

// The PDF page stream: Letter pages in points, portrait or landscape, y
// counted up from the bottom edge. The GUI library provides the implementation.
class PageStream {
  public:
    virtual ~PageStream() = default;
    virtual bool open(const std::string& path, bool landscape) = 0;
    virtual void new_page() = 0;
    virtual void text(double x, double y, std::string_view line, bool bold) = 0;
    // Finishes the file; false when it could not be written.
    virtual bool close() = 0;
};
using PageStreamFactory = std::unique_ptr<PageStream> (*)();
// Installs the page stream the PDF format writes through (nullptr: none; the
// PDF format then fails with a message).
void set_page_stream_factory(PageStreamFactory factory);

// Where the report modes place lines: 12 points apart from 730 (550 on a
// landscape page) down to 40.
inline constexpr double kPdfLeft = 36, kPdfTop = 730, kPdfLandscapeTop = 550, kPdfBottom = 40,
                        kPdfLineStep = 12;
// Writes the lines onto pages of `stream` (already open in that orientation).
void write_pdf_lines(PageStream& stream, const std::vector<std::string>& lines,
                     bool landscape = false);

// A view's report as built for one format: the lines the frame wraps (a PDF
// lays them out from the top of each page), or, for a PDF, pages the view
// lays out itself.
struct Report {
    Report() = default;
    Report(std::vector<std::string> report_lines, bool on_landscape = false)
        : lines(std::move(report_lines)), landscape(on_landscape) {}
    std::vector<std::string> lines;
    std::function<void(PageStream&)> pdf_pages;  // when set, a PDF is these pages
    bool landscape = false;                      // a PDF on landscape pages
};

// CTL394RPTA with the format and file already chosen: writes `report` to
// `path`; with `open_for_user` then opens it in the desktop's application
// for its type. Returns "Format File <path> Complete", or empty when the file
// could not be written (after a message).
std::string CTL394RPTA(ReportFormat format, const Report& report, const std::string& path,
                       bool open_for_user);

// A report without a window: one view's report of a loaded table, built for
// the format it is written in.
struct ReportView {
    std::string_view name;  // as "--report" names it ("segments")
    Report (*build)(const SegmentTable& table, const ViewerSettings& settings,
                    std::string_view file, ReportFormat format);
};
// The report view of a transaction set identifier: the view its ST01 opens,
// "segments" for a transaction without a view of its own.
std::string_view report_view_of(std::string_view st01);
// The report view of a name; null when unknown.
const ReportView* find_report_view(std::string_view name);

// A report without a window ("--report"): loads `file`, takes view `view`
// (empty: the view its first ST01 opens) and writes its report to
// `destination` in the format of its extension. Empty when written, else
// what went wrong.
std::string write_file_report(const std::string& file, const std::string& destination,
                              std::string_view view);
// The claim form report: every professional claim of `file` on the CMS-1500
// form (one page per six service lines of a claim) in the PDF file
// `destination`; the form settings of the current folder, the font by
// letter 29 of `form_switch`. Empty when written, else what went wrong.
std::string write_claim_form_report(const std::string& file, const std::string& destination,
                                    std::string_view form_switch);

}  // namespace zk::viewer
