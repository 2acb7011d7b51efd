/*
 * Shows the segments of a table in a list, with windows that lead from a segment to its elements
 * and from there to one element's value. The list's model stores no lines: it turns a row into
 * text when the view asks for it, in the current display mode, and the buttons work by changing
 * that mode or the current row. The model, the dialog and the segment window keep references to
 * the caller's table, which has to stay alive and unchanged while they are open. The windows run
 * modally, one on top of the other.
 */
#include "viewer/segment_view_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "common/text.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "viewer/print_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/segment_view.h"

namespace zk::viewer {


SegmentLinesModel::SegmentLinesModel(const SegmentTable& table, QObject* parent)
    : QAbstractListModel(parent), table_(table), mode_(kFirstViewMode) {}

int SegmentLinesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means Qt is asking for the children of a row, and a flat list has to answer 0
    // there.
    return parent.isValid() ? 0 : static_cast<int>(table_.size());
}

QVariant SegmentLinesModel::data(const QModelIndex& index, int role) const {
    // The other roles (font, alignment and so on) get an empty variant, which leaves them to the
    // view's defaults.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return latin1(CTL39400A(table_, static_cast<std::size_t>(index.row()), mode_));
}

void SegmentLinesModel::set_mode(int mode) {
    // The row count stays the same but the text of the rows changes, so the whole model is reset.
    // A reset also drops the view's current index, which change_view has to put back.
    beginResetModel();
    mode_ = mode;
    endResetModel();
}

SegmentViewDialog::SegmentViewDialog(const SegmentTable& table, const std::string& file,
                                     QWidget* parent)
    : QDialog(parent), table_(table), file_(file), model_(new SegmentLinesModel(table, this)) {
    setWindowTitle(QStringLiteral("View X12 "));
    auto* layout = new QVBoxLayout(this);
    caption_ = add_heading(this, layout, "");
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setText(latin1(view_mode_caption(model_->mode())));
    add_heading(this, layout, "Line Data");
    list_ = make_list(this, "Line Data");
    list_->setModel(model_);
    layout->addWidget(list_, 1);
    auto* information = new QLabel(latin1(segment_view_information(table)), this);
    information->setObjectName(QStringLiteral("information"));
    information->setFont(platform::dialog_font(platform::DialogFont::Medium));
    layout->addWidget(information);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    // The print dialog gets the name after the last slash: "in/a.x12" gives "a.x12". Without a
    // slash find_last_of returns npos, npos + 1 wraps to 0 and the whole name is kept.
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this,
            [this] { CTL394PRTA(this, table_, file_.substr(file_.find_last_of('/') + 1)); });
    connect(add_button(this, buttons, "Change View"), &QPushButton::clicked, this,
            &SegmentViewDialog::change_view);
    connect(add_button(this, buttons, "Go To"), &QPushButton::clicked, this, &SegmentViewDialog::go_to);
    connect(add_button(this, buttons, "Search"), &QPushButton::clicked, this,
            &SegmentViewDialog::search);
    connect(add_button(this, buttons, "Select"), &QPushButton::clicked, this,
            &SegmentViewDialog::select);
    connect(list_, &QListView::doubleClicked, this, &SegmentViewDialog::select);
    if (!table.empty()) list_->setCurrentIndex(model_->index(0));
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 100, cell.height() * 34);
}

// Without a current index row() is -1, which is reported as 0. Callers cannot tell that from the
// first row, so those that need a real row test for an empty table themselves.
std::size_t SegmentViewDialog::current_row() const {
    int row = list_->currentIndex().row();
    return row < 0 ? 0 : static_cast<std::size_t>(row);
}

void SegmentViewDialog::set_current_row(std::size_t row) {
    QModelIndex index = model_->index(static_cast<int>(row));
    list_->setCurrentIndex(index);
    list_->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void SegmentViewDialog::change_view() {
    // Read before set_mode, whose reset clears the current index; read afterwards it would be 0
    // and the list would jump to the top.
    std::size_t row = current_row();
    model_->set_mode(next_view_mode(model_->mode()));
    caption_->setText(latin1(view_mode_caption(model_->mode())));
    if (!table_.empty()) set_current_row(row);
}

void SegmentViewDialog::go_to() {
    std::optional<std::string> number =
        ask_entry(this, "Go To Segement", "number", std::to_string(current_row() + 1), 12, "Go To");
    if (!number) return;
    // A number that has no row leaves the list where it was, without a message.
    if (auto row = go_to_row(table_, to_number(*number))) set_current_row(*row);
}

void SegmentViewDialog::search() {
    // The last text is offered again, so repeating the search steps to the next match: search_rows
    // starts after the current row, which the previous hit has become.
    std::optional<std::string> text = ask_entry(this, "Search", "text", search_text_, 40, "Find");
    if (!text) return;
    // Kept as typed, before the trimmed copy is tested. An entry of blanks ends the search
    // silently but is still offered next time.
    search_text_ = *text;
    std::string wanted(trim(search_text_));
    if (wanted.empty()) return;
    if (auto row = search_rows(table_, current_row(), wanted))
        set_current_row(*row);
    else
        platform::ui().message(wanted + " Not Found");
}

void SegmentViewDialog::select() {
    // current_row gives 0 for an empty table too, so without this test the segment window would
    // ask for a row that does not exist.
    if (table_.empty()) return;
    SegmentWindow window(table_, current_row(), this);
    window.exec();
}

void CTLD39420(QWidget* parent, const SegmentTable& table, const std::string& file) {
    SegmentViewDialog dialog(table, file, parent);
    dialog.exec();
}

void CTLD39420(QWidget* parent, const ViewContext& context) {
    static const SegmentTable kNothing;
    // Both choices are const tables that already exist, so the conditional yields a reference and
    // copies nothing. Unless merged is set, context.table is dereferenced and must not be null.
    CTLD39420(parent, context.merged ? kNothing : *context.table, context.file);
}

SegmentWindow::SegmentWindow(const SegmentTable& table, std::size_t row, QWidget* parent)
    : QDialog(parent) {
    std::string id = table.id(row);
    setWindowTitle(latin1(id + " Segment "));
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Line Data");
    list_ = make_list(this, "Line Data");
    QStringList lines;
    for (const std::string& line : element_lines(table, row)) lines << latin1(line);
    list_->setModel(new QStringListModel(lines, this));
    if (!lines.isEmpty()) list_->setCurrentIndex(list_->model()->index(0, 0));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    // The row and identifier are captured by value because the constructor's parameters are gone
    // by the time of a click; the table is the caller's own object. List row 0 is element 1, and
    // no selection gives -1 + 1 = 0, which is ignored.
    auto open_element = [this, &table, row, id] {
        int n = list_->currentIndex().row() + 1;
        if (n < 1) return;
        ElementWindow window(id, n, table.element(row, n), this);
        window.exec();
    };
    connect(add_button(this, buttons, "Select"), &QPushButton::clicked, this, open_element);
    connect(list_, &QListView::doubleClicked, this, open_element);
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 70, cell.height() * 20);
}

ElementWindow::ElementWindow(const std::string& id, int element, const std::string& value,
                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(latin1("Segment " + id + " Element " + std::to_string(element)));
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Current Value:");
    auto* shown = new QLineEdit(latin1(value), this);
    shown->setObjectName(QStringLiteral("value"));
    // Read-only and not disabled, so the user can still select, copy and scroll through a long
    // value.
    shown->setReadOnly(true);
    shown->setFont(platform::dialog_font(platform::DialogFont::Medium));
    layout->addWidget(shown);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    QFontMetrics cell(shown->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 60, cell.height() * 6);
}

}  // namespace zk::viewer
