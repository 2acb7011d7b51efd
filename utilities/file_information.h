// The X12 file information scan: the envelope tree of a file, the counts and
// money totals of its claims, remittances and service lines, and a report of
// every control character in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_spool.h"
#include "utilities/tree_text.h"

namespace zk {

struct FileInformation {
    TreeNode tree;
    long long claims = 0;                // "CLM" segments
    long long batches = 0;               // transaction sets (ST)
    long double claims_total = 0;        // CLM02
    long double service_line_total = 0;  // SV102, SV203, SV302, SVC02
    long long remittances = 0;           // "CLP" segments
    long double remittance_total = 0;    // CLP03
    long long service_lines = 0;         // SV1, SV2, SV3, SVC
    TextSpool report;                    // the control-character report
};

// Scans `path` once with the progress window open. With `tree_out`, the
// tree's text (as tree_text() writes it) goes there as the scan goes and the
// items written are released, so that memory stays bounded whatever the
// number of claims; the returned tree is then empty. Without it, the tree
// holds at most `item_limit` items (see TreeBudget).
FileInformation CTLD47300A(const std::string& path,
                           const std::function<void(std::string_view)>& tree_out = {},
                           std::size_t item_limit = TreeBudget::kUnlimited);

// Appends "Character(code):Position(offset)" and CR LF to `report` when `byte`
// is a control character (code below 32).
void CTLD47300D(std::string& report, unsigned char byte, long long offset);

// The number of pieces of a segment (its element separators plus one).
int CTLD47300C(std::string_view segment, char element_separator);

// The numeric value of an element: its text read as a decimal number, 0 when
// it is not one.
long double numeric_value(std::string_view element);
// A money total as the labels show it: two decimals.
std::string amount_text(long double amount);

// The window's labels with their values, in the window's order.
std::vector<std::pair<std::string, std::string>> information_values(const FileInformation& info);
// Labels and values, one pair a line (LF ends), as the command line prints them.
std::string information_values_text(const FileInformation& info);

}  // namespace zk
