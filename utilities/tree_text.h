// The item trees the X12 file windows show, built by plain code and drawn by
// the windows (or printed, one item a line, by the command line).
#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/text_spool.h"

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

// Caps the items a scan adds to a tree a window shows, so that the window
// stays usable and memory bounded on a file of gigabytes: past the limit,
// items go to a scratch item that is emptied each time, and are counted.
class TreeBudget {
  public:
    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

    explicit TreeBudget(std::size_t limit = kUnlimited) : left_(limit) {}
    TreeBudget(const TreeBudget&) = delete;
    TreeBudget& operator=(const TreeBudget&) = delete;

    // Adds an item under `parent`: the new item, or the scratch item once the
    // limit is spent.
    TreeNode& add(TreeNode& parent, std::string text);
    // Adds "... N more items not shown" under `root` when items were left out.
    void close(TreeNode& root) const;

  private:
    std::size_t left_;
    long long left_out_ = 0;
    TreeNode scratch_;
};

// The items a window's tree shows at most.
inline constexpr std::size_t kWindowTreeLimit = 100'000;

// The tree as text: one item a line, indented two blanks per level, LF ends.
std::string tree_text(const TreeNode& root);

// A report or difference text as a window's text box shows it: whole up to
// `limit` bytes; a longer one cut at the last line end before the limit, with
// a last line that says how much more there is (the command line prints it
// whole), so that a box never takes a text of gigabytes.
inline constexpr std::size_t kShownTextLimit = 8u << 20;
std::string shown_text(const TextSpool& text, std::size_t limit = kShownTextLimit);

// Writes a growing tree as tree_text() would write it whole, releasing what
// is written, so that a tree of millions of items never sits in memory.
// Items may still be added under the items named open (and, through them,
// under their ancestors); every other part is finished.
class TreeTextStream {
  public:
    explicit TreeTextStream(std::function<void(std::string_view)> out) : out_(std::move(out)) {}

    // Writes and drops every finished item that no later item can precede.
    void flush(TreeNode& root, const std::vector<const TreeNode*>& open);
    // Writes the rest of the tree (nothing more will be added) and empties it.
    void finish(TreeNode& root);

  private:
    void flush(TreeNode& node, int depth, const std::unordered_set<const TreeNode*>& open);

    std::function<void(std::string_view)> out_;
    std::unordered_set<const TreeNode*> written_;  // items kept with their text written
};

}  // namespace zk
