/*
 * Lets the user pick a source and a schema for a database parse, with tools for building tables,
 * generating a schema and opening the mapping tool along the way. The widgets hold source and
 * options, while the schema path lives in a member that the schema handlers change. Whichever
 * handler may affect the schema calls show_schema() afterwards, so that the status and the table
 * list match the path. The installer at the end wraps this dialog and the conversion dialog in
 * callbacks, which copy results out only after "Begin".
 */
#include "parser/database_parser_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "common/files.h"
#include "common/product.h"
#include "common/recent_files.h"
#include "common/text.h"
#include "dictionary/schema_generator_dialog.h"
#include "mapgen/mapping_tool_dialog.h"
#include "parser/conversion_parser_dialog.h"
#include "parser/front_end_forms.h"
#include "parser/front_ends.h"
#include "parser/tables.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

}  // namespace

DatabaseParserDialog::DatabaseParserDialog(const ParseRequest& request, std::string schema_path,
                                           std::string data_folder, std::string product_id,
                                           QWidget* owner)
    : QDialog(owner),
      request_(request),
      schema_path_(std::move(schema_path)),
      data_folder_(std::move(data_folder)),
      product_id_(std::move(product_id)) {
    setWindowTitle(QStringLiteral("X12 Tessaline Database Parser"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    setMinimumWidth(680);

    auto* source_label = new QLabel(QStringLiteral("Source : "), this);
    auto* file = caption_button("File", this);
    auto* folder = caption_button("Folder", this);
    source_ = new QLineEdit(q(request.source), this);
    source_->setObjectName(QStringLiteral("source"));
    auto* options_label = new QLabel(QStringLiteral("Options :"), this);
    options_ = new QLineEdit(q(request.options), this);
    options_->setObjectName(QStringLiteral("options"));

    auto* fields = new QGridLayout;
    fields->addWidget(source_label, 0, 0);
    fields->addWidget(file, 0, 1);
    fields->addWidget(folder, 0, 2);
    fields->addWidget(source_, 0, 3);
    fields->addWidget(options_label, 1, 0);
    fields->addWidget(options_, 1, 1, 1, 3);
    fields->setColumnStretch(3, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    status_->setWordWrap(true);
    tables_ = new QTreeWidget(this);
    tables_->setObjectName(QStringLiteral("Tables"));
    tables_->setHeaderLabel(QStringLiteral("Tables"));
    // The entries form a flat list without children, so the space for expand marks is dropped.
    tables_->setRootIsDecorated(false);

    auto* select_schema = caption_button("Select Schema", this);
    auto* build = caption_button("Build Tables", this);
    auto* mapping_tool = caption_button("Mapping Tool", this);
    auto* schema_generator = caption_button("Schema Generator", this);
    auto* begin = caption_button("Begin", this);
    begin->setDefault(true);
    auto* exit = caption_button("Exit", this);

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {select_schema, build, mapping_tool, schema_generator})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(begin);
    tools->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(status_);
    layout->addWidget(tables_, 1);
    layout->addLayout(tools);

    connect(file, &QPushButton::clicked, this, [this] {
        choose_source(platform::ui().choose_file("Select X12 File", "*.*", data_folder_));
    });
    connect(folder, &QPushButton::clicked, this,
            [this] { choose_source(platform::ui().choose_folder("Source Folder", data_folder_)); });
    connect(select_schema, &QPushButton::clicked, this, &DatabaseParserDialog::select_schema);
    connect(build, &QPushButton::clicked, this, &DatabaseParserDialog::build_tables);
    connect(schema_generator, &QPushButton::clicked, this, &DatabaseParserDialog::generate_schema);
    // The folder is worked out at the click, not when the handler is connected, so a schema
    // selected in the meantime counts.
    connect(mapping_tool, &QPushButton::clicked, this,
            [this] { CTLD48600("X12N", mapping_folder(), this); });
    connect(begin, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after status_ and tables_ are created, because it writes to both.
    show_schema();
}

// Completes a fresh copy on each call and leaves request_ alone, so calling it twice does not pile
// up additions from begin_database_parse in the options.
ParseRequest DatabaseParserDialog::request() const {
    ParseRequest request = request_;
    request.source = source_->text().toStdString();
    request.options = options_->text().toStdString();
    begin_database_parse(request, schema_path_);
    return request;
}

void DatabaseParserDialog::choose_source(const std::string& path) {
    if (path.empty()) return;
    source_->setText(q(path));
    // The recent list is updated at once, so the entry stays even when the dialog is later left
    // with "Exit". A path typed into the field does not come through here and is not added.
    CTLD48500E(product_id_, path, kDatabaseFiles);
}

void DatabaseParserDialog::select_schema() {
    std::string path = platform::ui().choose_file("Select a Schema", "*.dbs", data_folder_);
    if (path.empty()) return;
    schema_path_ = path;
    // Set here and nowhere else: a path passed in at the start or adopted from the generator does
    // not move the mapping tool's folder.
    schema_selected_ = true;
    show_schema();
}

void DatabaseParserDialog::generate_schema() {
    std::string path = CTLD50900(schema_path_, data_folder_, this);
    // A schema made and named there becomes the dialog's when it had none.
    if (!file_exists(schema_path_) && !path.empty()) schema_path_ = path;
    show_schema();
}

std::string DatabaseParserDialog::mapping_folder() const {
    if (!schema_selected_) return current_folder();
    // For example, a selected /data/claims/a.dbs gives /data/claims.
    return std::filesystem::path(schema_path_).parent_path().string();
}

void DatabaseParserDialog::build_tables() {
    status_->setText(QStringLiteral("Building Tables"));
    // The build below blocks the event loop, so without a direct repaint the text would not appear
    // until the work was over.
    status_->repaint();
    std::string summary = CTL48501(schema_path_, "/");
    // Replaces the "Building Tables" text and refreshes the list before the message opens, so the
    // user sees the new state behind it.
    show_schema();
    platform::ui().message(summary, "Build Tables");
}

void DatabaseParserDialog::show_schema() {
    status_->setText(q(schema_status(schema_path_)));
    // clear() deletes the old items, and the tree takes ownership of the new ones, so refreshing
    // repeatedly does not leak.
    tables_->clear();
    for (const std::string& entry : schema_table_entries(schema_path_))
        tables_->addTopLevelItem(new QTreeWidgetItem(QStringList{q(entry)}));
}

void install_parser_dialogs(const std::string& data_folder, const std::string& product_id,
                            QWidget* owner) {
    // The callbacks may run long after this call. A QPointer turns null once the owner is
    // destroyed, so a later dialog opens without a parent instead of using a dangling pointer.
    QPointer<QWidget> parent(owner);
    FrontEndDialogs dialogs;
    // [=] copies the two strings as well, although they arrive as references, so the callback does
    // not depend on the caller's objects. On "Exit" it returns false and leaves request and
    // schema_path untouched.
    dialogs.database_parser = [=](ParseRequest& request, std::string& schema_path) {
        DatabaseParserDialog dialog(request, schema_path, data_folder, product_id, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        request = dialog.request();
        schema_path = dialog.schema_path();
        return true;
    };
    dialogs.conversion_parser = [=](ParseRequest& request) {
        ConversionParserDialog dialog(request, data_folder, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        request = dialog.request();
        return true;
    };
    set_front_end_dialogs(std::move(dialogs));
}

}  // namespace zk
