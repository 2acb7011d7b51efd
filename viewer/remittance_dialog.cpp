/*
 * Shows the items of a remittance in a list window, and one item in a detail window. CTLD39407()
 * opens the list, whose Select button or a double click leads through CTLD39413() to the detail.
 * List rows count from 0 and items from 1, so the row is raised by one on the way. Both windows
 * keep the shown lines as a member, which the search and the Print button read again later.
 */
#include "viewer/remittance_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "common/text.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "viewer/field_listing_dialog.h"
#include "viewer/interchange_writer.h"
#include "viewer/print_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/segment_view.h"
#include "viewer/segment_view_dialog.h"

namespace zk::viewer {

namespace {

// Gives the detail window's model its new rows when the view changes, with the same conversion
// that make_line_list() used for the first ones.
QStringList items_of(const std::vector<std::string>& lines) {
    QStringList items;
    for (const std::string& line : lines) items << latin1(line);
    return items;
}

}  // namespace

RemittanceListDialog::RemittanceListDialog(const ViewContext& context, QWidget* parent)
    : QDialog(parent), context_(context), remittance_(*context.table) {
    setWindowTitle(latin1("View X12 " + context.st01 + " Version " + context.version));
    // Built once and shown as the rows of the list, so a line number found by search() is also a
    // row number.
    lines_ = remittance_list_lines(remittance_);
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout,
                "Remittance Items                        Billed    Paid    Patient Responsibility");
    list_ = make_line_list(this, "Remittance Items", lines_);
    layout->addWidget(list_, 1);
    std::vector<std::string> totals = remittance_total_lines(remittance_);
    for (std::size_t i = 0; i < totals.size(); ++i) {
        auto* label = new QLabel(latin1(totals[i]), this);
        // The labels look alike and differ by object name: the first line is "totals", what
        // follows is "responsibility".
        label->setObjectName(i == 0 ? QStringLiteral("totals") : QStringLiteral("responsibility"));
        label->setFont(platform::dialog_font(platform::DialogFont::Medium));
        layout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Adds to the row from left to right, so the order of the calls below is the order on the
    // screen.
    auto add = [&](const char* caption) { return add_button(this, buttons, caption); };
    connect(add("Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add("Search"), &QPushButton::clicked, this, &RemittanceListDialog::search);
    connect(add("Select"), &QPushButton::clicked, this, &RemittanceListDialog::select);
    connect(list_, &QListView::doubleClicked, this, &RemittanceListDialog::select);
    connect(add("View Data"), &QPushButton::clicked, this, [this] { CTLD39420(this, context_); });
    connect(add("Format"), &QPushButton::clicked, this,
            [this] {
                // Hands over a function instead of a finished report, so that the report is built
                // for the format it is called with.
                CTL394RPTA(this, [this](ReportFormat format) -> std::optional<Report> {
                    return remittance_report(*context_.table, context_.file, format);
                });
            });
    // One action for two buttons: Listing and Export both open the field listing.
    auto listing = [this] { show_field_listing(this, *context_.table, context_.file); };
    connect(add("Listing"), &QPushButton::clicked, this, listing);
    connect(add("Print All"), &QPushButton::clicked, this, [this] { print_all(false); });
    connect(add("EOB All"), &QPushButton::clicked, this, [this] { print_all(true); });
    connect(add("Export"), &QPushButton::clicked, this, listing);
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 90, cell.height() * 24);
}

void RemittanceListDialog::select() {
    int row = list_->currentIndex().row();
    // Without a current row Qt reports -1. The upper bound keeps a list line that has no item
    // behind it from being opened.
    if (row < 0 || static_cast<std::size_t>(row) >= remittance_.items()) return;
    CTLD39413(this, remittance_, static_cast<std::size_t>(row) + 1);
}

void RemittanceListDialog::search() {
    std::optional<std::string> text = ask_entry(this, "Search", "text", search_text_, 40, "Find");
    // Cancelling leaves the previous search text in place.
    if (!text) return;
    // Kept as typed, to be offered again next time; only the copy used for searching is trimmed.
    // Text of nothing but blanks ends the search without a message.
    search_text_ = *text;
    std::string wanted(trim(search_text_));
    if (wanted.empty()) return;
    // With no current row the value would be -1, which turns into a huge number as std::size_t;
    // the search then starts from row 0.
    int current = std::max(list_->currentIndex().row(), 0);
    if (auto line = search_lines(lines_, static_cast<std::size_t>(current), wanted)) {
        QModelIndex index = list_->model()->index(static_cast<int>(*line), 0);
        list_->setCurrentIndex(index);
        // Scrolls the hit to the top of the list, so the lines after it can be seen as well.
        list_->scrollTo(index, QAbstractItemView::PositionAtTop);
    } else {
        platform::ui().message(wanted + " Not Found");
    }
}

// `eob_lines` selects both the lines and the title, and is passed on to the printing call. Nothing
// is printed without items or when every_item_lines() returns no lines.
void RemittanceListDialog::print_all(bool eob_lines) {
    if (remittance_.items() == 0) return;
    std::optional<std::vector<std::string>> lines = every_item_lines(remittance_, eob_lines);
    if (!lines) return;
    CTL394PRTC(this, eob_lines ? "EOB" : "Remittance Data Sheet", *lines, eob_lines);
}

RemittanceDetailDialog::RemittanceDetailDialog(const Remittance& remittance, std::size_t k,
                                               QWidget* parent)
    : QDialog(parent), remittance_(remittance), k_(k), lines_(CTL39407E(remittance, k, 1)) {
    setWindowTitle(QStringLiteral(" Remittance Data "));
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Remittance Data Detail");
    list_ = make_line_list(this, "Remittance Data Detail", lines_);
    // Works because make_line_list() gives the list a QStringListModel; with another kind of model
    // the cast would yield null and change_view() would fail.
    model_ = qobject_cast<QStringListModel*>(list_->model());
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto add = [&](const char* caption) { return add_button(this, buttons, caption); };
    connect(add("Change View"), &QPushButton::clicked, this, &RemittanceDetailDialog::change_view);
    connect(add("Create 835"), &QPushButton::clicked, this, &RemittanceDetailDialog::create_835);
    connect(add("Create 276"), &QPushButton::clicked, this,
            [] { platform::ui().message("276 cannot be created from an 835."); });
    connect(add("EOB"), &QPushButton::clicked, this, [this] {
        // Made from the item when the button is pressed, so it does not depend on the view being
        // shown, whereas Print takes `lines_` and so prints the current view. Both close the
        // window afterwards.
        CTL394PRTC(this, "EOB", closed_lines(CTL39407Y(remittance_, k_)), true);
        accept();
    });
    connect(add("Print"), &QPushButton::clicked, this, [this] {
        CTL394PRTC(this, "X12 835 Reittance", closed_lines(lines_), false);
        accept();
    });
    connect(add("Exit"), &QPushButton::clicked, this, &QDialog::accept);
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 90, cell.height() * 34);
}

void RemittanceDetailDialog::change_view() {
    // Switches between 1 and 2. `lines_` is renewed along with the list, so that Print matches the
    // screen.
    view_ = view_ == 1 ? 2 : 1;
    lines_ = CTL39407E(remittance_, k_, view_);
    model_->setStringList(items_of(lines_));
    // Replacing the strings resets the model, and the list loses its current row.
    if (!lines_.empty()) list_->setCurrentIndex(model_->index(0, 0));
}

void RemittanceDetailDialog::create_835() {
    // The text is produced by a function, so item_as_835() runs only if write_to_chosen_file()
    // calls it.
    write_to_chosen_file("Create 835", [this]() -> std::optional<std::string> {
        return item_as_835(remittance_, k_);
    });
}

void CTLD39407(QWidget* parent, const ViewContext& context) {
    // Loaded first, because the dialog's constructor already builds its lines.
    load_remittance_code_lists(context.folder);
    RemittanceListDialog dialog(context, parent);
    dialog.exec();
}

// `k` counts from 1. exec() returns only when the window is closed, so `remittance` remains valid
// for as long as the dialog uses it.
void CTLD39413(QWidget* parent, const Remittance& remittance, std::size_t k) {
    RemittanceDetailDialog dialog(remittance, k, parent);
    dialog.exec();
}

}  // namespace zk::viewer
