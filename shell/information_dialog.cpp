/*
 * Shows the texts of the information functions in two Qt dialogs that share their title block and
 * centring. ZKINFO blocks until the user closes it, whereas ZKSPLASH returns at once and leaves
 * the closing to timers. Both therefore need a running QApplication, and the timers also need its
 * event loop.
 */
#include "shell/information_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "shell/information.h"

namespace zk::shell {

namespace {

using platform::q;

using platform::dialog_font;
using platform::DialogFont;

// The label belongs to parent, which deletes it, so callers need not keep the pointer.
QLabel* text_label(const std::string& text, DialogFont font, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setFont(dialog_font(font));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The logo at the top left and the three title words beside it.
void add_title(QGridLayout* grid, QWidget* parent) {
    auto* logo = new QLabel(parent);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(48, 48));
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);  // it takes no clicks
    // The logo spans three rows, one for each title word in the second column. A change in the
    // number of words needs the span adjusted.
    grid->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    int row = 0;
    for (std::string_view word : kTitleWords)
        grid->addWidget(text_label(std::string(word), DialogFont::LargeBold, parent), row++, 1);
}

void centre_on_screen(QDialog* dialog) {
    // The size must be settled first, since the move below is worked out from the dialog's
    // rectangle.
    dialog->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // For an area of 1920 by 1040 at the origin, the centre is (959, 519); a dialog of 400 by
        // 300 has (199, 149), so it moves to (760, 370). Without a primary screen it is left where
        // Qt puts it.
        dialog->move(area.center() - dialog->rect().center());
    }
}

}  // namespace

void ZKINFO(QWidget* owner, std::string_view product_id, std::string_view start_folder,
            std::string_view current_folder, std::string_view x12_folder) {
    InformationText text = information_text(product_id, start_folder, current_folder, x12_folder);
    // Lives on the stack because exec() does not return before the dialog is closed; its child
    // widgets go with it.
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("information"));
    dialog.setWindowTitle(QStringLiteral("Information"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    add_title(grid, &dialog);
    layout->addLayout(grid);
    layout->addSpacing(8);
    for (const std::string& line : text.model_lines)
        layout->addWidget(text_label(line, DialogFont::Large, &dialog));
    layout->addSpacing(8);
    for (const std::string& line : text.folder_lines)
        layout->addWidget(text_label(line, DialogFont::LargeBold, &dialog));
    auto* button = new QPushButton(QStringLiteral("Continue"), &dialog);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    centre_on_screen(&dialog);
    dialog.exec();
}

QDialog* ZKSPLASH(QWidget* main_window, int end_program, std::string_view product_id) {
    ExitScreenText text = exit_screen_text(product_id);
    // Allocated on the heap since it outlives this call. WA_DeleteOnClose frees it, so the
    // returned pointer must not be used after the close about a second later.
    auto* dialog = new QDialog(main_window);
    dialog->setObjectName(QStringLiteral("exit screen"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->setWindowTitle(q(text.caption));
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    add_title(grid, dialog);
    layout->addLayout(grid);
    layout->addSpacing(8);
    for (const std::string& line : text.model_lines)
        layout->addWidget(text_label(line, DialogFont::Large, dialog));
    centre_on_screen(dialog);
    dialog->show();

    // With the dialog as context, the timer does nothing if the dialog has been destroyed earlier.
    QTimer::singleShot(1000, dialog, &QDialog::close);
    if (end_program == 0 && main_window) {
        // The window may vanish within that second. The timer is tied to it and the QPointer turns
        // null, so close() is never called on a deleted widget.
        QPointer<QWidget> window(main_window);
        QTimer::singleShot(1000, main_window, [window] {
            if (window) window->close();
        });
    }
    return dialog;
}

}  // namespace zk::shell
