/*
 * Lists the claim status units of one table and opens the detail of the chosen one, each in a
 * modal dialog. The constructor finds the unit spans once and builds the lines from the same
 * table, so row i of the list stands for `units_[i]`; sorting or filtering the lines alone would
 * open the wrong unit. The buttons work on the caller's context, which is held by reference, while
 * Print uses the numbered lines made at construction.
 */
#include "viewer/claim_status_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "viewer/claim_status_lines.h"
#include "viewer/field_listing_dialog.h"
#include "viewer/print_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/segment_view_dialog.h"

namespace zk::viewer {

ClaimStatusListDialog::ClaimStatusListDialog(const ViewContext& context, QWidget* parent)
    : QDialog(parent), context_(context), units_(unit_spans(*context.table)) {
    setWindowTitle(latin1("View X12 " + context.st01));
    const SegmentTable& table = *context.table;
    const ViewerSettings& settings = *context.settings;
    // An empty `units_` means the only line is the "No Response Detected" notice, which gets no
    // number.
    std::vector<std::string> shown =
        numbered_lines(claim_status_lines(table, settings), !units_.empty());
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Response");
    list_ = make_line_list(this, "Response", shown);
    layout->addWidget(list_, 1);
    auto* status = new QLabel(QStringLiteral("997 Not Loaded"), this);
    status->setObjectName(QStringLiteral("status"));
    status->setFont(platform::dialog_font(platform::DialogFont::Medium));
    layout->addWidget(status);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Select"), &QPushButton::clicked, this,
            &ClaimStatusListDialog::select);
    connect(list_, &QListView::doubleClicked, this, &ClaimStatusListDialog::select);
    // `shown` is captured by value because the click comes after the constructor has returned and
    // its locals are gone.
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this,
            [this, shown] { CTL394PRTC(this, "X12 277 Batch Listing", shown, false); });
    connect(add_button(this, buttons, "View Data"), &QPushButton::clicked, this,
            [this] { CTLD39420(this, context_); });
    connect(add_button(this, buttons, "Export"), &QPushButton::clicked, this,
            [this] { show_field_listing(this, *context_.table, context_.file); });
    connect(add_button(this, buttons, "Format"), &QPushButton::clicked, this,
            [this] {
                // The chosen format is ignored: the same report is built whichever it is, and not
                // before the callback runs.
                CTL394RPTA(this, [this](ReportFormat) -> std::optional<Report> {
                    return Report{claim_status_report(*context_.table, *context_.settings)};
                });
            });
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 80, cell.height() * 24);
}

void ClaimStatusListDialog::select() {
    int row = list_->currentIndex().row();
    // The row is -1 when no line is current. In a set without units, row 0 is the notice and 0 >=
    // 0 returns as well, so no span is read.
    if (row < 0 || static_cast<std::size_t>(row) >= units_.size()) return;
    CTLD39425(this, context_, units_[static_cast<std::size_t>(row)]);
}

void CTLD39410(QWidget* parent, const ViewContext& context) {
    ClaimStatusListDialog dialog(context, parent);
    dialog.exec();
}

void CTLD39425(QWidget* parent, const ViewContext& context, RowSpan unit) {
    LinesDialog dialog({" Response Data ", "Claim Data", "X12 277 Response Data", false, 34},
                       claim_status_detail(*context.table, unit, *context.settings), parent);
    dialog.exec();
}

}  // namespace zk::viewer
