/*
 * Runs the dialog for one output table, plus two small modal pickers for choosing a transaction
 * and fields from its map. The TableForm holds the state, but text entries and check boxes stay in
 * their widgets until take_entries() copies them over just before storing. The field list works
 * the other way: each change goes straight into the form and show_fields() redraws the list. The
 * dialog writes no schema itself; it ends with an outcome code, and the caller reads the form and
 * acts on it.
 */
#include "dictionary/table_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "platform/ui.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

// An entry field of up to 255 characters, named by its label.
QLineEdit* entry(const char* label, const std::string& value, QFormLayout* form, QWidget* parent) {
    // The label text serves both as the visible caption and as the object name, so renaming one
    // renames the other.
    auto* edit = new QLineEdit(q(value), parent);
    edit->setObjectName(QString::fromLatin1(label));
    edit->setMaxLength(255);
    edit->setMinimumWidth(280);
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

// The name is only the object name and is not displayed; callers that want a caption add a label
// of their own.
QListWidget* browse(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

}  // namespace

// The parameter is moved into form_, so the body must read form_ and never form, which is left in
// a moved-from state.
TableDialog::TableDialog(TableForm form, QWidget* owner) : QDialog(owner), form_(std::move(form)) {
    setWindowTitle(q(form_.title()));
    setFont(platform::dialog_font(platform::DialogFont::Medium));

    auto* transactions = new QGroupBox(QStringLiteral("Transactions"), this);
    auto* boxes = new QVBoxLayout(transactions);
    for (int t : form_.offered()) {
        const SchemaTransaction& info = schema_transactions()[static_cast<std::size_t>(t)];
        auto* box = new QCheckBox(q(info.caption), transactions);
        box->setObjectName(q(info.key));
        box->setChecked(form_.ticked(t));
        boxes->addWidget(box);
        // The offered transactions may be fewer than twelve, so each box is kept together with its
        // schema position rather than found by index.
        boxes_.emplace_back(t, box);
    }
    boxes->addStretch(1);

    auto* entries = new QFormLayout;
    name_ = entry("Table Name", form_.name, entries, this);
    driver_ = entry("Database Driver", form_.driver, entries, this);
    data_set_ = entry("Data Set Name", form_.data_set, entries, this);
    server_ = entry("Server", form_.server, entries, this);
    user_ = entry("User", form_.user, entries, this);
    password_ = entry("Password", form_.password, entries, this);
    // Masks only the display; text() still returns what was typed.
    password_->setEchoMode(QLineEdit::Password);

    fields_ = browse("Fields", this);
    fields_->setMinimumWidth(220);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("total"));
    auto* add_field = caption_button("Add Field", this);
    auto* delete_field = caption_button("Delete Field", this);
    auto* field_buttons = new QHBoxLayout;
    field_buttons->addWidget(add_field);
    field_buttons->addWidget(delete_field);
    auto* field_column = new QVBoxLayout;
    field_column->addWidget(new QLabel(QStringLiteral("Fields"), this));
    field_column->addWidget(fields_, 1);
    field_column->addWidget(total_);
    field_column->addLayout(field_buttons);

    auto* middle = new QVBoxLayout;
    middle->addLayout(entries);
    middle->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(transactions);
    top->addLayout(middle, 1);
    top->addLayout(field_column);

    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    // The mode fixes which outcomes are possible: Update and Delete for an existing table,
    // Continue for a new one.
    if (form_.edit_mode()) {
        auto* update = caption_button("Update", this);
        auto* remove = caption_button("Delete", this);
        closing->addWidget(update);
        closing->addWidget(remove);
        connect(update, &QPushButton::clicked, this, [this] { store(kUpdate); });
        // Deleting skips store(), so incomplete entries cannot block it and unsaved edits are not
        // copied into the form.
        connect(remove, &QPushButton::clicked, this, [this] { done(kDelete); });
    } else {
        auto* next = caption_button("Continue", this);
        closing->addWidget(next);
        connect(next, &QPushButton::clicked, this, [this] { store(kContinue); });
    }
    auto* exit = caption_button("Exit", this);
    closing->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, [this] { done(kExit); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(closing);

    connect(add_field, &QPushButton::clicked, this, &TableDialog::add_field);
    connect(delete_field, &QPushButton::clicked, this, [this] {
        // currentItem() is null when no row is current, and then the button does nothing. Removal
        // goes by name, not by row: with A, B, A in the list, deleting either A leaves only B.
        if (QListWidgetItem* item = fields_->currentItem()) {
            form_.delete_field(item->text().toStdString());
            show_fields();
        }
    });
    show_fields();
}

// Fields are absent here because the form already holds them. Without this call the form would
// still carry the values the dialog was opened with.
void TableDialog::take_entries() {
    for (const auto& [t, box] : boxes_) form_.set_ticked(t, box->isChecked());
    form_.name = name_->text().toStdString();
    form_.driver = driver_->text().toStdString();
    form_.data_set = data_set_->text().toStdString();
    form_.server = server_->text().toStdString();
    form_.user = user_->text().toStdString();
    form_.password = password_->text().toStdString();
}

void TableDialog::show_fields() {
    // Read first, because clear() loses the current row. The clamp below then puts the selection
    // on a neighbour: deleting the last of five fields turns row 4 into row 3, so repeated deletes
    // need no new click.
    const int row = fields_->currentRow();
    fields_->clear();
    for (const std::string& field : form_.fields()) fields_->addItem(q(field));
    if (fields_->count() > 0) fields_->setCurrentRow(std::clamp(row, 0, fields_->count() - 1));
    total_->setText(q(form_.field_total_text()));
}

void TableDialog::add_field() {
    const int t = select_transaction_type(form_.field_sources(), this);
    // Leaving the field picker returns an empty list, so nothing is appended. Names picked go
    // after the existing fields.
    form_.add_fields(choose_fields(form_.fields_of(t), this));
    show_fields();
}

// Closes the dialog with the outcome only when the form reports no problem. Otherwise the dialog
// stays open with its entries untouched, so the user can correct them and press the button again.
void TableDialog::store(Outcome outcome) {
    take_entries();
    if (std::string problem = form_.problem(); !problem.empty()) {
        platform::ui().message(problem, "WARNING");
        return;
    }
    done(outcome);
}

// Returns a position in schema order, not a row of the list, or -1 when nothing was chosen.
int select_transaction_type(const std::vector<int>& transactions, QWidget* owner) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Select a Transaction Type"));
    dialog.setFont(platform::dialog_font(platform::DialogFont::Medium));
    auto* list = browse("Transaction", &dialog);
    // Rows are added in the order of the vector, so a row number indexes it directly at the end:
    // for {5, 2}, choosing the second row returns 2.
    for (int t : transactions)
        list->addItem(q(schema_transactions()[static_cast<std::size_t>(t)].caption));
    if (list->count() > 0) list->setCurrentRow(0);
    auto* select = caption_button("Select", &dialog);
    select->setDefault(true);
    auto* exit = caption_button("Exit", &dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Transaction"), &dialog));
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    QObject::connect(select, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(exit, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The row is checked as well as the result, because Select can be pressed on an empty list,
    // where the current row is -1.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return -1;
    return transactions[static_cast<std::size_t>(list->currentRow())];
}

// Returns the selected names in list order, whatever order they were clicked in; it is empty when
// the dialog is left without adding.
std::vector<std::string> choose_fields(const std::vector<std::string>& names, QWidget* owner) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Add Field to Table"));
    dialog.setFont(platform::dialog_font(platform::DialogFont::Medium));
    auto* list = browse("Field", &dialog);
    // Allows several rows to be picked with Ctrl and Shift, which the loop at the end collects.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(320, 360);
    for (const std::string& name : names) list->addItem(q(name));
    auto* add = caption_button("Add Field(s)", &dialog);
    add->setDefault(true);
    auto* all = caption_button("Select All", &dialog);
    auto* down = caption_button("Select Down", &dialog);
    auto* exit = caption_button("Exit", &dialog);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, all, down, exit}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    QObject::connect(all, &QPushButton::clicked, list, &QListWidget::selectAll);
    QObject::connect(down, &QPushButton::clicked, list, [list] {
        // Without a current row this is 0, and on the last row it equals the count; both cases
        // stop here.
        const int below = list->currentRow() + 1;
        if (below <= 0 || below >= list->count()) return;
        // The Select flag adds the row and keeps those already selected. The row also becomes
        // current, so from row 3 one press adds row 4 and the next adds row 5.
        list->setCurrentRow(below, QItemSelectionModel::Select);
    });
    QObject::connect(add, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(exit, &QPushButton::clicked, &dialog, &QDialog::reject);
    std::vector<std::string> chosen;
    // The list is a child of this local dialog and is destroyed with it, so the names are copied
    // out before returning.
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) chosen.push_back(list->item(row)->text().toStdString());
    return chosen;
}

}  // namespace zk
