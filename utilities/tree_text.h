// The item trees the X12 file windows show, built by plain code and drawn by
// the windows (or printed, one item a line, by the command line).
#pragma once

#include <list>
#include <string>

namespace zk {

struct TreeNode {
    std::string text;
    // A list, so that items kept as "current" stay put while others are added.
    std::list<TreeNode> children;

    TreeNode& add(std::string item_text) {
        children.push_back({std::move(item_text), {}});
        return children.back();
    }
};

// The tree as text: one item a line, indented two blanks per level, LF ends.
std::string tree_text(const TreeNode& root);

}  // namespace zk
