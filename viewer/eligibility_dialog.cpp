/*
 * Shows the eligibility units of a 270 or 271 in a modal list and opens the detail of the chosen
 * one. The constructor takes both the unit spans and the list lines from the same table, so a list
 * row number doubles as an index into the units, and select relies on that match. Its buttons hand
 * the same context on to the segment view and the field listing.
 */
#include "viewer/eligibility_dialog.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/eligibility_lines.h"
#include "viewer/field_listing_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/segment_view_dialog.h"

namespace zk::viewer {

EligibilityListDialog::EligibilityListDialog(const ViewContext& context, QWidget* parent)
    : QDialog(parent), context_(context), units_(unit_spans(*context.table)) {
    setWindowTitle(latin1("View X12 " + context.st01));
    const char* heading = context.st01 == "271" ? "Eligibility Response" : "Eligibility Request";
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, heading);
    list_ = make_line_list(this, heading, eligibility_lines(*context.table, context.st01));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Select"), &QPushButton::clicked, this,
            &EligibilityListDialog::select);
    connect(list_, &QListView::doubleClicked, this, &EligibilityListDialog::select);
    connect(add_button(this, buttons, "View Data"), &QPushButton::clicked, this,
            [this] { CTLD39420(this, context_); });
    connect(add_button(this, buttons, "Export"), &QPushButton::clicked, this,
            [this] { show_field_listing(this, *context_.table, context_.file); });
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 70, cell.height() * 24);
}

void EligibilityListDialog::select() {
    int row = list_->currentIndex().row();
    // Without units the list still holds message lines such as "No Requests Detected", which have
    // no span behind them; units_ is then empty and row 0 fails this check. A row of -1, for no
    // current line, must be dropped before the cast turns it into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= units_.size()) return;
    CTLD39423(this, context_, units_[static_cast<std::size_t>(row)]);
}

void CTLD39412(QWidget* parent, const ViewContext& context) {
    EligibilityListDialog dialog(context, parent);
    dialog.exec();
}

void CTLD39423(QWidget* parent, const ViewContext& context, RowSpan unit) {
    LinesDialog dialog({" Eligibility Data ", "Eligibility Data Detail", "Eligibility", true, 34},
                       CTL39412E(*context.table, unit, context.st01), parent);
    dialog.exec();
}

}  // namespace zk::viewer
