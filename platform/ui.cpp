/*
 * Keeps one process-wide pointer to the Ui in use and falls back to a headless one while that
 * pointer is null. The headless version writes to stderr and answers without waiting for anyone,
 * while the scripted version records each request and replies from queues. ProgressSteps sits
 * between long work and whichever Ui it was given, turning step counts into percentages and asking
 * about cancellation. The pointer is plain shared state without a lock, so installing and using a
 * Ui from several threads needs outside ordering.
 */
#include "platform/ui.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zk::platform {

namespace {
// Built on first use, so ui() works even when called during the start-up of other static objects.
HeadlessUi& default_ui() {
    static HeadlessUi instance;
    return instance;
}
Ui* current = nullptr;
}  // namespace

Ui& ui() {
    return current ? *current : default_ui();
}

void set_ui(Ui* impl) {
    current = impl;
}

// previous_ is saved in the initialiser, before the body overwrites current. It may be null, which
// later brings the default back. Nested guards must end in reverse order, or an older pointer is
// reinstated too early.
ScopedUi::ScopedUi(Ui& impl) : previous_(current) {
    current = &impl;
}
ScopedUi::~ScopedUi() {
    current = previous_;
}

void HeadlessUi::message(std::string_view text, std::string_view title) {
    // The meter line has no line end of its own, so without this break the text would run on
    // behind it.
    if (progress_shown_) std::cerr << '\n';
    if (!title.empty()) std::cerr << title << ": ";
    std::cerr << text << std::endl;
}

bool HeadlessUi::ask_yes_no(std::string_view, std::string_view, bool default_yes) {
    return default_yes;
}

std::string HeadlessUi::choose_file(std::string_view, std::string_view, std::string_view) {
    return {};
}

std::string HeadlessUi::choose_folder(std::string_view, std::string_view) {
    return {};
}

void HeadlessUi::progress_open(std::string_view title, std::string_view text) {
    progress_shown_ = isatty(STDERR_FILENO) == 1;
    // -1 matches no real percentage, so a first progress_set(0) still draws the empty bar.
    last_percent_ = -1;
    if (progress_shown_) std::cerr << title << ' ' << text << '\n';
}

void HeadlessUi::progress_set(int percent) {
    if (!progress_shown_ || percent == last_percent_) return;
    last_percent_ = percent;
    constexpr int kWidth = 40;
    // 37 percent gives 37 * 40 / 100 = 14 '#' and 26 dots. Callers must stay within 0 to 100: at
    // 103, filled is 41 and the dot count -1 becomes a huge size_t.
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r[%s] %3d%% Complete", bar.c_str(), percent);
    std::fflush(stderr);
}

// With total_ 250, step(2) is still 0 percent and returns at once, while step(3) gives 1 and moves
// the meter. Cancellation is asked for only on such a change, which keeps frequent calls cheap.
// The window is closed here only on a cancel; after normal completion that is left to the caller.
bool ProgressSteps::step(std::size_t done) {
    if (total_ == 0) return true;
    const int now = static_cast<int>(done * 100 / total_);
    if (now == percent_) return true;
    percent_ = now;
    ui_.progress_set(percent_);
    if (!ui_.progress_cancelled()) return true;
    ui_.progress_close();
    return false;
}

void HeadlessUi::progress_close() {
    if (progress_shown_) std::cerr << '\n';
    progress_shown_ = false;
}

void ScriptedUi::message(std::string_view text, std::string_view title) {
    shown.push_back({"message", std::string(text), std::string(title)});
}

bool ScriptedUi::ask_yes_no(std::string_view question, std::string_view title, bool default_yes) {
    // Recorded before the queue is looked at, so a question answered by its default shows up as
    // well.
    shown.push_back({"question", std::string(question), std::string(title)});
    if (answers.empty()) return default_yes;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string ScriptedUi::choose_file(std::string_view title, std::string_view pattern,
                                    std::string_view) {
    shown.push_back({"file", std::string(pattern), std::string(title)});
    // File and folder choosers draw on the same queue, so paths must be queued in the order the
    // choosers will be called.
    if (chosen_paths.empty()) return {};
    std::string path = chosen_paths.front();
    chosen_paths.pop_front();
    return path;
}

std::string ScriptedUi::choose_folder(std::string_view title, std::string_view) {
    shown.push_back({"folder", {}, std::string(title)});
    if (chosen_paths.empty()) return {};
    std::string path = chosen_paths.front();
    chosen_paths.pop_front();
    return path;
}

void ScriptedUi::progress_open(std::string_view title, std::string_view text) {
    shown.push_back({"progress", std::string(text), std::string(title)});
    progress_open_now = true;
}

void ScriptedUi::progress_set(int percent) {
    progress_values.push_back(percent);
}

// Looks only at the latest value: with a limit of 50, a last value of 49 goes on and 50 cancels. A
// negative limit never cancels. progress_open does not clear the values, so a reused object still
// sees those of an earlier window.
bool ScriptedUi::progress_cancelled() const {
    return cancel_at_percent >= 0 && !progress_values.empty() &&
           progress_values.back() >= cancel_at_percent;
}

void ScriptedUi::progress_close() {
    progress_open_now = false;
}

std::vector<std::string> ScriptedUi::messages() const {
    std::vector<std::string> out;
    for (const Shown& s : shown)
        if (s.kind == "message") out.push_back(s.text);
    return out;
}

}  // namespace zk::platform
