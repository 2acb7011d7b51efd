/*
 * Builds the labels, lists and buttons that the viewer's windows have in common, all in the
 * platform's dialog fonts, and puts them together in a one-field entry dialog and a window of
 * lines. Widgets get a Qt parent that deletes them, so callers do not free the returned pointers.
 */
#include "viewer/qt_viewer_widgets.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include "platform/qt_ui.h"
#include "viewer/print_dialog.h"

namespace zk::viewer {

// Passes the length along because a string_view need not end in a null. Each byte becomes one
// character, which keeps columns aligned.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* add_heading(QWidget* parent, QBoxLayout* layout, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setFont(platform::dialog_font(platform::DialogFont::LargeBold));
    layout->addWidget(label);
    return label;
}

QListView* make_list(QWidget* parent, const char* name) {
    auto* list = new QListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(platform::dialog_font(platform::DialogFont::Medium));
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QPushButton* add_button(QWidget* parent, QBoxLayout* row, const char* caption) {
    QPushButton* button = platform::caption_button(caption, parent);
    button->setFont(platform::dialog_font(platform::DialogFont::MediumBold));
    // Inside a dialog Qt would otherwise let Enter press one of these buttons; ask_entry() names
    // its default button itself.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

QListView* make_line_list(QWidget* parent, const char* name,
                          const std::vector<std::string>& lines) {
    QListView* list = make_list(parent, name);
    QStringList items;
    for (const std::string& line : lines) items << latin1(line);
    // A view does not own its model, so the list is made the parent and deletes it.
    list->setModel(new QStringListModel(items, list));
    if (!items.isEmpty()) list->setCurrentIndex(list->model()->index(0, 0));
    return list;
}

std::optional<std::string> ask_entry(QWidget* parent, const char* title, const char* field,
                                     const std::string& text, int max_length, const char* button) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(title));
    auto* layout = new QHBoxLayout(&dialog);
    auto* entry = new QLineEdit(latin1(text), &dialog);
    entry->setObjectName(QString::fromLatin1(field));
    entry->setFont(platform::dialog_font(platform::DialogFont::Medium));
    entry->setMaxLength(max_length);
    layout->addWidget(entry);
    QPushButton* go = add_button(&dialog, layout, button);
    go->setDefault(true);
    QObject::connect(go, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Closing the dialog in another way gives nullopt, which differs from an empty string: that
    // means the button was pressed with nothing entered.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return entry->text().toStdString();
}

LinesDialog::LinesDialog(const LinesWindowTexts& texts, const std::vector<std::string>& lines,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(texts.title));
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, texts.heading);
    list_ = make_line_list(this, texts.heading, lines);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    // `texts` and `lines` are copied into the handler, since the caller's objects may be gone when
    // the button is pressed. The copy of `texts` holds only pointers, so the strings behind them
    // must last as long as the window.
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this, [this, texts, lines] {
        CTL394PRTC(this, texts.print_title, lines, false);
        if (texts.close_after_print) accept();
    });
    QFontMetrics cell(list_->font());
    // 80 characters of the list's font wide and `rows` of its lines high, counted for the whole
    // window, with heading and buttons included.
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 80, cell.height() * texts.rows);
}

}  // namespace zk::viewer
