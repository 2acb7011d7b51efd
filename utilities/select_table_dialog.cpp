/*
 * Lets the user pick one table of a connection from a modal list. CTLD33501A() has the lines made,
 * runs the dialog and then reads the choice back. Only the Select handler writes `chosen_`, and it
 * does so before it closes the dialog, so an empty name stands for no choice.
 */
#include "utilities/select_table_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "utilities/odbc_sources.h"

namespace zk {

SelectTableDialog::SelectTableDialog(const std::vector<std::string>& lines, QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Select Table"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    setMinimumSize(360, 320);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ODBC File"));
    list_->setHeaderLabel(QStringLiteral("ODBC File"));
    list_->setRootIsDecorated(false);
    for (const std::string& line : lines)
        list_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(line)}));

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("Select"));
    // Enter in the dialog then presses this button.
    select->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(select);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(select, &QPushButton::clicked, this, [this] {
        // Without a current item the dialog still closes and `chosen_` stays empty, as after
        // Cancel.
        if (QTreeWidgetItem* item = list_->currentItem())
            chosen_ = selected_table(item->text(0).toStdString());
        accept();
    });
}

std::string CTLD33501A(int table_count, odbc::Connection& connection, QWidget* owner) {
    SelectTableDialog dialog(table_chooser_lines(table_count, connection), owner);
    // The result of exec() is not needed, since chosen() tells both cases apart. The name is
    // copied out before the dialog is destroyed.
    dialog.exec();
    return dialog.chosen();
}

}  // namespace zk
