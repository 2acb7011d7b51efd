// The user-facing services core code may call: the message window, yes/no
// questions, file and folder choosers and the progress window. Core code talks
// only to this interface; the GUI installs a Qt implementation, everything else
// runs with the headless one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

class Ui {
  public:
    virtual ~Ui() = default;

    // A modal notice; processing goes on once it is closed.
    virtual void message(std::string_view text, std::string_view title = {}) = 0;
    // A yes/no question with a short upper-case title ("OVERWRITE?").
    // `default_yes` is the preselected answer.
    virtual bool ask_yes_no(std::string_view question, std::string_view title,
                            bool default_yes) = 0;
    // Returns the chosen path, or empty when the user cancels.
    virtual std::string choose_file(std::string_view title, std::string_view pattern,
                                    std::string_view start_folder) = 0;
    virtual std::string choose_folder(std::string_view title, std::string_view start_folder) = 0;
    // Asks for the name of a file to write (it may not exist yet); empty when
    // the user cancels. By default the same chooser as choose_file.
    virtual std::string choose_new_file(std::string_view title, std::string_view pattern,
                                        std::string_view start_folder) {
        return choose_file(title, pattern, start_folder);
    }

    // Progress window: caption, a line of text and a meter from 0 to 100.
    virtual void progress_open(std::string_view title, std::string_view text) = 0;
    virtual void progress_set(int percent) = 0;
    virtual void progress_close() = 0;
    // Whether the user asked to stop the work the progress window shows.
    // Long work asks at each step of the meter and stops cleanly.
    virtual bool progress_cancelled() const { return false; }
};

// Work of `total` steps under a progress window the caller opened: `step`
// moves the meter when its percentage changes and says whether to go on;
// when the user asked to stop, it closes the window and says no.
class ProgressSteps {
  public:
    ProgressSteps(Ui& ui, std::size_t total) : ui_(ui), total_(total) {}
    bool step(std::size_t done);

  private:
    Ui& ui_;
    std::size_t total_;
    int percent_ = 0;
};

// The implementation in use. Defaults to a HeadlessUi writing to stderr.
Ui& ui();
// Installs `impl` (not owned; it must outlive its use); nullptr restores the default.
void set_ui(Ui* impl);

// No display: messages go to stderr, every question takes its default answer,
// choosers return nothing, and the progress meter is drawn on stderr when
// stderr is a terminal.
class HeadlessUi : public Ui {
  public:
    void message(std::string_view text, std::string_view title = {}) override;
    bool ask_yes_no(std::string_view question, std::string_view title, bool default_yes) override;
    std::string choose_file(std::string_view title, std::string_view pattern,
                            std::string_view start_folder) override;
    std::string choose_folder(std::string_view title, std::string_view start_folder) override;
    void progress_open(std::string_view title, std::string_view text) override;
    void progress_set(int percent) override;
    void progress_close() override;

  private:
    bool progress_shown_ = false;
    int last_percent_ = -1;
};

// For tests: records everything shown and answers from scripted queues
// (falling back to the defaults when a queue is empty). Nothing is printed.
class ScriptedUi : public Ui {
  public:
    struct Shown {
        std::string kind;  // "message", "question", "file", "folder", "progress"
        std::string text;
        std::string title;
    };

    std::deque<bool> answers;
    std::deque<std::string> chosen_paths;
    std::vector<Shown> shown;
    std::vector<int> progress_values;
    bool progress_open_now = false;
    // Answers "cancelled" once the meter has reached this percentage.
    int cancel_at_percent = -1;

    void message(std::string_view text, std::string_view title = {}) override;
    bool ask_yes_no(std::string_view question, std::string_view title, bool default_yes) override;
    std::string choose_file(std::string_view title, std::string_view pattern,
                            std::string_view start_folder) override;
    std::string choose_folder(std::string_view title, std::string_view start_folder) override;
    void progress_open(std::string_view title, std::string_view text) override;
    void progress_set(int percent) override;
    void progress_close() override;
    bool progress_cancelled() const override;

    // The texts of all messages shown, in order.
    std::vector<std::string> messages() const;
};

// Installs a Ui for the lifetime of the guard and restores the previous one.
class ScopedUi {
  public:
    explicit ScopedUi(Ui& impl);
    ~ScopedUi();
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

  private:
    Ui* previous_;
};

}  // namespace zk::platform
