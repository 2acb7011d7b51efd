/*
 * Builds the mapping tool's window and keeps its widgets in step with a MappingTool, which holds
 * the state: files, rows, both highlights, current path and description. Highlight changes and
 * button presses go to the tool first, and the show_ methods then copy its state back into the
 * lists and labels. Qt numbers list rows from 0 and the tool from 1, so the conversion happens
 * where the two meet. Refills run with the list's signals blocked, so a change of rows needs
 * show_captions after it.
 */
#include "mapgen/mapping_tool_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "mapgen/generation_dialog.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

QListWidget* browse(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(platform::dialog_font(platform::DialogFont::Medium));
    // Map lines are shown whole; long ones scroll sideways.
    list->setTextElideMode(Qt::ElideNone);
    return list;
}

QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    return label;
}

// Fills `list` with `entries` and highlights the 1-based `index`.
void fill(QListWidget* list, const std::vector<std::string>& entries, int index) {
    // Without the blocker, setCurrentRow would emit currentRowChanged and call back into the tool
    // while its own state is being displayed.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& entry : entries) list->addItem(q(entry));
    // An index outside the list is skipped, so an empty list with index 1 ends up with no
    // highlight.
    if (index >= 1 && index <= list->count()) list->setCurrentRow(index - 1);
}

}  // namespace

MappingToolDialog::MappingToolDialog(std::string_view folder, std::string industry, QWidget* owner)
    : QDialog(owner), tool_(folder, std::move(industry)) {
    setWindowTitle(QStringLiteral("Parser Mapping Tool"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    resize(1100, 620);

    files_ = browse("Configuration Files", this);
    files_->setMaximumWidth(26 * 8);
    rows_ = browse("Row File Data", this);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setFont(platform::dialog_font(platform::DialogFont::Medium));
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    description_->setFrameShape(QFrame::StyledPanel);
    description_->setMargin(6);
    description_->setFixedWidth(32 * 8);
    description_->setWordWrap(true);
    folder_caption_ = new QLabel(this);
    folder_caption_->setObjectName(QStringLiteral("folder caption"));
    file_caption_ = new QLabel(this);
    file_caption_->setObjectName(QStringLiteral("file caption"));
    for (QLabel* caption : {folder_caption_, file_caption_})
        caption->setFont(platform::dialog_font(platform::DialogFont::MediumBold));

    auto* browses = new QGridLayout;
    browses->addWidget(heading("Configuration Files", this), 0, 0);
    browses->addWidget(heading("Row File Data", this), 0, 1);
    browses->addWidget(heading("Description", this), 0, 2);
    browses->addWidget(files_, 1, 0);
    browses->addWidget(rows_, 1, 1);
    browses->addWidget(description_, 1, 2);
    browses->setColumnStretch(1, 1);

    auto* review = caption_button("Review", this);
    auto* notepad = caption_button("Notepad", this);
    auto* generate = caption_button("Generate", this);
    auto* exit = caption_button("Exit", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {review, notepad, generate}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folder_caption_);
    layout->addWidget(file_caption_);
    layout->addLayout(browses, 1);
    layout->addLayout(buttons);

    // Row -1, Qt's value for no current row, reaches the tool as 0. Captions are left alone
    // because a highlighted file becomes the current one only through a button.
    connect(files_, &QListWidget::currentRowChanged, this,
            [this](int row) { tool_.set_list_index(row + 1); });
    // The tool must take the new row before show_captions runs, since the description shown is
    // read back from the tool.
    connect(rows_, &QListWidget::currentRowChanged, this, [this](int row) {
        tool_.set_row_index(row + 1);
        show_captions();
    });
    connect(review, &QPushButton::clicked, this, [this] {
        tool_.review();
        show_rows();
        show_captions();
    });
    connect(notepad, &QPushButton::clicked, this, &MappingToolDialog::notepad);
    connect(generate, &QPushButton::clicked, this, &MappingToolDialog::generate);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // The first fill is silent, so show_captions has to be called here to give the labels their
    // opening text.
    show_files();
    show_rows();
    show_captions();
}

void MappingToolDialog::show_files() {
    fill(files_, tool_.files(), tool_.list_index());
}

void MappingToolDialog::show_rows() {
    fill(rows_, tool_.rows(), tool_.row_index());
}

void MappingToolDialog::show_captions() {
    folder_caption_->setText(q(tool_.folder_caption()));
    file_caption_->setText(q(tool_.file_caption()));
    // The description entries share one label, joined by line breaks; no entries leave it blank.
    QStringList lines;
    for (const std::string& line : tool_.description()) lines << q(line);
    description_->setText(lines.join(QLatin1Char('\n')));
}

void MappingToolDialog::notepad() {
    std::string problem = tool_.notepad();
    // Refreshed before the result is checked, because the highlighted file has become the current
    // one even when the editor fails to start.
    show_captions();
    if (!problem.empty()) {
        platform::ui().message("The text editor could not be started: " + problem, "Notepad");
        return;
    }
    // A started editor closes the window; after a failure it stays open for another choice.
    accept();
}

void MappingToolDialog::generate() {
    QtGenerationDialogs dialogs(this);
    tool_.generate(dialogs);
    // Both lists are refilled whatever the outcome: a saved map changes files and rows, while a
    // declined generation just shows the tool's present state again.
    show_files();
    show_rows();
    show_captions();
}

void CTLD48600(std::string_view industry, std::string_view folder, QWidget* owner) {
    // The dialog lives on the stack and exec blocks until it closes. Its result is dropped, so the
    // accept after Notepad and the reject from Exit look the same to the caller.
    MappingToolDialog dialog(folder, std::string(industry), owner);
    dialog.exec();
}

}  // namespace zk
