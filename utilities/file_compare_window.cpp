#include "utilities/file_compare_window.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "utilities/file_compare.h"
#include "utilities/qt_tree.h"

namespace zk {

namespace {

QTreeWidget* make_tree(QWidget* parent, const char* name, QWidget* caption_window) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    show_chosen_items(tree, caption_window);
    return tree;
}

}  // namespace

FileCompareWindow::FileCompareWindow(QWidget* caption_window)
    : QWidget(caption_window, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowMaximizeButtonHint) {
    setWindowTitle(QStringLiteral("X12 File Compare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    const QFontMetrics metrics(font());
    // Rows 3 to 32, columns 6 to 110 in character cells.
    resize(metrics.horizontalAdvance(QLatin1Char('X')) * 105, metrics.height() * 30);

    differences_ = new QPlainTextEdit(this);
    differences_->setObjectName(QStringLiteral("differences"));
    differences_->setReadOnly(true);
    files_ = make_tree(this, "files", caption_window);
    comparison_ = make_tree(this, "comparison", caption_window);

    auto* select = new QPushButton(QStringLiteral("Select a File"), this);
    select->setObjectName(QStringLiteral("Select a File"));
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(exit);

    auto* trees = new QHBoxLayout;
    trees->addWidget(files_, 1);
    trees->addWidget(comparison_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(differences_, 1);
    layout->addLayout(trees, 3);
    layout->addLayout(buttons);

    connect(select, &QPushButton::clicked, this, &FileCompareWindow::select_files);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void FileCompareWindow::select_files() {
    files_->clear();
    comparison_->clear();
    platform::Ui& ui = platform::ui();
    const std::string base = ui.choose_file("Select the Base X12 File", "*.*", "");
    const std::string other =
        ui.choose_file("Select the X12 File to Compare to the Base File", "*.*", "");
    const FileComparison result = CTLD51200A(base, other);
    add_tree(files_, result.base_tree);
    add_tree(files_, result.compare_tree);
    add_tree(comparison_, result.comparison);
    files_->expandAll();
    comparison_->expandAll();
    differences_->setPlainText(QString::fromStdString(result.differences.text()));
}

}  // namespace zk
