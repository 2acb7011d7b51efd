/*
 * Asks the questions of interactive map generation through modal Qt windows and hands the answers
 * back as plain numbers and strings. Each QtGenerationDialogs method builds its dialog on the
 * stack over owner_, runs it with exec() and reads the result before the dialog and its child
 * widgets are destroyed. Writing the map is left to the SaveMap held by SaveMapDialog; the other
 * dialogs touch no files.
 */
#include "mapgen/generation_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/text.h"
#include "mapgen/mapgen.h"
#include "platform/qt_ui.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

// A dialog of buttons, each closing it with its own value; closing gives 0.
class ChoiceDialog : public QDialog {
  public:
    ChoiceDialog(std::string_view title, QWidget* owner) : QDialog(owner) {
        setWindowTitle(q(title));
        setFont(platform::dialog_font(platform::DialogFont::Medium));
        grid_ = new QGridLayout(this);
    }
    void add(std::string_view caption, int value, int row, int column) {
        QPushButton* b = caption_button(caption, this);
        b->setMinimumWidth(30 * 9);
        // done(value) closes the dialog and makes exec() return value. Closing the window also
        // gives 0, so a button added with value 0 acts as a cancel.
        connect(b, &QPushButton::clicked, this, [this, value] { done(value); });
        grid_->addWidget(b, row, column);
    }

  private:
    QGridLayout* grid_;
};

}  // namespace

SaveMapDialog::SaveMapDialog(const std::string& proposed, const std::string& text, QWidget* owner)
    : QDialog(owner), save_map_(proposed, text) {
    setWindowTitle(QStringLiteral("Save Map"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    setMinimumWidth(80 * 8);

    // The status is taken once, for the proposed name; editing the field doesn't refresh it.
    auto* status = new QLabel(q(save_map_.status()), this);
    status->setObjectName(QStringLiteral("status"));
    status->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    name_ = new QLineEdit(q(proposed), this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setMaxLength(SaveMap::kNameWidth);
    auto* continue_ = caption_button("Continue", this);
    continue_->setDefault(true);
    auto* cancel = caption_button("Cancel", this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(continue_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status);
    layout->addWidget(name_);
    layout->addLayout(buttons);

    // The dialog closes after save() whatever was answered to the overwrite question.
    connect(continue_, &QPushButton::clicked, this, [this] {
        save_map_.save(name_->text().toStdString());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Trims exactly as SaveMap::save does, so after Continue this is the path the map was saved under.
std::string SaveMapDialog::name() const {
    return std::string(trim(name_->text().toStdString()));
}

int QtGenerationDialogs::choose_transaction(std::string_view title) {
    ChoiceDialog dialog(title, owner_);
    // Fills two columns row by row: index 1 goes to (0,0), 2 to (0,1), 3 to (1,0) and 12 to (5,1).
    // "Exit" then lands in row 6 under the right column.
    for (int index = 1; index <= kMapTransactionCount; ++index)
        dialog.add(map_transaction(index)->button, index, (index - 1) / 2, (index - 1) % 2);
    dialog.add("Exit", 0, kMapTransactionCount / 2, 1);
    return dialog.exec();
}

int QtGenerationDialogs::choose_version() {
    ChoiceDialog dialog("Select x12 Version Mapping Option", owner_);
    dialog.add("Transaction Based", kVersionTransactionBased, 0, 0);
    dialog.add("Version Specific 5010", kVersion5010, 1, 0);
    dialog.add("Version Secific 4010", kVersion4010, 2, 0);
    return dialog.exec();
}

int QtGenerationDialogs::ask_number(std::string_view prompt, int shown) {
    QDialog dialog(owner_);
    dialog.setWindowTitle(q(prompt));
    dialog.setFont(platform::dialog_font(platform::DialogFont::Medium));
    dialog.setMinimumWidth(45 * 8);
    auto* label = new QLabel(q(prompt), &dialog);
    auto* number = new QSpinBox(&dialog);
    number->setObjectName(QStringLiteral("number"));
    // The range has to come before the value: setValue() clamps to the current range, and a new
    // QSpinBox stops at 99.
    number->setRange(0, 9999);
    number->setValue(shown);
    auto* continue_ = caption_button("Continue", &dialog);
    continue_->setDefault(true);
    QObject::connect(continue_, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(number);
    layout->addWidget(continue_, 0, Qt::AlignRight);
    // The result of exec() is not used, so closing the window answers with the number in the box,
    // just as Continue does.
    dialog.exec();
    return number->value();
}

std::string QtGenerationDialogs::save_map(const std::string& proposed, const std::string& text) {
    SaveMapDialog dialog(proposed, text, owner_);
    dialog.exec();
    return dialog.name();
}

}  // namespace zk
