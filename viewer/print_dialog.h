// The viewer's print services on screen: the "Send to:" choice, the segment
// dump and the list printer (printer with preview, file or clipboard), and
// the report frame's format chooser and save dialog.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

#include "viewer/print_layout.h"
#include "viewer/report_frame.h"
#include "viewer/segment_table.h"

namespace zk::viewer {

enum class SendTo { kPrinter, kFile, kClipboard, kCancel };

// The "Send to:" dialog with its buttons "Printer", "File", "Clipboard" and "Cancel".
class SendToDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SendToDialog(QWidget* parent = nullptr);
    SendTo choice() const { return choice_; }

  private:
    SendTo choice_ = SendTo::kCancel;
};

// CTL394PRTR: asks where the output goes.
SendTo CTL394PRTR(QWidget* parent);

// Paints `pages` on the default printer after a preview titled `preview_title`.
// Ends silently when the printer reports a zero page size.
void print_pages(QWidget* parent, const std::vector<PrintPage>& pages, const PageGrid& grid,
                 std::string_view preview_title, std::string_view wait_title,
                 std::string_view wait_text);

// CTL394PRTA: the segment dump of `table` ("Print" of the generic view).
void CTL394PRTA(QWidget* parent, const SegmentTable& table, const std::string& file_name);
// CTL394PRTC: the list printer of the views.
void CTL394PRTC(QWidget* parent, const std::string& title, const std::vector<std::string>& lines,
                bool landscape);

// The "Select Format" chooser: the format, or none when closed.
std::optional<ReportFormat> choose_report_format(QWidget* parent);
// A view's report for a format; none when the user stopped building it.
using ReportBuilder = std::function<std::optional<Report>(ReportFormat)>;
// CTL394RPTA with its dialogs: the format (asked unless `fixed`), the file
// from the "Formatting to ..." save dialog, then the view's report built for
// that format and written by the core report frame. The return text of the
// frame, or empty when nothing was written.
std::string CTL394RPTA(QWidget* parent, const ReportBuilder& build,
                       std::optional<ReportFormat> fixed = std::nullopt);

}  // namespace zk::viewer
