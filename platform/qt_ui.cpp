/*
 * Shows message boxes, questions and choosers through Qt, and drives the progress window of a long
 * job. Texts arrive as UTF-8 and pass through q(); the choosers hand back a path, or an empty
 * string when the user cancels. The progress window is built by the first progress_open, then
 * hidden and reused. A click on "Cancel" is noticed only while events are processed, so a job that
 * holds up the event loop has to keep calling progress_set and poll progress_cancelled itself.
 */
#include "platform/qt_ui.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk::platform {

namespace {

// A chooser filter for a pattern such as "*.*" or "*.dbs".
QString filter_of(std::string_view pattern) {
    // "*.dbs" becomes "*.dbs;;All files (*)"; the ";;" separates two filters, so the user can
    // still switch to all files.
    if (pattern.empty() || pattern == "*.*" || pattern == "*")
        return QStringLiteral("All files (*)");
    return q(pattern) + QStringLiteral(";;All files (*)");
}

// How often, at most, a step of the meter lets the event loop run.
constexpr qint64 kEventsEveryMs = 40;

}  // namespace

QString q(std::string_view text) {
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* caption_button(std::string_view caption, QWidget* parent) {
    auto* button = new QPushButton(q(caption), parent);
    button->setObjectName(q(caption));
    return button;
}

QFont dialog_font(DialogFont size) {
    QFont font(QStringLiteral("Courier New"));
    // The hint and the fixed pitch steer Qt to another monospaced face where Courier New is not
    // installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    switch (size) {
        case DialogFont::LargeBold:
            font.setPixelSize(16);
            font.setBold(true);
            break;
        case DialogFont::Large:
            font.setPixelSize(16);
            break;
        case DialogFont::MediumBold:
            font.setPixelSize(14);
            font.setBold(true);
            break;
        case DialogFont::Small:
            font.setPixelSize(12);
            break;
        case DialogFont::Medium:
            font.setPixelSize(14);
            break;
    }
    return font;
}

QtUi::QtUi(QWidget* owner) : owner_(owner) {}

QtUi::~QtUi() {
    // The owner may already have deleted the window as its child; the QPointer is then null and
    // the delete does nothing. Otherwise this also ends the "Cancel" connection, whose lambda
    // holds this object.
    delete window_.data();
}

void QtUi::message(std::string_view text, std::string_view title) {
    QMessageBox::information(owner_, title.empty() ? QStringLiteral("Message") : q(title), q(text));
}

bool QtUi::ask_yes_no(std::string_view question, std::string_view title, bool default_yes) {
    auto answer =
        QMessageBox::question(owner_, q(title), q(question), QMessageBox::Yes | QMessageBox::No,
                              default_yes ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}

std::string QtUi::choose_file(std::string_view title, std::string_view pattern,
                              std::string_view start_folder) {
    return QFileDialog::getOpenFileName(owner_, q(title), q(start_folder), filter_of(pattern))
        .toStdString();
}

std::string QtUi::choose_new_file(std::string_view title, std::string_view pattern,
                                  std::string_view start_folder) {
    QFileDialog dialog(owner_, q(title), q(start_folder), filter_of(pattern));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the pattern's ("*.dbs": ".dbs").
    if (pattern.starts_with("*.") && pattern != "*.*")
        dialog.setDefaultSuffix(q(pattern.substr(2)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

std::string QtUi::choose_folder(std::string_view title, std::string_view start_folder) {
    return QFileDialog::getExistingDirectory(owner_, q(title), q(start_folder)).toStdString();
}

void QtUi::progress_open(std::string_view title, std::string_view text) {
    // The window may be a reused one, so a cancel from the previous job must not carry over.
    cancelled_ = false;
    // caption_ and meter_ are plain pointers to children of window_, so they may be used only
    // while window_ is not null. If the window was deleted along with its owner, all three are
    // built anew here.
    if (!window_) {
        window_ = new QDialog(owner_);
        window_->setModal(false);
        window_->setMinimumWidth(420);
        auto* layout = new QVBoxLayout(window_);
        caption_ = new QLabel(window_);
        caption_->setWordWrap(true);
        layout->addWidget(caption_);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Percent"), window_));
        meter_ = new QProgressBar(window_);
        meter_->setRange(0, 100);
        row->addWidget(meter_, 1);
        row->addWidget(new QLabel(QStringLiteral("Complete"), window_));
        layout->addLayout(row);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), window_);
        QObject::connect(cancel, &QPushButton::clicked, window_, [this] { cancelled_ = true; });
        layout->addWidget(cancel, 0, Qt::AlignRight);
    }
    window_->setWindowTitle(q(title));
    caption_->setText(q(text));
    meter_->setValue(0);
    window_->show();
    window_->raise();
    // Lets the window appear at once, since the caller may start its work without returning to the
    // event loop.
    QApplication::processEvents();
    last_events_ms_ = QDateTime::currentMSecsSinceEpoch();
}

void QtUi::progress_set(int percent) {
    if (!window_) return;
    meter_->setValue(percent);
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the last pass at 1000 ms, a step at 1039 only moves the meter, while one at 1040 also
    // runs events. A step of 100 or more does so regardless of the time, so the full meter gets
    // painted.
    if (now - last_events_ms_ >= kEventsEveryMs || percent >= 100) {
        QApplication::processEvents();
        last_events_ms_ = now;
    }
}

void QtUi::progress_close() {
    // cancelled_ keeps its value, so the caller can still ask after closing whether the job was
    // cancelled.
    if (window_) window_->hide();
}

}  // namespace zk::platform
