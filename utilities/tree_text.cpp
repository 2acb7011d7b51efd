#include "utilities/tree_text.h"

namespace zk {

namespace {

void append(const TreeNode& node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(2 * depth), ' ');
    out += node.text;
    out += '\n';
    for (const TreeNode& child : node.children) append(child, depth + 1, out);
}

}  // namespace

std::string tree_text(const TreeNode& root) {
    std::string out;
    append(root, 0, out);
    return out;
}

}  // namespace zk
