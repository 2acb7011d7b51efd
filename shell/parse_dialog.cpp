/*
 * Asks the user for the type, source, schema or destination, and options of a parse, and plugs
 * that question into the front-ends. install_parse_dialogs registers two callbacks; each builds a
 * preset form from the request, calls ask_parse_form and copies the answer back only when the user
 * accepted. Inside the dialog the chosen type decides which rows are enabled, and form() and
 * set_form() translate between the widgets and a ParseForm.
 */
#include "shell/parse_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/product.h"
#include "platform/qt_ui.h"
#include "shell/recent_files.h"

namespace zk::shell {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// A line edit with its choose buttons, as one row widget.
QWidget* path_row(QLineEdit* edit, std::initializer_list<QPushButton*> buttons, QWidget* parent) {
    auto* row = new QWidget(parent);
    // The layout makes the edit and its buttons children of the row, so disabling the row disables
    // them together.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    for (QPushButton* b : buttons) layout->addWidget(b);
    return row;
}

}  // namespace

ParseDialog::ParseDialog(const ParseForm& preset, std::vector<std::string> types,
                         std::string data_folder, std::string product_id, QWidget* owner)
    : QDialog(owner), data_folder_(std::move(data_folder)), product_id_(std::move(product_id)) {
    setObjectName(QStringLiteral("parse dialog"));
    setWindowTitle(QStringLiteral("X12 Tessaline Database Parser"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    setMinimumWidth(640);

    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("type"));
    if (types.empty())
        for (std::string_view t : kParseTypes) types.emplace_back(t);
    for (const std::string& t : types) type_->addItem(q(t));

    source_ = new QLineEdit(this);
    source_->setObjectName(QStringLiteral("source"));
    auto* file = new QPushButton(QStringLiteral("File"), this);
    auto* folder = new QPushButton(QStringLiteral("Folder"), this);
    schema_ = new QLineEdit(this);
    schema_->setObjectName(QStringLiteral("schema"));
    auto* schema_file = new QPushButton(QStringLiteral("File"), this);
    destination_ = new QLineEdit(this);
    destination_->setObjectName(QStringLiteral("destination"));
    // Only a hint on screen: a destination left blank comes back from form() as an empty string.
    destination_->setPlaceholderText(QStringLiteral("the current folder"));
    auto* destination_folder = new QPushButton(QStringLiteral("Folder"), this);
    options_ = new QLineEdit(this);
    options_->setObjectName(QStringLiteral("options"));
    options_->setPlaceholderText(QStringLiteral("for example HO,OW or ML,DEBUG"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("I/O Type : "), type_);
    form->addRow(QStringLiteral("Source : "), path_row(source_, {file, folder}, this));
    schema_row_ = path_row(schema_, {schema_file}, this);
    form->addRow(QStringLiteral("Schema : "), schema_row_);
    destination_row_ = path_row(destination_, {destination_folder}, this);
    form->addRow(QStringLiteral("Destination : "), destination_row_);
    form->addRow(QStringLiteral("Options :"), options_);

    auto* begin = new QPushButton(QStringLiteral("Begin"), this);
    begin->setObjectName(QStringLiteral("begin"));
    begin->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(begin);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(file, &QPushButton::clicked, this, &ParseDialog::choose_source_file);
    connect(folder, &QPushButton::clicked, this, &ParseDialog::choose_source_folder);
    connect(schema_file, &QPushButton::clicked, this, &ParseDialog::choose_schema);
    connect(destination_folder, &QPushButton::clicked, this, &ParseDialog::choose_destination);
    connect(begin, &QPushButton::clicked, this, &ParseDialog::begin);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the types are added: the first addItem moves the index from -1 to 0, and the
    // handler would then have used schema_row_ while it was still null.
    connect(type_, &QComboBox::currentIndexChanged, this, &ParseDialog::show_fields_for_type);

    set_form(preset);
}

// Blanks around typed text are dropped. Disabled rows are read too, so a schema typed before a
// switch from X12,ODBC to X12,CSV is still in the result.
ParseForm ParseDialog::form() const {
    ParseForm form;
    form.type = type_->currentText().toStdString();
    form.source = source_->text().trimmed().toStdString();
    form.schema_path = schema_->text().trimmed().toStdString();
    form.destination = destination_->text().trimmed().toStdString();
    form.options = options_->text().trimmed().toStdString();
    return form;
}

void ParseDialog::set_form(const ParseForm& form) {
    int at = type_->findText(q(form.type));
    // A type that is not on offer leaves the present selection, which in a new dialog is the first
    // one.
    if (at >= 0) type_->setCurrentIndex(at);
    source_->setText(q(form.source));
    schema_->setText(q(form.schema_path));
    destination_->setText(q(form.destination));
    options_->setText(q(form.options));
    // Called outright because setting an index that is already current sends no signal, and the
    // rows would keep their old state.
    show_fields_for_type();
}

void ParseDialog::show_fields_for_type() {
    // X12,ODBC enables the schema row and disables the destination; X12,CSV does the reverse. Text
    // in a disabled row stays.
    bool tables = type_->currentText() == QStringLiteral("X12,ODBC");
    schema_row_->setEnabled(tables);
    destination_row_->setEnabled(!tables);
}

void ParseDialog::source_chosen(const std::string& path) {
    // An empty path changes neither the field nor the recent list. A real choice is recorded at
    // once, even if the dialog is then left with "Exit"; a path typed by hand does not come this
    // way.
    if (path.empty()) return;
    source_->setText(q(path));
    CTLD48500E(product_id_, path, kDatabaseFiles);
}

void ParseDialog::choose_source_file() {
    source_chosen(platform::ui().choose_file("Select X12 File", "*.*", data_folder_));
}

void ParseDialog::choose_source_folder() {
    source_chosen(platform::ui().choose_folder("Source Folder", data_folder_));
}

void ParseDialog::choose_schema() {
    std::string path = platform::ui().choose_file("Select Schema File", "*.dbs", data_folder_);
    if (!path.empty()) schema_->setText(q(path));
}

void ParseDialog::choose_destination() {
    std::string path = platform::ui().choose_folder("Destination Folder", data_folder_);
    if (!path.empty()) destination_->setText(q(path));
}

void ParseDialog::begin() {
    // A non-empty answer is the text shown to the user, and the dialog stays open with its fields
    // as they were.
    std::string problem = check_parse_form(form());
    if (!problem.empty()) {
        platform::ui().message(problem, "WARNING");
        return;
    }
    accept();
}

std::optional<ParseForm> ask_parse_form(const ParseForm& preset, std::vector<std::string> types,
                                        const std::string& data_folder,
                                        const std::string& product_id, QWidget* owner) {
    ParseDialog dialog(preset, std::move(types), data_folder, product_id, owner);
    // "Exit", Escape and closing the window all end here, and what was typed is lost.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.form();
}

void install_parse_dialogs(const std::string& data_folder, const std::string& product_id,
                           QWidget* owner) {
    // The callbacks outlive this call, so they capture copies. The guarded pointer reads null once
    // the owner is destroyed, and the dialog then opens without a parent.
    QPointer<QWidget> parent(owner);
    FrontEndDialogs dialogs;
    dialogs.database_parser = [=](ParseRequest& request, std::string& schema_path) {
        ParseForm preset{"X12,ODBC", request.source, schema_path, "", request.options};
        auto form = ask_parse_form(preset, {"X12,ODBC"}, data_folder, product_id, parent);
        if (!form) return false;
        request.type = form->type;
        request.source = form->source;
        schema_path = form->schema_path;
        // Schema a.dbs with options HO,OW gives SCHEMA=a.dbs,HO,OW; without options it is
        // SCHEMA=a.dbs, with no trailing comma.
        request.options = "SCHEMA=" + form->schema_path;
        if (!form->options.empty()) request.options += "," + form->options;
        return true;
    };
    dialogs.conversion_parser = [=](ParseRequest& request) {
        ParseForm preset{request.type, request.source, "", request.destination_parameter,
                         request.options};
        // With no X12,ODBC on offer the schema row stays disabled, and no schema is passed back. A
        // request type outside these four starts on X12,CSV.
        auto form = ask_parse_form(preset, {"X12,CSV", "X12,XML", "CSV,X12", "XML,X12"},
                                   data_folder, product_id, parent);
        if (!form) return false;
        request.type = form->type;
        request.source = form->source;
        request.destination_parameter = form->destination;
        request.options = form->options;
        return true;
    };
    set_front_end_dialogs(std::move(dialogs));
}

}  // namespace zk::shell
