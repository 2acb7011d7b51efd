/*
 * Turns a view's lines into a text, HTML, RTF or PDF report and chooses the view a loaded file
 * gets. In write_file_report the destination's extension gives the format, the file is loaded into
 * a segment table, the caller's view name or the first ST01 picks a row of kReportViews, and that
 * row's builder makes the Report that CTL394RPTA writes. Text formats are framed by report_text,
 * while PDF goes to a page stream from the factory kept here, which must be set before a PDF
 * report is written. The html_ functions build lines whose tags report_text lets through. Claim
 * forms bypass the view table and go straight to their own PDF writer.
 */
#include "viewer/report_frame.h"

#include <cctype>
#include <ctime>

#include "common/files.h"
#include "common/text.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "viewer/acknowledgement_lines.h"
#include "viewer/claim_fields.h"
#include "viewer/claim_form.h"
#include "viewer/claim_lines.h"
#include "viewer/claim_status_lines.h"
#include "viewer/eligibility_lines.h"
#include "viewer/field_listing.h"
#include "viewer/remittance_lines.h"
#include "viewer/segment_view.h"

namespace zk::viewer {

namespace {

// Null until set_page_stream_factory is called. CTL394RPTA tests it before calling, so a program
// without a PDF writer can still produce the other formats.
PageStreamFactory page_stream_factory = nullptr;

// The parentheses matter: with braces the string would be built from a list of two characters,
// codes 60 and 45, instead of sixty dashes.
const std::string kRule(60, '-');

// The markup a view's report lines may carry: headings, bold, breaks, rules
// and anchors or links to "#" names of letters and digits. Anything else
// that looks like a tag, a file's own "<SCRIPT>" among them, is escaped.
std::size_t report_tag_length(std::string_view text) {
    // Returns the length of the allowed tag at the start of the text, or 0 when there is none. The
    // match is case-sensitive, so a lower-case tag is escaped. No entry is a prefix of another, so
    // their order does not affect the result.
    static constexpr std::string_view kTags[] = {"<H2>", "</H2>", "<H3>", "</H3>", "<B>",
                                                 "</B>", "<BR>",  "<HR>", "</A>"};
    for (std::string_view tag : kTags)
        if (text.starts_with(tag)) return tag.size();
    // An anchor or link counts only when its name is followed directly by the closing quote and
    // bracket. For a link to 0000 the opening takes 10 characters, the scan stops at 14, and the
    // result is 16.
    for (std::string_view open :
         {std::string_view("<A NAME=\""), std::string_view("<A HREF=\"#")}) {
        if (!text.starts_with(open)) continue;
        std::size_t i = open.size();
        while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
        // The first test refuses an empty name: at least one letter or digit must have been
        // passed.
        if (i > open.size() && text.substr(i).starts_with("\">")) return i + 2;
    }
    return 0;
}

// Expects raw text: an ampersand that already begins an entity is escaped again. The escaping goes
// character by character, except that an allowed tag is copied whole.
std::string html_escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            if (std::size_t tag = report_tag_length(text.substr(i))) {
                out.append(text.substr(i, tag));
                // The loop's own increment adds the last step, so the scan resumes just after the
                // tag and its closing bracket never reaches the branch below.
                i += tag - 1;
            } else {
                out += "&lt;";
            }
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

// Backslash and braces are RTF's own syntax; unescaped, a brace in the data would open or close a
// group and upset the document's nesting.
std::string rtf_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
    return out;
}

std::string extension_of(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "out.d/report" has no extension, while
    // "out.d/report.htm" gives "HTM".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return to_upper(path.substr(dot + 1));
}

// The report views, each built for the format it is written in; most give
// the same lines for every format.
Report segment_report(const SegmentTable& table, const ViewerSettings&, std::string_view,
                      ReportFormat) {
    return {data_segment_lines(table)};
}

Report listing_report(const SegmentTable& table, const ViewerSettings&, std::string_view,
                      ReportFormat) {
    return {*field_listing_lines(table)};
}

Report acknowledgement_report_view(const SegmentTable& table, const ViewerSettings&,
                                   std::string_view, ReportFormat) {
    return {acknowledgement_report_with_segments(table)};
}

Report status_report_view(const SegmentTable& table, const ViewerSettings& settings,
                          std::string_view, ReportFormat) {
    return {claim_status_report(table, settings)};
}

Report eligibility_report_view(const SegmentTable& table, const ViewerSettings&, std::string_view,
                               ReportFormat) {
    return {eligibility_report(table)};
}

Report remittance_report_view(const SegmentTable& table, const ViewerSettings&,
                              std::string_view file, ReportFormat format) {
    // The lists are loaded before the build because the lines are put together with the
    // descriptions they supply.
    load_remittance_code_lists(current_folder());
    return remittance_report(table, file, format);
}

Report eob_report_view(const SegmentTable& table, const ViewerSettings&, std::string_view,
                       ReportFormat) {
    load_remittance_code_lists(current_folder());
    return {eob_report(table), true};
}

Report claims_report_view(const SegmentTable& table, const ViewerSettings& settings,
                          std::string_view, ReportFormat format) {
    return {*claims_report_lines(table, settings, format, true)};
}

// Names are matched without regard to case. "listing" and "eob" are the target of no transaction
// set below, so write_file_report reaches them only when its caller names them.
constexpr ReportView kReportViews[] = {
    {"segments", segment_report},
    {"listing", listing_report},
    {"ack", acknowledgement_report_view},
    {"status", status_report_view},
    {"eligibility", eligibility_report_view},
    {"remittance", remittance_report_view},
    {"eob", eob_report_view},
    {"claims", claims_report_view},
};

// The transaction sets that open a view of their own, with its report's
// name; every other set shows its segments. Each transaction view adds its
// row here and its report above.
struct TransactionView {
    std::string_view st01;
    // Must be a name in kReportViews; otherwise write_file_report ends with "no report view
    // named".
    std::string_view view;
};
constexpr TransactionView kTransactionViews[] = {
    {"837", "claims"},
    {"997", "ack"},
    {"999", "ack"},
    // The message view has no report text of its own: its report is the segments.
    {"864", "segments"},
    {"275", "segments"},
    {"277", "status"},
    {"270", "eligibility"},
    {"271", "eligibility"},
    {"835", "remittance"},
};

// The chooser's name, the save dialog's title and its proposed file.
struct FormatTexts {
    ReportFormat format;
    std::string_view name, title, file;
};
constexpr FormatTexts kFormatTexts[] = {
    {ReportFormat::kText, "Text", "Formatting to Text", "format.txt"},
    {ReportFormat::kHtml, "HTML", "Formatting to HTML", "format.htm"},
    {ReportFormat::kRtf, "RTF", "Formatting to RTF", "format.rtf"},
    {ReportFormat::kPdf, "PDF", "Formatting to PDF", "format.pdf"},
};

// A format without a row gets the Text row, so the reference is always valid. The rows are static,
// which lets the three functions built on this return views of their strings.
const FormatTexts& format_texts(ReportFormat format) {
    for (const FormatTexts& texts : kFormatTexts)
        if (texts.format == format) return texts;
    return kFormatTexts[0];
}

}  // namespace

// An empty result means the extension is missing or unknown; callers refuse the destination then
// instead of falling back to a default format. Case does not matter, as extension_of returns upper
// case.
std::optional<ReportFormat> format_of_path(std::string_view path) {
    std::string ext = extension_of(path);
    if (ext == "TXT") return ReportFormat::kText;
    if (ext == "HTM" || ext == "HTML") return ReportFormat::kHtml;
    if (ext == "RTF") return ReportFormat::kRtf;
    if (ext == "PDF") return ReportFormat::kPdf;
    return std::nullopt;
}

std::string_view format_name(ReportFormat format) {
    return format_texts(format).name;
}

std::string_view format_dialog_title(ReportFormat format) {
    return format_texts(format).title;
}

std::string_view format_default_file(ReportFormat format) {
    return format_texts(format).file;
}

ReportStamp report_stamp_now() {
    // Date and time come from one clock reading, so they cannot fall on different sides of
    // midnight. Each buffer of 16 has room for its text, 10 and 8 characters, and the terminating
    // null.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y/%m/%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return {date, time};
}

// Each line is escaped on its own as it is added, so the frame's own markup stays untouched. An
// empty list still gives a complete document with heading and stamp.
std::string report_text(ReportFormat format, const std::vector<std::string>& lines,
                        const ReportStamp& stamp) {
    std::string out;
    switch (format) {
        case ReportFormat::kHtml:
            out = "<HTML>\r\n<HEAD>\r\n<TITLE>X12 Report</TITLE>\r\n</HEAD>\r\n"
                  "<BODY BGCOLOR=\"ffffff\">\r\n<PRE>\r\n";
            // No line end after "<BR>": inside <PRE> it would break the line twice.
            for (const std::string& line : lines) out += html_escaped(line) + "<BR>";
            out += "</PRE><HR>\r\nGenerated - Date:" + stamp.date + " Time:" + stamp.time +
                   "<BR>\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n";
            return out;
        case ReportFormat::kRtf:
            out = "{\\rtf1\r\n\\ansi\r\n\\deff0\r\n{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n"
                  "\\f0\\fs18\r\n\\par X12 Report \\par\r\n\\par\r\n";
            for (const std::string& line : lines) out += rtf_escaped(line) + "\\par \r\n";
            out += "\\par\r\nGenerated - Date:" + stamp.date + " Time:" + stamp.time +
                   "\r\n\\par\r\n\\par\r\n}\r\n";
            return out;
        // HTML and RTF have returned by now, so what follows is the plain text frame. PDF is
        // listed to keep the switch complete; CTL394RPTA does not come here for it.
        case ReportFormat::kText:
        case ReportFormat::kPdf:
            break;
    }
    out = "X12 Report\r\n" + kRule + "\r\n\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    out += kRule + "\r\nGenerated - Date:" + stamp.date + " Time:" + stamp.time + "\r\n" +
           kRule + "\r\n";
    return out;
}

// Defines the anchor 0000 that every html_part links back to, so a page with parts needs this line
// once, at its start.
std::string html_top(std::string_view heading) {
    return "<A NAME=\"0000\"></A><H2>" + std::string(heading) + "</H2><HR>";
}

// The anchor must consist of letters and digits. With a name such as "claim-1" the scan in
// report_tag_length stops at the hyphen, and the tag would appear on the page as text.
std::string html_link(std::string_view anchor, std::string_view text) {
    return "<A HREF=\"#" + std::string(anchor) + "\">" + std::string(text) + "</A>";
}

std::string html_part(std::string_view anchor, std::string_view heading) {
    return "<HR><A NAME=\"" + std::string(anchor) + "\"></A>" + html_link("0000", "[TOP]") +
           " - <B>" + std::string(heading) + "</B>";
}

// Affects later reports only; passing null turns PDF output off again.
void set_page_stream_factory(PageStreamFactory factory) {
    page_stream_factory = factory;
}

void write_pdf_lines(PageStream& stream, const std::vector<std::string>& lines,
                     bool landscape) {
    const double top = landscape ? kPdfLandscapeTop : kPdfTop;
    double y = top;
    // The first page is opened before the loop, so a report without lines still has one page.
    stream.new_page();
    for (const std::string& line : lines) {
        // Tested before drawing, so a line exactly at the bottom limit stays on the page and no
        // blank page follows the last line. With a top of 100, a limit of 40 and a step of 12, for
        // instance, six lines fit (100 down to 40) and the seventh, at 28, starts a new page.
        if (y < kPdfBottom) {
            stream.new_page();
            y = top;
        }
        stream.text(kPdfLeft, y, line, false);
        y -= kPdfLineStep;
    }
}

// Returns a completion message on success and an empty string on failure, the reverse of
// write_file_report, which tests for the empty string.
std::string CTL394RPTA(ReportFormat format, const Report& report, const std::string& path,
                       bool open_for_user) {
    platform::Ui& ui = platform::ui();
    ui.progress_open("Please Wait..", "Formatting File");
    bool written = false;
    if (format == ReportFormat::kPdf) {
        std::unique_ptr<PageStream> stream = page_stream_factory ? page_stream_factory() : nullptr;
        if (!stream) {
            // This return skips the shared close further down, so the progress window has to be
            // closed here.
            ui.progress_close();
            ui.message("PDF output is not available in this program.", "WARNING");
            return {};
        }
        if (stream->open(path, report.landscape)) {
            // A report that draws its own pages takes precedence; its lines are then not used for
            // the PDF.
            if (report.pdf_pages)
                report.pdf_pages(*stream);
            else
                write_pdf_lines(*stream, report.lines, report.landscape);
            // The result of close decides success. If open failed, written is still false and the
            // same error is shown.
            written = stream->close();
        }
        if (!written) report_file_error("Cfile <ERROR> FC-Open #", 0, " " + path);
    } else {
        written = CSC_0001E(report_text(format, report.lines, report_stamp_now()), path, kCreate);
    }
    ui.progress_close();
    if (!written) return {};
    if (open_for_user) {
        // The file is already written, so a failure to open it does not change the result. For a
        // text report the user is told that the file is ready instead.
        std::string problem = format == ReportFormat::kText ? platform::open_in_editor(path)
                                                            : platform::open_document(path);
        if (!problem.empty() && format == ReportFormat::kText) ui.message(path + " is Ready.");
    }
    return "Format File " + path + " Complete";
}

// The comparison is exact, and an empty or unlisted set falls back to "segments", which is a row
// of kReportViews.
std::string_view report_view_of(std::string_view st01) {
    for (const TransactionView& v : kTransactionViews)
        if (v.st01 == st01) return v.view;
    return "segments";
}

// The pointer refers to the static table, so it stays valid and is not to be freed; null means no
// such view.
const ReportView* find_report_view(std::string_view name) {
    for (const ReportView& view : kReportViews)
        if (iequals(view.name, name)) return &view;
    return nullptr;
}

// Returns an empty string on success, otherwise the problem as text. The destination's format and
// the input's existence are checked before the load, so a bad argument costs no parsing.
std::string write_file_report(const std::string& file, const std::string& destination,
                              std::string_view view) {
    std::optional<ReportFormat> format = format_of_path(destination);
    if (!format) return destination + ": the report format is chosen by .txt, .html, .rtf or .pdf";
    if (!file_exists(file)) return "no such file: " + file;
    LoadResult loaded = CTL39400B(file, true);
    if (!loaded.problem.empty()) return loaded.problem;
    // Only the first ST01 counts: a file that starts with an 835 gets the remittance view whatever
    // sets follow. A view named by the caller overrides this.
    if (view.empty()) view = report_view_of(loaded.table.first_st01());
    const ReportView* report = find_report_view(view);
    if (!report) return "no report view named " + std::string(view);
    ViewerSettings settings = read_viewer_settings(current_folder());
    // A PDF report may read the table while its pages are drawn, so loaded has to live until this
    // call returns. The temporary Report also lasts to the end of the whole expression.
    if (CTL394RPTA(*format, report->build(loaded.table, settings, file, *format), destination,
                   false)
            .empty())
        return "the report could not be written to " + destination;
    return {};
}

std::string write_claim_form_report(const std::string& file, const std::string& destination,
                                    std::string_view form_switch) {
    // A path without a known extension is refused here too, because an empty optional compares
    // unequal to kPdf.
    if (format_of_path(destination) != ReportFormat::kPdf)
        return destination + ": the claim forms are written to a .pdf file";
    if (!file_exists(file)) return "no such file: " + file;
    LoadResult loaded = CTL39400B(file, true);
    if (!loaded.problem.empty()) return loaded.problem;
    ClaimCatalogue catalogue(loaded.table);
    std::vector<FieldValue> claims = professional_claims(catalogue);
    // Leaves before the PDF writer is called, so a file without matching claims gives a message
    // and no document.
    if (claims.empty()) return no_form_claims_message(file);
    const std::string folder = current_folder();
    return write_claim_forms_pdf(destination, claims,
                                 read_form_settings(folder, folder, form_switch));
}

}  // namespace zk::viewer
