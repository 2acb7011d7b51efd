/*
 * Builds a small form around one choice, the strict masks, and hands that choice to CTLD49200,
 * which asks for the file and writes the copy. The check box is kept as a member because its state
 * is read only when the select button is pressed.
 */
#include "utilities/deidentify_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "utilities/deidentify.h"
#include "utilities/qt_file_windows.h"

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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(strict_);
    layout->addLayout(select_and_exit(
        this,
        [this] {
            // Runs to its end before the dialog closes, and accept() follows whether the copy was
            // written, failed or was cancelled.
            CTLD49200(strict_->isChecked());
            accept();
        },
        [this] { reject(); }));
}

}  // namespace zk
