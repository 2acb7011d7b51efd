#include "utilities/file_information_window.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "utilities/file_information.h"
#include "utilities/qt_tree.h"

namespace zk {

FileInformationWindow::FileInformationWindow(QWidget* caption_window)
    : QWidget(caption_window, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowMaximizeButtonHint) {
    setWindowTitle(QStringLiteral("X12 File Information"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    const QFontMetrics metrics(font());
    // Rows 3 to 32, columns 6 to 110 in character cells.
    resize(metrics.horizontalAdvance(QLatin1Char('X')) * 105, metrics.height() * 30);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setHeaderHidden(true);
    show_chosen_items(tree_, caption_window);

    auto* labels = new QGridLayout;
    int row = 0;
    for (const auto& [label, value] : information_values(FileInformation{})) {
        labels->addWidget(new QLabel(QString::fromStdString(label), this), row, 0);
        auto* shown = new QLabel(this);
        shown->setObjectName(QString::fromStdString(label));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels->addWidget(shown, row++, 1);
        values_[label] = shown;
    }
    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("report"));
    report_->setReadOnly(true);
    auto* right = new QVBoxLayout;
    right->addLayout(labels);
    right->addWidget(report_, 1);

    auto* select = new QPushButton(QStringLiteral("Select a File"), this);
    select->setObjectName(QStringLiteral("Select a File"));
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(exit);

    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(select, &QPushButton::clicked, this, &FileInformationWindow::select_file);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    show_information(FileInformation{}, false);
}

void FileInformationWindow::select_file() {
    tree_->clear();
    const std::string path = platform::ui().choose_file("Select X12 File", "*.*", "");
    if (path.empty()) {
        show_information(FileInformation{}, true);
        return;
    }
    show_information(CTLD47300A(path), true);
    tree_->expandAll();
}

void FileInformationWindow::show_information(const FileInformation& info, bool with_tree) {
    tree_->clear();
    if (with_tree) add_tree(tree_, info.tree);
    for (const auto& [label, value] : information_values(info))
        values_[label]->setText(QString::fromStdString(value));
    report_->setPlainText(QString::fromStdString(info.report.text()));
}

}  // namespace zk
