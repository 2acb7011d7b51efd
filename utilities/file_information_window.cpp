/*
 * Shows the result of an X12 file scan in a window with a tree, labelled values and a report. The
 * constructor builds the widgets, then select_file() runs the scan and passes its FileInformation
 * to show_information(), the one place that fills them. The value labels live in values_, keyed by
 * label text.
 */
#include "utilities/file_information_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui.h"
#include "utilities/file_information.h"
#include "utilities/qt_file_windows.h"

namespace zk {

FileInformationWindow::FileInformationWindow(QWidget* caption_window)
    : QWidget(caption_window, file_window_flags()) {
    set_up_file_window(this, "X12 File Information");
    tree_ = item_tree(this, "tree", caption_window);

    auto* labels = new QGridLayout;
    int row = 0;
    // An empty scan supplies the labels, so information_values() alone decides their text and
    // order. show_information() looks them up by the same text, so the labels must be distinct and
    // must not depend on the file scanned.
    for (const auto& [label, value] : information_values(FileInformation())) {
        labels->addWidget(new QLabel(QString::fromStdString(label), this), row, 0);
        auto* shown = new QLabel(this);
        shown->setObjectName(QString::fromStdString(label));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels->addWidget(shown, row++, 1);
        values_[label] = shown;
    }
    report_ = read_only_text(this, "report");
    auto* right = new QVBoxLayout;
    right->addLayout(labels);
    right->addWidget(report_, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(select_and_exit(
        this, [this] { select_file(); }, [this] { close(); }));
    show_information(FileInformation(), false);
}

void FileInformationWindow::select_file() {
    tree_->clear();
    const std::string path = platform::ui().choose_file("Select X12 File", "*.*", "");
    if (path.empty()) {
        show_information(FileInformation(), true);
        return;
    }
    // With no output function the scan keeps its tree in memory, so the item limit is what bounds
    // it.
    show_information(CTLD47300A(path, {}, kWindowTreeLimit), true);
    tree_->expandAll();
}

void FileInformationWindow::show_information(const FileInformation& info, bool with_tree) {
    tree_->clear();
    if (with_tree) add_tree(tree_, info.tree);
    for (const auto& [label, value] : information_values(info))
        values_[label]->setText(QString::fromStdString(value));
    report_->setPlainText(QString::fromStdString(shown_text(info.report)));
}

}  // namespace zk
