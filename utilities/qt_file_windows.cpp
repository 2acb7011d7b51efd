/*
 * Builds the widgets and layout that the file windows are put together from. Widgets are created
 * under a Qt parent, which owns and deletes them, so callers keep plain pointers. Trees are filled
 * by copying TreeNode texts into widget items, so the source tree may go once add_tree() returns.
 * What the buttons do comes in as callbacks.
 */
#include "utilities/qt_file_windows.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/qt_ui.h"

namespace zk {

namespace {

// Each new item is appended behind its siblings, so the widget keeps the order of `node.children`.
void add_children(QTreeWidgetItem* item, const TreeNode& node) {
    for (const TreeNode& child : node.children)
        add_children(new QTreeWidgetItem(item, QStringList{QString::fromStdString(child.text)}),
                     child);
}

QPushButton* button(QWidget* parent, const QString& caption, const std::function<void()>& run) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    // With `parent` as the context object the connection ends when `parent` is destroyed, so `run`
    // is not called for a window that is gone.
    QObject::connect(b, &QPushButton::clicked, parent, run);
    return b;
}

}  // namespace

Qt::WindowFlags file_window_flags() {
    // CustomizeWindowHint switches off the default title bar parts, so just the hints named here
    // appear.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
           Qt::WindowMaximizeButtonHint;
}

void set_up_file_window(QWidget* window, const char* title) {
    window->setWindowTitle(QString::fromLatin1(title));
    // Qt deletes the window after closing, so it must be created with new.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFont(platform::dialog_font(platform::DialogFont::Medium));
    // Measured after setFont(), as the cell size depends on it: columns 6 to 110 are 105 widths,
    // rows 3 to 32 are 30 heights.
    const QFontMetrics metrics(window->font());
    window->resize(metrics.horizontalAdvance(QLatin1Char('X')) * 105, metrics.height() * 30);
}

QTreeWidget* item_tree(QWidget* parent, const char* name, QWidget* caption_window) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    // The QPointer turns null when the window is deleted; a click then only beeps.
    QPointer<QWidget> caption(caption_window);
    QObject::connect(tree, &QTreeWidget::itemClicked, tree,
                     [caption](QTreeWidgetItem* item, int column) {
                         QApplication::beep();
                         if (caption) caption->setWindowTitle(item->text(column));
                     });
    return tree;
}

void add_tree(QTreeWidget* widget, const TreeNode& root) {
    add_children(new QTreeWidgetItem(widget, QStringList{QString::fromStdString(root.text)}), root);
}

QPlainTextEdit* read_only_text(QWidget* parent, const char* name) {
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setReadOnly(true);
    return text;
}

QHBoxLayout* select_and_exit(QWidget* parent, const std::function<void()>& select,
                             const std::function<void()>& exit) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button(parent, QStringLiteral("Select a File"), select));
    buttons->addWidget(button(parent, QStringLiteral("Exit"), exit));
    return buttons;
}

}  // namespace zk
