/*
 * Shows the tables and fields of a dictionary folder in two trees and opens modal dialogs to
 * change them. Clicks on the left tree are dispatched by the text of the node, so the captions
 * produced by dictionary_tree act as commands here. A field entry fills the right tree, and
 * clicking the root there opens the field for editing. The dialogs write to the definition file or
 * a .dbf themselves; the window then rereads the folder through rebuild_left instead of patching
 * its tree.
 */
#include "dictionary/data_dictionary_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dictionary/samples.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

// Adds the node under its parent first and then recurses, so the widget tree keeps the depth and
// order of the DictionaryNode tree. Items belong to their parent item, which is why nothing here
// deletes them.
void add_children(QTreeWidgetItem* parent, const DictionaryNode& node) {
    auto* item = new QTreeWidgetItem(parent, QStringList{q(node.text)});
    for (const DictionaryNode& c : node.children) add_children(item, c);
}

QTreeWidget* tree(const char* name, QWidget* parent) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHeaderHidden(true);
    t->setMinimumSize(340, 420);
    return t;
}

// The field dialog's entries: label, width, column, and whether the entry
// starts a row of the dialog.
struct FieldEntryLayout {
    // Shown as it stands, trailing space included; the object name of the entry comes from the
    // column, not from this label.
    const char* label;
    // Largest number of characters the entry accepts. It also decides the layout: above 5 the
    // entry spans the rest of its row.
    int width;
    // Must be a name dictionary_column knows, because its result is used directly as an index into
    // the record.
    const char* column;
    bool starts_row;
};
// Order is layout order. The first row must have starts_row set, since the constructor counts rows
// from -1. Segment, Qualifier and Position, for example, share one row because the latter two have
// starts_row false.
constexpr FieldEntryLayout kFieldEntries[] = {
    {"Field Name ", 120, "FIELDNAME", true},
    {"Width ", 16, "WIDTH", true},
    {"Description ", 255, "DESC", true},
    {"Conditional Field ", 120, "CONDFIELD", true},
    {"Toggle Field ", 120, "TFIELD", true},
    {"Transaction ", 5, "TRANS", true},
    {"Segment ", 5, "SEGMENT", true},
    {"Qualifier ", 5, "SEGQUAL", false},
    {"Position ", 5, "SEGQUALPOS", false},
    {"Previous Segment ", 5, "PREVSEG", true},
    {"Qualifier", 5, "PREVSEGQ", false},
    {"Position", 5, "PREVSEGQP", false},
    {"Element Position ", 5, "ELEMENTPOS", true},
    {"Sub-Element Position ", 5, "SUBELPOS", false},
    {"Level ", 5, "LEVEL", true},
    {"Occurrence ", 5, "OCCURRENCE", false},
    {"Service Line Number ", 5, "LINENO", false},
    {"Data Starting Position ", 5, "DATASPOS", true},
    {"Function ", 255, "FUNCTION", true},
};

class OptionsDialog : public QDialog {
  public:
    explicit OptionsDialog(QWidget* owner) : QDialog(owner) {
        setWindowTitle(QStringLiteral("Options"));
        auto* exit = caption_button("Exit", this);
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(exit, 0, Qt::AlignRight);
        resize(320, 160);
        connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    }
};

}  // namespace

DataDictionaryWindow::DataDictionaryWindow(std::string folder, QWidget* owner)
    : QDialog(owner), folder_(std::move(folder)) {
    setWindowTitle(QStringLiteral("Data Dictionary"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    left_ = tree("left", this);
    right_ = tree("right", this);
    auto* exit = caption_button("Exit", this);
    auto* trees = new QHBoxLayout;
    trees->addWidget(left_, 1);
    trees->addWidget(right_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(trees, 1);
    layout->addWidget(exit, 0, Qt::AlignRight);

    // The text is copied into a std::string before select_left runs. That matters because
    // select_left can call rebuild_left, which deletes the clicked item.
    connect(left_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { select_left(item->text(0).toStdString()); });
    connect(right_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { select_right(item); });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after both trees exist, since it fills left_ straight away.
    rebuild_left();
}

// Reads the dictionary from disk again and replaces the whole tree, so item pointers taken before
// the call are no longer valid. The root is made by hand because add_children needs a parent item,
// not the tree widget.
void DataDictionaryWindow::rebuild_left() {
    left_->clear();
    DictionaryNode root = dictionary_tree(folder_);
    auto* item = new QTreeWidgetItem(left_, QStringList{q(root.text)});
    for (const DictionaryNode& c : root.children) add_children(item, c);
    left_->expandAll();
}

// Tries the fixed captions and prefixes first and table names last, so a caption wins over a table
// of the same name. Text that matches nothing is ignored.
void DataDictionaryWindow::select_left(const std::string& text) {
    const std::string definition = folder_ + "/" + std::string(kDictionaryDefinition);
    if (text == "Options") {
        OptionsDialog dialog(this);
        dialog.exec();
        return;
    }
    if (text == "Create a Primary Table") {
        DictionaryTableDialog dialog(folder_, text, "", this);
        dialog.exec();
        // Rebuilds whatever the dialog returned, unlike the field dialogs, which rebuild after
        // acceptance.
        rebuild_left();
        return;
    }
    if (text.starts_with("Build Table for ")) {
        // The rest of the caption is the table name: "Build Table for CLAIMS" gives CLAIMS and so
        // the path folder_/CLAIMS.dbf.
        const std::string name = text.substr(std::string_view("Build Table for ").size());
        CTL51300C(folder_ + "/" + name + ".dbf");
        rebuild_left();
        return;
    }
    if (text.starts_with("Add Field to ")) {
        const std::string name = text.substr(std::string_view("Add Field to ").size());
        // An empty record and record number 0 put the dialog into add mode.
        FieldDialog dialog(folder_ + "/" + name + ".dbf", "Add Field", FieldRecord{}, 0, this);
        if (dialog.exec() == QDialog::Accepted) rebuild_left();
        return;
    }
    // Guards show_field, which dereferences the parse result without testing it.
    if (parse_field_entry(text)) {
        show_field(text);
        return;
    }
    // The table list is read from the definition file on the click, so a name is matched against
    // what the file holds now. Passing the name as table_name selects update mode.
    for (const std::string& name : dictionary_tables(definition)) {
        if (name != text) continue;
        DictionaryTableDialog dialog(folder_, name, name, this);
        dialog.exec();
        rebuild_left();
        return;
    }
}

// Requires text that parse_field_entry accepts. The right tree is cleared before the lookup, so a
// field that cannot be found leaves it empty instead of showing the previous one.
void DataDictionaryWindow::show_field(const std::string& entry_text) {
    right_->clear();
    std::optional<FieldRecord> record = field_for_entry(folder_, *parse_field_entry(entry_text));
    if (!record) return;
    // The root repeats the entry text because select_right parses it again to find the table and
    // record.
    auto* root = new QTreeWidgetItem(right_, QStringList{q(entry_text)});
    // Two levels per attribute: the label is a child of the root, and its value is a child of the
    // label.
    for (const auto& [label, value] : field_attributes(*record)) {
        auto* item = new QTreeWidgetItem(root, QStringList{q(label)});
        new QTreeWidgetItem(item, QStringList{q(value)});
    }
    right_->expandAll();
}

void DataDictionaryWindow::select_right(QTreeWidgetItem* item) {
    // Labels and values have a parent, so clicks on them do nothing; the root alone opens the
    // editor.
    if (!item || item->parent()) return;
    // Taken before right_->clear(), which deletes the item.
    const std::string text = item->text(0).toStdString();
    std::optional<FieldEntry> entry = parse_field_entry(text);
    if (!entry) return;
    // Reads the record afresh, so the dialog starts from the stored values and not from the texts
    // in the tree.
    std::optional<FieldRecord> record = field_for_entry(folder_, *entry);
    right_->clear();
    if (!record) return;
    FieldDialog dialog(folder_ + "/" + entry->table + ".dbf", "Edit Field in " + entry->table,
                       *record, entry->record, this);
    if (dialog.exec() == QDialog::Accepted) rebuild_left();
}

DictionaryTableDialog::DictionaryTableDialog(std::string folder, const std::string& title,
                                             const std::string& table_name, QWidget* owner)
    : QDialog(owner), folder_(std::move(folder)), create_(table_name.empty()) {
    setWindowTitle(q(title));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    const std::string definition = folder_ + "/" + std::string(kDictionaryDefinition);
    DictionaryTable preset;
    if (create_) {
        preset.name = "Data_Dictionary";
        preset.file_name = "Data_Dictionary";
        preset.directory = "\\dd";
    } else {
        preset = read_dictionary_table(definition, table_name);
        // Kept aside because the password box cannot show it; table() hands it back if the box is
        // left empty.
        unreadable_password_ = preset.unreadable_password;
    }

    auto* form = new QFormLayout;
    name_ = new QLineEdit(q(preset.name), this);
    name_->setObjectName(QStringLiteral("Table Name"));
    // An existing table keeps its name, so the update goes out under the name that was loaded.
    name_->setReadOnly(!create_);
    form->addRow(QStringLiteral("Table Name"), name_);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("Database Type"));
    type_->addItems({"DBF", "MSSQL", "MySQL", "MySQLCloud", "Oracle", "Access"});
    form->addRow(QStringLiteral("Database Type"), type_);
    const std::pair<const char*, std::string> values[] = {
        {"Folder", preset.directory},  {"File", preset.file_name},  {"Driver", preset.driver},
        {"Server", preset.server},     {"DSN", preset.dsn},         {"User", preset.user},
        {"Password", preset.password}, {"Options", preset.options},
    };
    // The labels double as keys of entries_. table() and import_map_chosen look them up with at(),
    // which throws for a missing key, so a label changed here must be changed there too.
    for (const auto& [label, value] : values) {
        auto* edit = new QLineEdit(q(value), this);
        edit->setObjectName(QString::fromLatin1(label));
        edit->setMinimumWidth(260);
        if (std::string_view(label) == "Password") edit->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromLatin1(label), edit);
        entries_[label] = edit;
    }

    auto* functions = new QTreeWidget(this);
    functions->setObjectName(QStringLiteral("Additional Functions"));
    functions->setHeaderLabel(QStringLiteral("Additional Functions"));
    functions->setMinimumWidth(220);
    auto* import = new QTreeWidgetItem(functions, QStringList{"Import"});
    new QTreeWidgetItem(import, QStringList{"Import Map"});
    new QTreeWidgetItem(import, QStringList{"Import Table"});
    auto* exporting = new QTreeWidgetItem(functions, QStringList{"Export"});
    new QTreeWidgetItem(exporting, QStringList{"Export Map"});
    new QTreeWidgetItem(exporting, QStringList{"Export Table"});
    functions->expandAll();

    auto* save = caption_button(create_ ? "Create Table" : "Update Table", this);
    auto* exit = caption_button("Exit", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(functions);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(functions, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item->text(0) == QStringLiteral("Import Map")) import_map_chosen();
    });
    // Captures definition by value, since the constructor's local is gone when the button is
    // clicked. A failed save leaves the dialog open with its entries intact.
    connect(save, &QPushButton::clicked, this, [this, definition] {
        bool saved = create_ ? add_dictionary_table(definition, this->table())
                             : update_dictionary_table(definition, this->table());
        if (saved) accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

DictionaryTable DictionaryTableDialog::table() const {
    auto text = [this](const char* label) {
        return entries_.at(label)->text().trimmed().toStdString();
    };
    DictionaryTable table;
    table.name = name_->text().trimmed().toStdString();
    table.directory = text("Folder");
    table.file_name = text("File");
    table.driver = text("Driver");
    table.server = text("Server");
    table.dsn = text("DSN");
    table.user = text("User");
    // Not trimmed, unlike the other entries, because blanks can be part of a password.
    table.password = entries_.at("Password")->text().toStdString();
    table.options = text("Options");
    // A typed password replaces the unreadable one; an empty box passes the old one through, so
    // saving another change does not lose it.
    if (table.password.empty()) table.unreadable_password = unreadable_password_;
    return table;
}

// Works from what the boxes hold at that moment, saved or not. The preset folder "\dd" becomes
// "dd" below the current folder through local_folder.
void DictionaryTableDialog::import_map_chosen() {
    import_map(folder_, name_->text().trimmed().toStdString(),
               local_folder(entries_.at("Folder")->text().toStdString()));
}

FieldDialog::FieldDialog(std::string dbf_path, const std::string& title, const FieldRecord& values,
                         int record, QWidget* owner)
    : QDialog(owner), dbf_path_(std::move(dbf_path)), record_(record) {
    setWindowTitle(q(title));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    auto* grid = new QGridLayout;
    int row = -1;
    int column = 0;
    for (const FieldEntryLayout& e : kFieldEntries) {
        // One index serves both directions: it picks the initial value here and is the key under
        // which values() stores the edited text.
        const int at = dictionary_column(e.column);
        auto* edit = new QLineEdit(q(values[static_cast<std::size_t>(at)]), this);
        edit->setObjectName(QString::fromLatin1(e.column));
        // Qt cuts text that is already longer than the limit, so the width applies to loaded
        // values as well as to typing.
        edit->setMaxLength(e.width);
        if (e.starts_row) {
            ++row;
            column = 0;
        }
        // Long entries take the rest of their row.
        const bool wide = e.width > 5;
        // Every entry takes two grid columns, label then edit. The third entry of a row has column
        // 2 and lands in grid columns 4 and 5; a wide entry starts at grid column 1 and spans
        // five, up to the same right edge.
        grid->addWidget(new QLabel(QString::fromLatin1(e.label), this), row, column * 2);
        grid->addWidget(edit, row, column * 2 + 1, 1, wide ? 5 : 1);
        ++column;
        entries_[at] = edit;
    }
    auto* save = caption_button(record_ == 0 ? "Add" : "Update", this);
    auto* exit = caption_button("Exit", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(760, sizeHint().height());

    // Accepting is what makes the window rebuild its tree, so it happens after a successful write;
    // otherwise the dialog stays open.
    connect(save, &QPushButton::clicked, this, [this] {
        if (CTLD51303A(dbf_path_, this->values(), record_)) accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts from a default FieldRecord and fills the columns that have an entry, trimmed.
FieldRecord FieldDialog::values() const {
    FieldRecord record;
    for (const auto& [at, edit] : entries_)
        record[static_cast<std::size_t>(at)] = edit->text().trimmed().toStdString();
    return record;
}

// Blocks until the window is closed.
void CTLD51300(const std::string& folder, QWidget* owner) {
    DataDictionaryWindow window(folder, owner);
    window.exec();
}

}  // namespace zk
