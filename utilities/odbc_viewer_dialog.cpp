/*
 * Shows the ODBC viewer as a modal dialog over one OdbcViewerTable. The load fields feed load(),
 * which opens the table, lists its columns and resets the record position; step() then replaces
 * the list with the values of one row. The list therefore holds either columns or values, in the
 * same column order, and the field status follows the highlighted line. record_ and count_ mirror
 * the table's state and must be reset whenever it is loaded or closed.
 */
#include "utilities/odbc_viewer_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/recent_files.h"
#include "platform/qt_ui.h"

namespace zk {

namespace {

using platform::q;

std::string text_of(const QLineEdit* field) {
    return field->text().toStdString();
}

// The wait cursor while the database works.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs its restore. Tying the pair to a
    // scope keeps them balanced on every way out.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// In characters. Qt cuts longer text to this length, also when set_fields() fills a field.
constexpr int kFieldLength = 255;

}  // namespace

OdbcViewerDialog::OdbcViewerDialog(std::string_view product_id, const OdbcLoad& given,
                                   QWidget* owner)
    : QDialog(owner), product_id_(product_id) {
    setWindowTitle(QStringLiteral("SQL ODBC Viewer"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));

    auto field = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(kFieldLength);
        return edit;
    };
    driver_ = field("Driver");
    server_ = field("Server");
    dsn_ = field("DSN");
    table_name_ = field("Table");
    user_ = field("User");
    password_ = field("Password");
    password_->setEchoMode(QLineEdit::Password);
    options_ = field("Options");

    auto* fields = new QGridLayout;
    // Each caption and field pair takes two grid columns: pair 1 sits in columns 2 and 3. The
    // fields thus fall in columns 1, 3 and 5, which get the stretch below, and the options field
    // spans all five columns from 1 to 5.
    auto place = [&](const char* caption, QLineEdit* edit, int row, int column, int span = 1) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(edit);
        fields->addWidget(label, row, column * 2);
        fields->addWidget(edit, row, column * 2 + 1, 1, span);
    };
    place("Driver:", driver_, 0, 0);
    place("Server:", server_, 0, 1);
    place("DSN:", dsn_, 0, 2);
    place("Table:", table_name_, 1, 0);
    place("User:", user_, 1, 1);
    place("Password:", password_, 1, 2);
    place("Options:", options_, 2, 0, 5);
    for (int column : {1, 3, 5}) fields->setColumnStretch(column, 1);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setUniformItemSizes(true);

    recent_ = new QTreeWidget(this);
    recent_->setObjectName(QStringLiteral("MRU Tables"));
    recent_->setColumnCount(1);
    recent_->setHeaderLabels({QStringLiteral("MRU Tables")});
    recent_->setRootIsDecorated(false);
    std::vector<std::string> tables = CTLD48500H(product_id_, kOdbcTable);
    // One empty text stands for a section without entries; gaps keep their
    // lines so that line n is entry n.
    if (tables.size() > 1 || !tables[0].empty())
        for (const std::string& table : tables)
            recent_->addTopLevelItem(new QTreeWidgetItem(QStringList{q(table)}));

    auto button = [this](const char* caption) {
        QPushButton* b = platform::caption_button(caption, this);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
        // would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* exit = button("Exit");
    QPushButton* load_button = button("Load Table");
    QPushButton* fields_button = button("Fields");
    QPushButton* previous = button("Previous Record");
    QPushButton* next = button("Next Record");
    QPushButton* clear = button("Clear MRU");

    field_status_ = new QLabel(QStringLiteral("Ready"), this);
    field_status_->setObjectName(QStringLiteral("field status"));
    record_status_ = new QLabel(QStringLiteral("Ready"), this);
    record_status_->setObjectName(QStringLiteral("record status"));
    record_status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* lists = new QHBoxLayout;
    lists->addWidget(list_, 3);
    lists->addWidget(recent_, 1);
    auto* statuses = new QHBoxLayout;
    statuses->addWidget(field_status_, 1);
    statuses->addWidget(record_status_, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(lists, 1);
    left->addLayout(statuses);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {exit, load_button, fields_button, previous, next}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // 24 rows by 80 columns of the dialog typeface.
    QFontMetrics cell(platform::dialog_font(platform::DialogFont::Large));
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 80, cell.height() * 24);

    // The table and its connection are closed before the dialog ends, not left to its destructor.
    connect(exit, &QPushButton::clicked, this, [this] {
        table_.close();
        accept();
    });
    connect(load_button, &QPushButton::clicked, this, &OdbcViewerDialog::load_table);
    connect(fields_button, &QPushButton::clicked, this, &OdbcViewerDialog::show_fields);
    connect(previous, &QPushButton::clicked, this, [this] { step(0); });
    connect(next, &QPushButton::clicked, this, [this] { step(1); });
    connect(clear, &QPushButton::clicked, this, &OdbcViewerDialog::clear_mru);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which must not reach the status as a position 0. Rows
        // count from 0 and positions from 1, so the third line reads "Field 3 of" the column
        // count.
        if (row < 0) return;
        field_status_->setText(q(CTLD50300B(table_.loaded(), row + 1, table_.CTL50300E(1), 1)));
    });
    connect(recent_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Line n of the tree is entry n of the recent list. An item not found at the top level has
        // index -1, which becomes 0 and is ignored by choose_recent().
        choose_recent(recent_->indexOfTopLevelItem(item) + 1);
    });

    // Comes last because load() uses the widgets made above. It calls load() and not load_table(),
    // so a table opened at the start is not added to the recent list.
    OdbcViewerStart start = odbc_viewer_start(product_id_, given);
    set_fields(start.fields);
    if (start.load) load();
}

OdbcLoad OdbcViewerDialog::fields() const {
    // The order must match the members of OdbcLoad: all seven are strings, so the compiler would
    // accept two of them swapped.
    return {text_of(driver_), text_of(server_),   text_of(dsn_),    text_of(table_name_),
            text_of(user_),   text_of(password_), text_of(options_)};
}

QString OdbcViewerDialog::field_status() const {
    return field_status_->text();
}

QString OdbcViewerDialog::record_status() const {
    return record_status_->text();
}

void OdbcViewerDialog::set_fields(const OdbcLoad& load) {
    driver_->setText(q(load.driver));
    server_->setText(q(load.server));
    dsn_->setText(q(load.dsn));
    table_name_->setText(q(load.table));
    user_->setText(q(load.user));
    password_->setText(q(load.password));
    options_->setText(q(load.options));
}

void OdbcViewerDialog::show_lines(const std::vector<std::string>& lines) {
    list_->clear();
    for (const std::string& line : lines) list_->addItem(q(line));
}

void OdbcViewerDialog::set_record_status() {
    record_status_->setText(q(CTLD50300B(table_.loaded(), record_, count_, 2)));
}

void OdbcViewerDialog::load() {
    {
        WaitCursor wait;
        // The result is not tested here: after a failure the table reports itself as not loaded,
        // and the calls below then give "Table Not Loaded", empty status texts and a count of 0.
        table_.CTL50300C(fields().trimmed());
    }
    show_lines(table_.CTL50300D());
    // The field status of position 1 is set even when no line is highlighted.
    field_status_->setText(q(CTLD50300B(table_.loaded(), 1, table_.CTL50300E(1), 1)));
    list_->setCurrentRow(0);
    count_ = table_.CTL50300E(2);
    // Record 0 stands before the first row, so the status shows the total and the first "Next
    // Record" goes to row 1.
    record_ = 0;
    set_record_status();
}

void OdbcViewerDialog::load_table() {
    table_.close();
    load();
    // Remembered whether the load succeeded or not.
    std::string problem = remember_odbc_load(product_id_, fields());
    if (!problem.empty()) platform::ui().message(problem, "SQL ODBC Viewer");
}

void OdbcViewerDialog::show_fields() {
    // Brings the column listing back after record values have taken its place. It reads only what
    // the load kept, so the record position does not move.
    show_lines(table_.CTL50300D());
    list_->setCurrentRow(0);
}

void OdbcViewerDialog::step(int direction) {
    // The new position is settled before the row is read. After loading a table of 5 rows, next
    // turns 0 into 1, lists row 1 and shows "Record 1 of 5"; in an empty table it stays 0 and the
    // list says there are no records.
    record_ = CTLD50300C(table_.loaded(), record_, count_, direction);
    {
        WaitCursor wait;
        show_lines(table_.CTL50300F(record_));
    }
    list_->setCurrentRow(0);
    set_record_status();
}

void OdbcViewerDialog::clear_mru() {
    CTLD50300D(product_id_);
}

void OdbcViewerDialog::choose_recent(int line) {
    if (line < 1) return;
    table_.close();
    // Only fills the fields, password included; the connection is made when "Load Table" is
    // pressed.
    set_fields(recent_odbc_load(product_id_, line));
    // The table is closed: the lists and texts say so until the next load.
    record_ = count_ = 0;
    show_lines(table_.CTL50300D());
    field_status_->clear();
    record_status_->clear();
}

void CTLD50300(std::string_view product_id, const OdbcLoad& given, QWidget* owner) {
    OdbcViewerDialog dialog(product_id, given, owner);
    // Returns only once the dialog is closed. The dialog is local, so its table object goes with
    // it.
    dialog.exec();
}

}  // namespace zk
