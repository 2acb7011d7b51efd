/*
 * Shows a DBF table in an editable grid and prints it. The grid model reads and writes cells
 * through the DbfBrowser, while adding and deleting records go from the dialog to the browser
 * directly and must be followed by a model reload. Stepping through a record's fields is a loop
 * driven by events: edit_cell opens an editor, its closing leads to modify_next, and that
 * schedules edit_cell for the next column. Model and dialog hold only references to the browser,
 * so it has to outlive both.
 */
#include "utilities/dbf_viewer_dialog.h"

#include <algorithm>
#include <vector>

#include <QAbstractTableModel>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "common/clock.h"
#include "platform/qt_ui.h"

namespace zk {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The grid's rows come from the table as they are asked for; the last row
// read is kept, so that painting a row reads its record once.
class DbfGridModel : public QAbstractTableModel {
  public:
    DbfGridModel(DbfBrowser& browser, QObject* parent)
        : QAbstractTableModel(parent), browser_(browser) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent is a cell, and cells of a table have no children; only the invalid root
        // index gets the real count.
        return parent.isValid() ? 0 : browser_.row_count();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(browser_.fields().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole) {
            char type = browser_.fields()[static_cast<std::size_t>(index.column())].type;
            bool number = type == 'N' || type == 'F';
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        // A view asks for cells one at a time, so the whole row is fetched on the first request
        // and the other columns are served from the copy.
        if (index.row() != cached_row_) {
            cached_.clear();
            for (int c = 0; c < columnCount(); ++c)
                cached_.push_back(browser_.cell(index.row(), c));
            cached_row_ = index.row();
        }
        return q(cached_[static_cast<std::size_t>(index.column())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        // The row heading is the record number, which starts at 1.
        if (orientation == Qt::Vertical) return section + 1;
        return q(browser_.fields()[static_cast<std::size_t>(section)].name);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Memo cells are kept out of the in-place editor; edit_cell opens a text box of several
        // lines for them.
        return memo(index.column()) ? flags : flags | Qt::ItemIsEditable;
    }
    // The way in for the in-place editor: its delegate calls this with the edit role when the user
    // commits a value.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        return write(index.row(), index.column(), value.toString().toStdString());
    }

    bool memo(int column) const {
        return browser_.fields()[static_cast<std::size_t>(column)].type == 'M';
    }
    // Writes a cell; a refusal is shown and false returned.
    bool write(int row, int column, const std::string& value) {
        std::string problem = browser_.set_cell(row, column, value);
        // Dropped after a refusal as well, so the next paint shows what the table really holds. It
        // has to come before dataChanged, which makes the view read the row again.
        cached_row_ = -1;
        // Kept because the signal that an editor has closed doesn't say whether the value was
        // accepted; the dialog reads it there to decide whether to go on to the next field.
        last_written_ = problem.empty();
        if (!last_written_) {
            platform::ui().message(problem,
                                   problem == kDatabaseNotAvailable ? "Alert" : "DBF Viewer");
            return false;
        }
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return true;
    }
    bool last_written() const { return last_written_; }
    // Any change of rows: everything is read again.
    void reload() {
        // A reset makes the view forget its current cell, so callers choose a new one afterwards.
        // The cached row must go too: after a deletion the same row number can stand for another
        // record.
        beginResetModel();
        cached_row_ = -1;
        endResetModel();
    }

  private:
    DbfBrowser& browser_;
    // The row held in cached_, or -1 for none. Both are mutable because data() is const yet fills
    // them.
    mutable int cached_row_ = -1;
    mutable std::vector<std::string> cached_;
    bool last_written_ = true;
};

DbfViewerDialog::DbfViewerDialog(DbfBrowser& browser, QWidget* owner)
    : QDialog(owner), browser_(browser) {
    setWindowTitle(q(browser.path()));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    resize(760, 480);

    auto* label = new QLabel(q(browser.path()), this);
    model_ = new DbfGridModel(browser, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is left out of the triggers because it is connected to edit_cell below, which
    // picks the right editor for memo and other fields.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setDefaultSectionSize(110);
    // Gives the buttons that act on the current cell something to work on from the start.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));

    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* caption, const char* name) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and the Enter key
        // could then press one while the user works in the grid.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* add_new = add("&New", "New");
    QPushButton* modify = add("&Modify", "Modify");
    QPushButton* remove = add("&Delete", "Delete");
    add("&Search", "Search");  // has no action
    QPushButton* print_button = add("&Print", "Print");
    QPushButton* exit = add("E&xit", "Exit");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(add_new, &QPushButton::clicked, this, &DbfViewerDialog::new_record);
    connect(modify, &QPushButton::clicked, this, &DbfViewerDialog::start_modify);
    connect(remove, &QPushButton::clicked, this, &DbfViewerDialog::delete_record);
    connect(print_button, &QPushButton::clicked, this, &DbfViewerDialog::print);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { edit_cell(index.row(), index.column()); });
    // The delegate sends commitData before closeEditor, so last_written() already holds this
    // cell's result. Leaving with Escape arrives as RevertModelCache and counts as not written.
    // Editors opened outside the stepping are ignored here.
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (!modifying_) return;
                QModelIndex current = grid_->currentIndex();
                bool written =
                    hint != QAbstractItemDelegate::RevertModelCache && model_->last_written();
                modify_next(current.row(), current.column(), written);
            });
}

void DbfViewerDialog::new_record() {
    std::string problem = browser_.append();
    // Done before the message, so that the grid matches the table's row count while the message is
    // on screen. It runs after a failure too, which makes the last existing row current.
    model_->reload();
    if (!problem.empty()) platform::ui().message(problem, "DBF Viewer");
    QModelIndex last = model_->index(model_->rowCount() - 1, 0);
    grid_->setCurrentIndex(last);
    grid_->scrollTo(last);
}

void DbfViewerDialog::start_modify() {
    QModelIndex current = grid_->currentIndex();
    if (!current.isValid() || model_->columnCount() == 0) return;
    // Set before the editor opens: if the first field is a memo, edit_cell finishes it and calls
    // modify_next before returning. Stepping starts at column 0 whichever cell is current.
    modifying_ = true;
    edit_cell(current.row(), 0);
}

void DbfViewerDialog::modify_next(int row, int column, bool written) {
    // A cancelled or refused field ends the stepping, as does the last one: with four columns,
    // column 3 gives 3 + 1 >= 4.
    if (!written || column + 1 >= model_->columnCount()) {
        modifying_ = false;
        return;
    }
    // After the editor has closed, not inside its closing.
    QTimer::singleShot(0, this, [this, row, column] {
        // Checked again because the stepping may have ended before the timer fires. With the
        // dialog as its context, the call is dropped if the dialog is destroyed first.
        if (modifying_) edit_cell(row, column + 1);
    });
}

void DbfViewerDialog::edit_cell(int row, int column) {
    QModelIndex index = model_->index(row, column);
    if (!index.isValid()) return;
    grid_->setCurrentIndex(index);
    if (!model_->memo(column)) {
        // Returns while the editor is still open; the outcome comes later through closeEditor. The
        // memo box below blocks until it is answered, so that branch has to call modify_next
        // itself.
        grid_->edit(index);
        return;
    }
    bool ok = false;
    QString text = QInputDialog::getMultiLineText(
        this, model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
        q(browser_.path()), model_->data(index, Qt::EditRole).toString(), &ok);
    // Cancelling the box skips the write and leaves the memo as it was; during stepping it also
    // ends the stepping.
    bool written = ok && model_->write(row, column, text.toStdString());
    if (modifying_) modify_next(row, column, written);
}

void DbfViewerDialog::delete_record() {
    QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return;
    if (!platform::ui().ask_yes_no("Delete this record ?", "Please, confirm", false)) return;
    std::string problem = browser_.remove(current.row());
    model_->reload();
    if (!problem.empty()) platform::ui().message(problem, "DBF Viewer");
    // The old index is used only for its numbers, and a fresh one is made after the reset.
    // Deleting row 9 of ten rows gives min(9, 8) = 8, the new last row; an emptied table gives -1
    // and no cell is chosen.
    int row = std::min(current.row(), model_->rowCount() - 1);
    if (row >= 0) grid_->setCurrentIndex(model_->index(row, current.column()));
}

void DbfViewerDialog::print() {
    QPrinter printer;
    printer.setDocName(q(browser_.alias()));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(q("Report: " + browser_.alias()));
    // The preview asks for painting again when the page setup changes, so the report is laid out
    // anew, and the table read again, for the current page size.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { print_dbf_report(browser_, *target); });
    preview.exec();
}

void print_dbf_report(DbfBrowser& browser, QPagedPaintDevice& device) {
    QPainter painter(&device);
    const QRectF page = painter.window();
    QFont font = platform::dialog_font(platform::DialogFont::Medium);
    font.setPointSizeF(10);

    // The widest line decides the size of the face.
    QFontMetricsF metrics(font, &device);
    // Measured against the device, so the width is in the same units as the page. Multiplying one
    // character's width by the character count holds only for a monospaced face.
    qreal needed =
        metrics.horizontalAdvance(QLatin1Char('M')) * static_cast<qreal>(dbf_report_width(browser));
    if (needed > page.width())
        font.setPointSizeF(std::max<qreal>(4, font.pointSizeF() * page.width() / needed));
    // Taken again because the size may have changed; line spacing and ascent must belong to the
    // face that is drawn.
    metrics = QFontMetricsF(font, &device);
    painter.setFont(font);

    int per_page = static_cast<int>(page.height() / metrics.lineSpacing());
    auto pages = dbf_report_pages(browser, per_page, date_mdy(), time_hms());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The device starts with its first page open, so a new one is needed only from the second
        // on.
        if (p > 0) device.newPage();
        // drawText places the baseline, so the first line is moved down by the ascent to keep its
        // top on the page.
        qreal y = page.top() + metrics.ascent();
        for (const std::string& line : pages[p]) {
            painter.drawText(QPointF(page.left(), y), q(line));
            y += metrics.lineSpacing();
        }
    }
}

void CTLD46900(const std::string& argument, QWidget* owner) {
    std::string path = dbf_viewer_path(argument);
    if (path.empty()) return;
    auto browser = DbfBrowser::open(path);
    if (!browser.ok()) {
        platform::ui().message(browser.status().message(), "DBF Viewer");
        return;
    }
    {
        // The inner block destroys the dialog and its model before the table is closed, so neither
        // can read from a closed table.
        DbfViewerDialog dialog(*browser, owner);
        dialog.exec();
    }
    std::string problem = browser->close();
    if (!problem.empty()) platform::ui().message(problem, "DBF Viewer");
}

}  // namespace zk
