// The X12 file compare: two files read segment by segment, each shown as a
// tree of segments, elements and sub-elements, and compared position by
// position (no re-alignment after a missing segment).
#pragma once

#include <string>
#include <string_view>

#include "common/text_spool.h"
#include "utilities/tree_text.h"

namespace zk {

struct FileComparison {
    TreeNode base_tree;     // "Base File:" + path, its segments below
    TreeNode compare_tree;  // "Compare File:" + path
    TreeNode comparison;    // "File Segment Comparison"
    TextSpool differences;
    long long base_segments = 0;
    long long compare_segments = 0;
};

struct CompareOptions {
    // Without trees only the difference text and the counts are made: memory
    // stays bounded whatever the files' sizes.
    bool trees = true;
    // The items each tree holds at most (see TreeBudget).
    std::size_t tree_item_limit = TreeBudget::kUnlimited;
};

// Reads both files at once with the progress window open (the meter follows
// the base file) and compares them. A missing file contributes its root item
// and no segments.
FileComparison CTLD51200A(const std::string& base_path, const std::string& compare_path,
                          const CompareOptions& options = {});

// The number of sub-element separators in an element.
int CTLD51200D(std::string_view element, char component_separator);

}  // namespace zk
