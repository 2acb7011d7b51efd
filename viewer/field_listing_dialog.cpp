/*
 * Shows a segment table's fields in a read-only grid that grows in steps, and sends the same
 * listing to the printer or to a CSV file. The dialog creates the model, loads a first batch
 * itself, and after that the view asks for more through canFetchMore and fetchMore. Print and
 * Export bypass the model and work from the table, so they cover the whole listing however far the
 * grid was scrolled. Model and dialog keep only a reference to the table, which must stay alive
 * while the window is open.
 */
#include "viewer/field_listing_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "viewer/print_dialog.h"
#include "viewer/qt_viewer_widgets.h"

namespace zk::viewer {

namespace {

// Fields taken on each time the view reaches the end of what it shows.
constexpr std::size_t kFetchStep = 500;
constexpr const char* kTitle = "X12 Field Listing";
// The most segments whose listing "Print" sends (about 2,000 printed pages):
// the lines of a larger file would not fit in memory; "Export" writes any.
constexpr std::size_t kMostPrintedSegments = 20'000;
// Column widths in characters; the value takes the rest.
constexpr int kColumnWidths[] = {8, 5, 9, 46};

}  // namespace

FieldListingModel::FieldListingModel(const SegmentTable& table, QObject* parent)
    : QAbstractTableModel(parent), listing_(table) {}

// The model is flat: a valid parent is a cell, and cells have no children. The count is shown_,
// not listing_.known(), because the view may only see rows that were announced to it in fetchMore.
int FieldListingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int FieldListingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListingColumns.size());
}

QVariant FieldListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((index.column() == 0 ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // field() needs an index below known(). That holds because the view only asks for rows below
    // shown_, and fetchMore never raises shown_ above known().
    ListingField field = listing_.field(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
        case 0:
            // Rows are counted from 0 in the table and from 1 on screen. All fields of one segment
            // show the same number.
            return QString::number(static_cast<qulonglong>(field.row) + 1);
        case 1:
            return latin1(field.id);
        case 2:
            return latin1(field.reference);
        case 3:
            return latin1(field.name);
        default:
            return latin1(field.value);
    }
}

QVariant FieldListingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(kListingColumns.size()))
        return {};
    return latin1(kListingColumns[static_cast<std::size_t>(section)]);
}

// More can follow while table rows are still unwalked or walked fields are not yet shown. If the
// remaining rows hold no values, a fetch adds nothing but reaches the table's end, so the view
// stops asking.
bool FieldListingModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() &&
           (!listing_.complete() || shown_ < static_cast<int>(listing_.known()));
}

void FieldListingModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // The listing may hand over more than the step, so the new total is read from known() rather
    // than computed. If the first fetch ends at 503 fields, rows 0 to 502 are inserted and shown_
    // becomes 503.
    listing_.fetch(kFetchStep);
    // A view holds at most INT_MAX rows.
    int now = static_cast<int>(std::min<std::uint64_t>(listing_.known(), INT_MAX));
    // The range given to beginInsertRows includes its last row, so with nothing new it would end
    // before it starts.
    if (now <= shown_) return;
    beginInsertRows(QModelIndex(), shown_, now - 1);
    // The count must change between the begin and end calls; the view reads rowCount again once
    // the insertion ends.
    shown_ = now;
    endInsertRows();
}

FieldListingDialog::FieldListingDialog(const SegmentTable& table, const std::string& file,
                                       QWidget* parent)
    : QDialog(parent), table_(table), file_(file) {
    setWindowTitle(QString::fromLatin1(kTitle));
    auto* layout = new QVBoxLayout(this);
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept. "in/a.x12" gives "a.x12".
    std::string name = file.substr(file.find_last_of('/') + 1);
    add_heading(this, layout, "File : ")->setText(latin1("File : " + name));
    // The view does not take ownership of its model; the dialog, as parent, deletes it.
    auto* model = new FieldListingModel(table, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("Fields"));
    view_->setFont(platform::dialog_font(platform::DialogFont::Medium));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Every row the same height: a long listing is laid out without measuring rows.
    QFontMetrics cell(view_->font());
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(cell.height() + 4);
    view_->horizontalHeader()->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    view_->horizontalHeader()->setStretchLastSection(true);
    // The model goes in before the column widths are set, since the header has no sections to size
    // until then.
    view_->setModel(model);
    const int column = cell.horizontalAdvance(QLatin1Char('M'));
    for (int c = 0; c < static_cast<int>(std::size(kColumnWidths)); ++c)
        view_->setColumnWidth(c, column * kColumnWidths[c]);
    // Loads the first batch right away, so the grid has rows before the window is shown.
    model->fetchMore(QModelIndex());
    layout->addWidget(view_, 1);
    // This counts segments, which the table knows from the start; the number of fields is only
    // known after the whole walk.
    auto* information = new QLabel(latin1(std::to_string(table.size()) + " Segments"), this);
    information->setObjectName(QStringLiteral("information"));
    information->setFont(platform::dialog_font(platform::DialogFont::Medium));
    layout->addWidget(information);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this,
            &FieldListingDialog::print);
    connect(add_button(this, buttons, "Export"), &QPushButton::clicked, this,
            &FieldListingDialog::export_csv);
    // The four fixed columns take 68 of the 110 characters, which leaves about 42, less margins
    // and scroll bar, for the value.
    resize(column * 110, cell.height() * 34);
}

void FieldListingDialog::print() {
    // Checked before any line is built, since building them is what costs the memory. 20,000
    // segments still print; 20,001 are refused.
    if (table_.size() > kMostPrintedSegments) {
        platform::ui().message("The listing of " + std::to_string(table_.size()) +
                               " segments is too long to print; Export writes it to a file.");
        return;
    }
    std::optional<std::vector<std::string>> lines = field_listing_lines(table_, false);
    // No lines means the user cancelled in the progress window, and then nothing is sent. The last
    // argument selects landscape.
    if (lines) CTL394PRTC(this, kTitle, *lines, true);
}

void FieldListingDialog::export_csv() {
    std::size_t slash = file_.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : file_.substr(0, slash);
    std::string written = export_field_listing(table_, folder);
    // An empty path means no file was written, so no completion message appears.
    if (!written.empty()) platform::ui().message("Export File " + written + " Complete");
}

void show_field_listing(QWidget* parent, const SegmentTable& table, const std::string& file) {
    FieldListingDialog dialog(table, file, parent);
    dialog.exec();
}

}  // namespace zk::viewer
