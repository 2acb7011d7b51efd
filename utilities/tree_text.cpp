/*
 * Writes item trees as indented text and limits how much of a tree or text is held or shown.
 * tree_text() writes a complete tree in one go, while TreeTextStream gives the same text in
 * portions: flush() as the tree grows, then finish() once.
 */
#include "utilities/tree_text.h"

namespace zk {

namespace {

void append(const TreeNode& node, int depth, std::string& out) {
    // Two blanks a level: a node at depth 3 starts with six.
    out.append(static_cast<std::size_t>(2 * depth), ' ');
    out += node.text;
    out += '\n';
    for (const TreeNode& child : node.children) append(child, depth + 1, out);
}

// True when `node` is one of `open` or holds one.
bool holds_open(const TreeNode& node, const std::unordered_set<const TreeNode*>& open) {
    if (open.count(&node)) return true;
    for (const TreeNode& child : node.children)
        if (holds_open(child, open)) return true;
    return false;
}

}  // namespace

std::string tree_text(const TreeNode& root) {
    std::string out;
    append(root, 0, out);
    return out;
}

TreeNode& TreeBudget::add(TreeNode& parent, std::string text) {
    if (left_ > 0 && &parent != &scratch_) {
        if (left_ != kUnlimited) --left_;
        return parent.add(std::move(text));
    }
    // With a limit of 2 the third item and those after it end up here, even under a parent that is
    // in the tree.
    ++left_out_;
    // Drops what was hung directly under the scratch item, so it cannot grow. References to such
    // children end here.
    scratch_.children.clear();
    return scratch_;
}

void TreeBudget::close(TreeNode& root) const {
    if (left_out_ > 0) root.add("... " + std::to_string(left_out_) + " more items not shown");
}

std::string shown_text(const TextSpool& text, std::size_t limit) {
    if (text.size() <= limit) return text.text();
    std::string shown;
    text.for_each_piece([&](std::string_view piece) {
        shown.append(piece.substr(0, limit - shown.size()));
        return shown.size() < limit;
    });
    // Cuts back to a whole line. With limit 10, the 12 bytes "abcd\r\nefghij" keep the first 6 and
    // report 6 more; with no line end, only the notice remains.
    const std::size_t line_end = shown.rfind('\n');
    shown.resize(line_end == std::string::npos ? 0 : line_end + 1);
    shown += "... " + std::to_string(text.size() - shown.size()) + " more bytes not shown\r\n";
    return shown;
}

void TreeTextStream::flush(TreeNode& root, const std::vector<const TreeNode*>& open) {
    flush(root, 0, std::unordered_set<const TreeNode*>(open.begin(), open.end()));
}

void TreeTextStream::finish(TreeNode& root) {
    flush(root, 0, {});
    written_.clear();
}

void TreeTextStream::flush(TreeNode& node, int depth,
                           const std::unordered_set<const TreeNode*>& open) {
    std::string text;
    // True on the first visit only, so a node kept across several flushes has its own text written
    // once.
    if (written_.insert(&node).second) {
        text.assign(static_cast<std::size_t>(2 * depth), ' ');
        text += node.text;
        text += '\n';
    }
    // Finished children go out whole (the rest of them, when their own text
    // is out already); the first child that may still grow goes out as far as
    // it is finished, and its later siblings wait for it.
    while (!node.children.empty()) {
        TreeNode& child = node.children.front();
        const bool grows = holds_open(child, open);
        if (grows || written_.count(&child)) {
            // Text gathered from earlier siblings must go out before the child writes its own, or
            // the order would break.
            if (!text.empty()) out_(text);
            text.clear();
            flush(child, depth + 1, open);
            if (grows) return;
            // The node is freed below, and a later node at the same address would otherwise count
            // as written.
            written_.erase(&child);
        } else {
            append(child, depth + 1, text);
            if (text.size() > (1u << 16)) {
                out_(text);
                text.clear();
            }
        }
        node.children.pop_front();
    }
    if (!text.empty()) out_(text);
}

}  // namespace zk
