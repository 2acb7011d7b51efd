/*
 * Runs the comparison on request and shows its result, with both file trees in one widget and the
 * comparison tree in another. The widgets are made once and refilled by select_files(), which goes
 * through file choice, comparison and display in a single call.
 */
#include "utilities/file_compare_window.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui.h"
#include "utilities/file_compare.h"
#include "utilities/qt_file_windows.h"

namespace zk {

FileCompareWindow::FileCompareWindow(QWidget* caption_window)
    : QWidget(caption_window, file_window_flags()) {
    set_up_file_window(this, "X12 File Compare");
    differences_ = read_only_text(this, "differences");
    files_ = item_tree(this, "files", caption_window);
    comparison_ = item_tree(this, "comparison", caption_window);

    auto* trees = new QHBoxLayout;
    trees->addWidget(files_, 1);
    trees->addWidget(comparison_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(differences_, 1);
    layout->addLayout(trees, 3);
    layout->addLayout(select_and_exit(
        this, [this] { select_files(); }, [this] { close(); }));
}

void FileCompareWindow::select_files() {
    files_->clear();
    comparison_->clear();
    platform::Ui& ui = platform::ui();
    const std::string base = ui.choose_file("Select the Base X12 File", "*.*", "");
    const std::string other =
        ui.choose_file("Select the X12 File to Compare to the Base File", "*.*", "");
    CompareOptions options;
    // Applies to each of the three trees separately and keeps the widgets from growing with the
    // files; the difference text is not limited by it.
    options.tree_item_limit = kWindowTreeLimit;
    const FileComparison result = CTLD51200A(base, other, options);
    add_tree(files_, result.base_tree);
    add_tree(files_, result.compare_tree);
    add_tree(comparison_, result.comparison);
    // Comes after the items are added, as expandAll() opens only those already there.
    files_->expandAll();
    comparison_->expandAll();
    differences_->setPlainText(QString::fromStdString(shown_text(result.differences)));
}

}  // namespace zk
