// The Qt implementation of the user-facing services: message boxes, yes/no
// questions, file and folder choosers, and the progress window with its meter
// and a "Cancel" button. The progress window keeps the program responsive: each
// step of the meter lets the event loop run.
#pragma once

#include <string_view>

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/ui.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QDialog;

namespace zk::platform {

// The dialog typeface in its five sizes (character width by height in pixels):
// Courier New, or the closest monospaced face installed.
enum class DialogFont {
    LargeBold,   // 9 by 16, bold
    Large,       // 9.6 by 16
    MediumBold,  // 8 by 14, bold
    Small,       // 6 by 12
    Medium,      // 8 by 14
};
QFont dialog_font(DialogFont size);

// A text of the core (UTF-8) as Qt holds it.
QString q(std::string_view text);
// A push button whose object name is its caption, so that tests find it by
// its caption.
QPushButton* caption_button(std::string_view caption, QWidget* parent);

class QtUi : public Ui {
  public:
    // `owner` parents the dialogs (the main window); it may be null.
    explicit QtUi(QWidget* owner = nullptr);
    ~QtUi() override;

    void message(std::string_view text, std::string_view title = {}) override;
    bool ask_yes_no(std::string_view question, std::string_view title, bool default_yes) override;
    std::string choose_file(std::string_view title, std::string_view pattern,
                            std::string_view start_folder) override;
    std::string choose_folder(std::string_view title, std::string_view start_folder) override;
    std::string choose_new_file(std::string_view title, std::string_view pattern,
                                std::string_view start_folder) override;
    void progress_open(std::string_view title, std::string_view text) override;
    void progress_set(int percent) override;
    void progress_close() override;
    bool progress_cancelled() const override { return cancelled_; }

    void set_owner(QWidget* owner) { owner_ = owner; }
    // The open progress window, for tests; null when none is open.
    QDialog* progress_window() const { return window_; }

  private:
    QPointer<QWidget> owner_;
    QPointer<QDialog> window_;
    QLabel* caption_ = nullptr;
    QProgressBar* meter_ = nullptr;
    bool cancelled_ = false;
    qint64 last_events_ms_ = 0;
};

}  // namespace zk::platform
