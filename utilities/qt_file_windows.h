// The pieces the X12 file windows share (de-identifier, information and
// compare): window set-up, item trees, read-only texts and the "Select a
// File" and "Exit" buttons.
#pragma once

#include <functional>

#include <Qt>

#include "utilities/tree_text.h"

class QHBoxLayout;
class QPlainTextEdit;
class QTreeWidget;
class QWidget;

namespace zk {

// A top-level window with caption and maximise box and no system menu, so
// that only its "Exit" button closes it.
Qt::WindowFlags file_window_flags();
// Title, dialog font and the size of rows 3 to 32, columns 6 to 110 in
// character cells; the window is deleted once closed.
void set_up_file_window(QWidget* window, const char* title);

// A tree without header whose chosen item sounds the beep and shows its text
// as the caption of `caption_window` (when there is one).
QTreeWidget* item_tree(QWidget* parent, const char* name, QWidget* caption_window);
// Adds `root` with all its items as a top-level item of `widget`.
void add_tree(QTreeWidget* widget, const TreeNode& root);

QPlainTextEdit* read_only_text(QWidget* parent, const char* name);

// "Select a File" and "Exit", right-aligned, running `select` and `exit`.
QHBoxLayout* select_and_exit(QWidget* parent, const std::function<void()>& select,
                             const std::function<void()>& exit);

}  // namespace zk
