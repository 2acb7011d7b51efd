// GUI test support: driving the modal dialog that opens next.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zk::test {

// Runs `step` on the modal dialog that opens next, once it is up.
inline void on_next_dialog(std::function<void(QDialog*)> step) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(dialog);
    });
}

// Runs `step` once on the modal dialog titled `title`, as soon as it is up
// (for a chain of dialogs, each opening when the one before closes).
inline void on_dialog_titled(const QString& title, std::function<void(QDialog*)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, title, step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->windowTitle() != title) return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start(5);
}

// The folder named by ZK_ARTEFACTS for screenshots (created), or empty, in
// which case a screenshot case skips itself.
inline std::string screenshot_folder() {
    const char* folder = std::getenv("ZK_ARTEFACTS");
    if (!folder) return {};
    std::filesystem::create_directories(folder);
    return folder;
}

// Saves what `widget` shows, once it is on screen, as `folder`/`name`.
inline void save_screenshot(QWidget* widget, const std::string& folder, const char* name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QTest::qWait(200);
    EXPECT_TRUE(widget->grab().save(QString::fromStdString(folder + "/" + name)));
}

// The push button of `dialog` with this object name (its caption unless set).
inline QPushButton* button_of(QDialog* dialog, const char* name) {
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

}  // namespace zk::test
