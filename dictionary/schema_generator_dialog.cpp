/*
 * Builds two modal windows over state objects that hold the data: one ticks transactions for a
 * schema, the other lists its tables. A click goes to the state object first, and then the widgets
 * are filled again from it, so the widgets never hold the truth themselves. The generator window
 * opens the editor window with its current path and selection and takes back the path the editor
 * ends with. The editor in turn runs the table dialog and applies its outcome to the record at the
 * selected row.
 */
#include "dictionary/schema_generator_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dictionary/table_dialog.h"
#include "platform/desktop.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

}  // namespace

// generator_ is built in the initializer list, so the schema state is ready before any widget asks
// for it. The closing refresh() then gives the boxes and the information label their first text.
SchemaGeneratorDialog::SchemaGeneratorDialog(const std::string& schema_path,
                                             const std::string& data_folder, QWidget* owner)
    : QDialog(owner), generator_(schema_path, data_folder) {
    setWindowTitle(QStringLiteral("Schema Generator"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));

    auto* transactions = new QGroupBox(QStringLiteral("X12 Transactions"), this);
    auto* boxes = new QVBoxLayout(transactions);
    // Boxes are laid out in screen order but stored under their schema position. Every later
    // access, in the click handler and in refresh(), can therefore use t directly as the index.
    for (int t : schema_screen_order()) {
        auto* box = new QCheckBox(transactions);
        box->setObjectName(q(schema_transactions()[static_cast<std::size_t>(t)].key));
        boxes->addWidget(box);
        boxes_[static_cast<std::size_t>(t)] = box;
        // clicked is emitted for user actions only, unlike toggled, so the setChecked calls in
        // refresh() do not come back here and ask for a map again. The result of set_selected is
        // not needed: refresh() resets the box to what the generator decided, for instance when no
        // map was chosen.
        connect(box, &QCheckBox::clicked, this, [this, t](bool on) {
            generator_.set_selected(t, on);
            refresh();
        });
    }
    boxes->addStretch(1);

    information_ = new QLabel(this);
    information_->setObjectName(QStringLiteral("information"));
    information_->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    information_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    information_->setMinimumWidth(300);
    information_->setWordWrap(true);
    information_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* edit = caption_button("Edit Schema", this);
    auto* text_edit = caption_button("Text Edit", this);
    auto* exit = caption_button("Exit", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {edit, text_edit, exit}) buttons->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addWidget(transactions);
    top->addWidget(information_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(edit, &QPushButton::clicked, this, [this] {
        // The editor runs modally and returns its schema path, which may be new after a first
        // save. Storing it before refresh() lets the information text show the new name.
        generator_.set_schema_path(CTLD50900A(generator_.schema_path(), generator_.data_folder(),
                                              generator_.selection(), this));
        refresh();
    });
    connect(text_edit, &QPushButton::clicked, this, [this] {
        const std::string& path = generator_.schema_path();
        // An empty string means no problem; any other text is shown as the message.
        std::string problem =
            path.empty() ? std::string("No Schema File Name.") : platform::open_in_editor(path);
        if (!problem.empty()) platform::ui().message(problem, "Text Edit");
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

// Copies the generator's state into all the widgets. Call it after each change to generator_,
// since nothing else updates the boxes or the label.
void SchemaGeneratorDialog::refresh() {
    for (int t = 0; t < kSchemaTransactionCount; ++t) {
        QCheckBox* box = boxes_[static_cast<std::size_t>(t)];
        box->setChecked(generator_.selection().selected[static_cast<std::size_t>(t)]);
        box->setText(q(generator_.check_box_text(t)));
    }
    information_->setText(q(generator_.information_text()));
}

// The editor receives its own copy of the path and the selection, so the generator window sees a
// new path only through the value CTLD50900A returns.
SchemaEditorDialog::SchemaEditorDialog(const std::string& schema_path,
                                       const std::string& data_folder,
                                       const SchemaSelection& selection, QWidget* owner)
    : QDialog(owner), editor_(schema_path, data_folder, selection) {
    setWindowTitle(QStringLiteral("Schema Editor"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));

    tables_ = new QListWidget(this);
    tables_->setObjectName(QStringLiteral("Tables"));
    tables_->setMinimumSize(300, 260);

    auto* save = caption_button("Save Schema", this);
    auto* add = caption_button("Add Table", this);
    auto* edit = caption_button("Edit Table", this);
    auto* exit = caption_button("Exit", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, edit, save}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(exit);

    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel(QStringLiteral("Tables"), this));
    list->addWidget(tables_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, [this] { editor_.save(); });
    connect(add, &QPushButton::clicked, this, &SchemaEditorDialog::add_table);
    connect(edit, &QPushButton::clicked, this, &SchemaEditorDialog::edit_table);
    connect(tables_, &QListWidget::itemDoubleClicked, this, &SchemaEditorDialog::edit_table);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    show_tables();
}

void SchemaEditorDialog::show_tables() {
    // The row must be read before clear(), which resets the current row to -1.
    const int row = tables_->currentRow();
    tables_->clear();
    for (const std::string& name : editor_.table_names()) tables_->addItem(q(name));
    // Keeps the selection near its old place: with three tables and row 2 deleted, clamp(2, 0, 1)
    // gives row 1, and -1 becomes row 0. The count check is required because clamp must not get an
    // upper bound below the lower one.
    if (tables_->count() > 0) tables_->setCurrentRow(std::clamp(row, 0, tables_->count() - 1));
}

void SchemaEditorDialog::add_table() {
    TableDialog dialog(TableForm(editor_.selection()), this);
    // The record is built without a base, so a new table starts with no kept settings. Any outcome
    // other than kContinue drops the form.
    if (dialog.exec() == TableDialog::kContinue) editor_.add_table(dialog.form().record());
    show_tables();
}

void SchemaEditorDialog::edit_table() {
    const int row = tables_->currentRow();
    // No current row, as in an empty list, leaves nothing to edit.
    if (row < 0) return;
    // This refers into the editor's own vector, so it must not be used once update_table or
    // delete_table has run. The list row serves as the record position, which relies on
    // show_tables() listing names in record order.
    const TableRecord& record = editor_.records()[static_cast<std::size_t>(row)];
    TableDialog dialog(TableForm(editor_.selection(), record), this);
    switch (dialog.exec()) {
        case TableDialog::kUpdate:
            // The old record is passed as the base so that settings the dialog has no entry for
            // survive the update.
            editor_.update_table(row, dialog.form().record(record));
            break;
        case TableDialog::kDelete:
            editor_.delete_table(row);
            break;
        default:
            break;
    }
    show_tables();
}

std::string CTLD50900(const std::string& schema_path, const std::string& data_folder,
                      QWidget* owner) {
    SchemaGeneratorDialog dialog(schema_path, data_folder, owner);
    // The result of exec() is ignored because the path is wanted however the window was closed.
    dialog.exec();
    return dialog.generator().schema_path();
}

std::string CTLD50900A(const std::string& schema_path, const std::string& data_folder,
                       const SchemaSelection& selection, QWidget* owner) {
    SchemaEditorDialog dialog(schema_path, data_folder, selection, owner);
    dialog.exec();
    return dialog.editor().schema_path();
}

}  // namespace zk
