/*
 * Copies a TreeNode tree into a tree widget and links clicks on its items to a window caption. The
 * widget items hold their own texts, so the TreeNode tree may be dropped after the copy.
 */
#include "utilities/qt_tree.h"

#include <QApplication>
#include <QPointer>
#include <QTreeWidget>

namespace zk {

namespace {

void add_children(QTreeWidgetItem* item, const TreeNode& node) {
    for (const TreeNode& child : node.children) {
        auto* child_item =
            new QTreeWidgetItem(item, QStringList{QString::fromStdString(child.text)});
        add_children(child_item, child);
    }
}

}  // namespace

void add_tree(QTreeWidget* widget, const TreeNode& root) {
    // Appended behind the top-level items already there, so a second call adds a second root.
    auto* item = new QTreeWidgetItem(widget, QStringList{QString::fromStdString(root.text)});
    add_children(item, root);
}

void show_chosen_items(QTreeWidget* widget, QWidget* caption_window) {
    // Turns null once the window is deleted, which the click handler checks before it sets the
    // caption.
    QPointer<QWidget> caption(caption_window);
    QObject::connect(widget, &QTreeWidget::itemClicked, widget,
                     [caption](QTreeWidgetItem* item, int column) {
                         QApplication::beep();
                         if (caption) caption->setWindowTitle(item->text(column));
                     });
}

}  // namespace zk
