/*
 * Lets the user edit a parse request in a modal form and hands back the edited copy. The
 * constructor fills the widgets from the request and wires the buttons; from then on the widgets
 * hold the current values, and request() reads them back over the stored original. Changing the
 * type leads through one or two small choice dialogs, whose answers go to the front-end functions
 * that update the request. A chosen folder has to pass a check before it reaches its field.
 */
#include "parser/conversion_parser_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

#include "parser/front_end_forms.h"
#include "parser/front_ends.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

namespace zk {

namespace {

using platform::q;

// The object name is separate from the caption because captions repeat: two buttons read "Folder"
// and two read "-", so only the name tells them apart in a lookup. The parent widget owns the
// button, so callers do not delete it.
QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A small modal dialog with one button per choice; the caption of the button
// pressed, or empty when it is closed otherwise.
std::string choose_among(const char* title, std::initializer_list<const char*> choices,
                         QWidget* owner) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QString::fromLatin1(title));
    dialog.setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    dialog.setMinimumWidth(280);  // room for the title
    auto* layout = new QHBoxLayout(&dialog);
    // Set only by a button's click, so closing the window in another way leaves it empty, which
    // choose_type() takes as no choice.
    std::string chosen;
    for (const char* choice : choices) {
        auto* b = button(choice, choice, &dialog);
        b->setMinimumSize(80, 40);
        layout->addWidget(b);
        // dialog and chosen are captured by reference, which holds because exec() below returns
        // before either goes out of scope. choice is captured by value, since the loop variable is
        // gone when the click comes.
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &chosen, choice] {
            chosen = choice;
            dialog.accept();
        });
    }
    dialog.exec();
    return chosen;
}

}  // namespace

// The captions double as the returned values, and choose_type() compares them with "X12", so
// rewording a button also changes what the callers receive.
std::string ask_source_format(QWidget* owner) {
    return choose_among("Source Format", {"X12", "CSV", "XML"}, owner);
}

std::string ask_output_type(QWidget* owner) {
    return choose_among("Parser Output Type", {"CSV", "XML"}, owner);
}

// data_folder is moved into its member, so the click handlers have to use data_folder_; they also
// run long after the parameter is gone.
ConversionParserDialog::ConversionParserDialog(const ParseRequest& request, std::string data_folder,
                                               QWidget* owner)
    : QDialog(owner), request_(request), data_folder_(std::move(data_folder)) {
    setWindowTitle(QStringLiteral("X12 Tessaline Parser"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    setMinimumWidth(640);

    // This label is also where the current type is kept: request() reads its text back, so it must
    // show the bare type without any decoration.
    type_ = new QLabel(q(request.type), this);
    type_->setObjectName(QStringLiteral("type"));
    type_->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    auto* type_button = button("-", "type -", this);
    auto* source_folder = button("Folder", "source Folder", this);
    auto* source_file = button("File", "source File", this);
    source_ = new QLineEdit(q(request.source), this);
    source_->setObjectName(QStringLiteral("source"));
    auto* destination_folder = button("Folder", "destination Folder", this);
    destination_ = new QLineEdit(q(request.destination_parameter), this);
    destination_->setObjectName(QStringLiteral("destination"));
    auto* destination_type = button("-", "destination -", this);
    options_ = new QLineEdit(q(request.options), this);
    options_->setObjectName(QStringLiteral("options"));
    for (QPushButton* b : {type_button, destination_type}) b->setFixedWidth(32);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("I/O Type : "), this), 0, 0);
    fields->addWidget(type_, 0, 1, 1, 2);
    fields->addWidget(type_button, 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("Source : "), this), 1, 0);
    fields->addWidget(source_folder, 1, 1);
    fields->addWidget(source_file, 1, 2);
    fields->addWidget(source_, 1, 3, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Destination : "), this), 2, 0);
    fields->addWidget(destination_folder, 2, 1);
    fields->addWidget(destination_, 2, 2, 1, 2);
    fields->addWidget(destination_type, 2, 4);
    fields->addWidget(new QLabel(QStringLiteral("Options :"), this), 3, 0);
    fields->addWidget(options_, 3, 1, 1, 4);
    // Column 3 takes the spare width, and each text input spans it in order to grow: source covers
    // columns 3 and 4, destination 2 and 3 (4 holds its "-" button), options 1 to 4.
    fields->setColumnStretch(3, 1);

    auto* begin = button("Begin", "Begin", this);
    begin->setDefault(true);
    auto* exit = button("Exit", "Exit", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(begin);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    for (QPushButton* b : {type_button, destination_type})
        connect(b, &QPushButton::clicked, this, &ConversionParserDialog::choose_type);
    connect(source_folder, &QPushButton::clicked, this, [this] {
        take_folder(source_, platform::ui().choose_folder("Source Folder", data_folder_));
    });
    connect(source_file, &QPushButton::clicked, this, [this] {
        std::string path = platform::ui().choose_file("Select X12 File", "*.*", data_folder_);
        if (!path.empty()) source_->setText(q(path));
    });
    connect(destination_folder, &QPushButton::clicked, this, [this] {
        take_folder(destination_, platform::ui().choose_folder("Destination Folder", data_folder_));
    });
    connect(begin, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

ParseRequest ConversionParserDialog::request() const {
    // Starting from the stored copy preserves the members of the request that have no widget here.
    ParseRequest request = request_;
    request.type = type_->text().toStdString();
    request.source = source_->text().toStdString();
    request.destination_parameter = destination_->text().toStdString();
    request.options = options_->text().toStdString();
    return request;
}

void ConversionParserDialog::choose_type() {
    // A copy built from the widgets, so closing either question leaves the dialog as it was, even
    // though CTLD48404 has already run on the copy.
    ParseRequest request = this->request();
    std::string format = ask_source_format(this);
    if (format.empty()) return;
    CTLD48404(request, format);
    // Only an X12 source has a choice of output; the others become X12.
    std::string output = format == "X12" ? ask_output_type(this) : "";
    // An empty output has two meanings: for CSV and XML no question was asked and the change goes
    // on, while for X12 the question was closed and the change is dropped.
    if (format == "X12" && output.empty()) return;
    CTLD48402(request, output);
    type_->setText(q(request.type));
}

void ConversionParserDialog::take_folder(QLineEdit* field, const std::string& path) {
    // An empty path means the chooser was cancelled, and the field keeps its text. A refused
    // folder clears the field instead, so the earlier path cannot pass for the one just chosen.
    if (path.empty()) return;
    if (!folder_usable(path)) {
        platform::ui().message(kFolderSpaceWarning);
        field->clear();
        return;
    }
    field->setText(q(path));
}

}  // namespace zk
