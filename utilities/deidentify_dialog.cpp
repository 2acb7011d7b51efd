#include "utilities/deidentify_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "utilities/deidentify.h"

namespace zk {

DeidentifyDialog::DeidentifyDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("X12 File De-Identifier"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));

    auto* text = new QLabel(
        QStringLiteral("Writes DI_ followed by the file's name beside the file: names, "
                       "addresses, identifiers and contact numbers masked, each keeping its "
                       "length; everything else byte for byte."),
        this);
    text->setWordWrap(true);
    strict_ = new QCheckBox(
        QStringLiteral("Strict: also mask dates of birth, the dates of the subscriber\n"
                       "and patient loops, and the sender and receiver identifiers"),
        this);
    strict_->setObjectName(QStringLiteral("strict"));

    auto* select = new QPushButton(QStringLiteral("Select a File"), this);
    select->setObjectName(QStringLiteral("Select a File"));
    select->setDefault(true);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(strict_);
    layout->addLayout(buttons);

    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(select, &QPushButton::clicked, this, [this] {
        CTLD49200(strict_->isChecked());
        accept();
    });
}

}  // namespace zk
