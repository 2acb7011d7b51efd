/*
 * Sends text lines to a printer, a file or the clipboard, and runs the format and file dialogs for
 * reports. The two list functions ask for the destination first; send_lines deals with everything
 * except the printer, and only then are the lines laid out as pages and passed to print_pages.
 * There the preview calls paint_pages, which places each text on a character grid scaled to the
 * paper. A report takes its own path: format, file name, building, writing.
 */
#include "viewer/print_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

#include "common/files.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "viewer/qt_viewer_widgets.h"

namespace zk::viewer {

namespace {

// Every line ends in CR LF, the last one too. File and clipboard get this same text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// "File" and "Clipboard" of a send-to choice; false for "Printer" and "Cancel".
bool send_lines(QWidget* parent, SendTo to, const std::vector<std::string>& lines) {
    // The result tells the caller whether it is finished. Closing the save dialog without a name
    // still returns true, so no print preview follows.
    if (to == SendTo::kFile) {
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Destination File"),
                                                    QStringLiteral("x12data.txt"));
        if (!path.isEmpty()) CSC_0001E(joined(lines), path.toStdString(), kCreate);
        return true;
    }
    if (to == SendTo::kClipboard) {
        QApplication::clipboard()->setText(latin1(joined(lines)));
        return true;
    }
    // Cancel counts as dealt with. Only Printer gives false and lets the caller go on to the
    // pages.
    return to == SendTo::kCancel;
}

void paint_pages(QPrinter* printer, const std::vector<PrintPage>& pages, const PageGrid& grid) {
    QRectF area = printer->pageRect(QPrinter::DevicePixel);
    if (area.width() <= 0 || area.height() <= 0) return;
    QPainter painter;
    if (!painter.begin(printer)) return;
    // The page is divided into grid.lines by grid.columns equal cells, so the same layout fits any
    // paper size. An area 6600 dots high with 66 lines would give 100 dots a line.
    const double line_height = area.height() / grid.lines;
    const double column_width = area.width() / grid.columns;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // A Courier character is 0.6 of its size wide: 1.5 columns keep a numbered
    // 80-character line (86 characters) inside the page.
    font.setPixelSize(std::max(1, static_cast<int>(std::min(line_height * 0.9, column_width * 1.5))));
    painter.setFont(font);
    const double ascent = QFontMetricsF(font, printer).ascent();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The painter already starts on a first page, so a new one is only asked for between
        // pages; otherwise a blank sheet would come first.
        if (p > 0) printer->newPage();
        for (const PageText& t : pages[p].texts)
            painter.drawText(QPointF((t.column - 1) * column_width, (t.line - 1) * line_height + ascent),
                             latin1(t.text));
    }
    painter.end();
}

}  // namespace

SendToDialog::SendToDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send to:"));
    auto* layout = new QHBoxLayout(this);
    struct Choice {
        const char* caption;
        SendTo to;
    };
    for (Choice c : {Choice{"Printer", SendTo::kPrinter}, Choice{"File", SendTo::kFile},
                     Choice{"Clipboard", SendTo::kClipboard}, Choice{"Cancel", SendTo::kCancel}}) {
        QPushButton* button = add_button(this, layout, c.caption);
        // The click handler runs long after this loop has ended, so it captures a copy of the
        // value and not the loop variable.
        SendTo to = c.to;
        connect(button, &QPushButton::clicked, this, [this, to] {
            // Stored before the dialog closes. Closing the window without a button leaves the
            // initial kCancel, so callers see the same result as for Cancel.
            choice_ = to;
            to == SendTo::kCancel ? reject() : accept();
        });
    }
}

SendTo CTL394PRTR(QWidget* parent) {
    SendToDialog dialog(parent);
    dialog.exec();
    return dialog.choice();
}

void print_pages(QWidget* parent, const std::vector<PrintPage>& pages, const PageGrid& grid,
                 std::string_view preview_title, std::string_view wait_title,
                 std::string_view wait_text) {
    if (pages.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(grid.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (printer.pageRect(QPrinter::DevicePixel).isEmpty()) return;
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(latin1(preview_title));
    // The preview asks for painting whenever it needs the pages, and again for the real print, so
    // the handler draws the complete set onto the printer it is given. Capturing by reference
    // works because exec() below does not return until the preview is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                         platform::Ui& ui = platform::ui();
                         ui.progress_open(wait_title, wait_text);
                         paint_pages(target, pages, grid);
                         ui.progress_close();
                     });
    preview.exec();
}

void CTL394PRTA(QWidget* parent, const SegmentTable& table, const std::string& file_name) {
    SendTo to = CTL394PRTR(parent);
    // File and clipboard receive these plain lines; the file name and time stamp are only added
    // when they are laid out as pages.
    std::vector<std::string> lines = segment_dump_lines(table);
    if (send_lines(parent, to, lines)) return;
    print_pages(parent, segment_dump_pages(lines, file_name, report_stamp_now()), kDumpGrid,
                "Preview X12 File.", "Print X12 File....", "Printing X12 File ....");
}

void CTL394PRTC(QWidget* parent, const std::string& title, const std::vector<std::string>& lines,
                bool landscape) {
    // An empty list, or a single empty line, ends here without asking for a destination.
    if (lines.empty() || (lines.size() == 1 && lines[0].empty())) return;
    SendTo to = CTL394PRTR(parent);
    if (send_lines(parent, to, lines)) return;
    print_pages(parent, list_pages(title, lines, landscape, report_stamp_now()),
                list_grid(landscape), "Preview " + title + ".", "Please Wait..",
                "Printing " + title + " ....");
}

std::optional<ReportFormat> choose_report_format(QWidget* parent) {
    QStringList names;
    const ReportFormat formats[] = {ReportFormat::kText, ReportFormat::kHtml, ReportFormat::kRtf,
                                    ReportFormat::kPdf};
    for (ReportFormat f : formats) names << latin1(format_name(f));
    bool chosen = false;
    // The list is not editable and starts on the first entry, so the name returned is one of those
    // offered.
    QString name = QInputDialog::getItem(parent, QStringLiteral("Select Format"),
                                         QStringLiteral("Select Format"), names, 0, false, &chosen);
    if (!chosen) return std::nullopt;
    // The names were added in the order of formats, so a name's position is also its format's
    // index.
    return formats[names.indexOf(name)];
}

std::string CTL394RPTA(QWidget* parent, const ReportBuilder& build,
                       std::optional<ReportFormat> fixed) {
    std::optional<ReportFormat> format = fixed ? fixed : choose_report_format(parent);
    if (!format) return {};
    QString path = QFileDialog::getSaveFileName(parent, latin1(format_dialog_title(*format)),
                                                latin1(format_default_file(*format)));
    if (path.isEmpty()) return {};
    // Built only after format and file are both chosen, so cancelling either dialog costs no work.
    // A build the user stops returns empty, and no file is written.
    std::optional<Report> report = build(*format);
    if (!report) return {};
    // The arguments select the overload that writes a finished report; this is not a recursive
    // call.
    return CTL394RPTA(*format, *report, path.toStdString(), true);
}

}  // namespace zk::viewer
