// Shows an item tree of the X12 file windows in a tree widget.
#pragma once

#include "utilities/tree_text.h"

class QTreeWidget;
class QWidget;

namespace zk {

// Adds `root` with all its items as a top-level item of `widget`.
void add_tree(QTreeWidget* widget, const TreeNode& root);

// Choosing an item of `widget` sounds the beep and shows the item's text as
// the caption of `caption_window` (when there is one).
void show_chosen_items(QTreeWidget* widget, QWidget* caption_window);

}  // namespace zk
