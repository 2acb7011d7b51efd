/*
 * Walks two files in lockstep, one segment from each per round, and turns what it finds into
 * comparison items and difference lines. Each file has a Side that opens it with its own
 * delimiters, counts its segments and fills its own tree, while Comparer records the outcome of
 * each pairing. A Side needs its tree and count pointers set before its first next(), and the view
 * that next() hands out lasts only until the following call. Trees are optional, and each has a
 * budget of its own.
 */
#include "utilities/file_compare.h"

#include <string>

#include "common/text.h"
#include "platform/ui.h"
#include "utilities/byte_scan.h"
#include "utilities/file_information.h"
#include "x12/reader.h"

namespace zk {

namespace {

// Blanks only (the identifier piece is trimmed as identifiers are).
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return trim_right_blanks(s);
}

// One file of the comparison: its reader, delimiters and tree.
struct Side {
    explicit Side(std::size_t tree_item_limit) : budget(tree_item_limit) {}

    x12::Delimiters delimiters;
    RawSegmentReader reader;
    bool open = false;
    TreeNode* tree = nullptr;
    TreeBudget budget;
    // Points at the counter in the result, so the count is up to date even when the run is
    // cancelled.
    long long* count = nullptr;
    std::string segment;

    // The next segment's body (terminator cut off), or false at the end.
    bool next(std::string_view& body) {
        // Once a read fails, open stays false, so the reader of a file that ended early is not
        // called again.
        if (!open || !reader.next(segment)) {
            open = false;
            return false;
        }
        ++*count;
        // Counts on the terminator being the last byte. The view points into segment, which the
        // next call overwrites.
        body = std::string_view(segment).substr(0, segment.size() - 1);
        return true;
    }
    std::string_view piece(std::string_view body, int n) const {
        std::string_view p = x12::CTL48400M(body, n, delimiters.element);
        // Elements lose only their outer blanks, so values that differ just in padding compare as
        // equal.
        return n == 1 ? trim_right_blanks(trim_left(p)) : trim_blanks(p);
    }
};

// The segment's items under its file's root.
void add_segment_items(Side& side, std::string_view body) {
    TreeBudget& budget = side.budget;
    const std::string id(side.piece(body, 1));
    TreeNode& segment = budget.add(*side.tree, "Segment " + id);
    const int pieces = CTLD47300C(body, side.delimiters.element);
    for (int n = 1; n < pieces; ++n) {
        // Taken without piece(), so the tree shows the padding that the comparison ignores.
        const std::string_view element = x12::CTL48400M(body, n + 1, side.delimiters.element);
        const std::string position = id + std::to_string(n);
        const int separators = CTLD51200D(element, side.delimiters.component);
        if (separators == 0) {
            budget.add(segment, "Element " + position + " Value=" + std::string(element));
            continue;
        }
        TreeNode& item = budget.add(segment, "Element " + position);
        // There is one more sub-element than separators: with a colon as separator, 11:B:1 in
        // element 5 of CLM gives CLM5-1, CLM5-2 and CLM5-3.
        for (int k = 1; k <= separators + 1; ++k)
            budget.add(item, "Sub Element " + position + "-" + std::to_string(k) + " Value=" +
                                 std::string(x12::CTL48400D(element, side.delimiters.component, k)));
    }
}

class Comparer {
  public:
    Comparer(FileComparison& result, const CompareOptions& options)
        : result_(result), budget_(options.tree_item_limit) {
        // Stays null without trees, and compare() builds tree items only when it is set.
        if (options.trees) data_ = &budget_.add(result_.comparison, "Segment Data");
    }
    // Notes the items left out of a capped tree.
    void close() { budget_.close(result_.comparison); }

    // CTLD51200G for one position.
    void compare(const Side& base, std::string_view base_body, const Side& other,
                 std::string_view other_body) {
        const std::string id(base.piece(base_body, 1));
        const std::string other_id(other.piece(other_body, 1));
        // Different identifiers end the work on this pair with one line: NM1 against N3 gives
        // "Missing Segment NM1 - N3".
        if (id != other_id) {
            std::string text = "Missing Segment " + id + " - " + other_id;
            if (data_) budget_.add(*data_, text);
            difference(std::move(text));
            return;
        }
        TreeNode* element = nullptr;
        if (data_) element = &budget_.add(budget_.add(*data_, "Segment " + id), "Element");
        const int count = CTLD47300C(base_body, base.delimiters.element);
        const int other_count = CTLD47300C(other_body, other.delimiters.element);
        // Unequal counts stop here too, as the elements could not be paired one to one. The
        // identifier is counted, so CLM*A*100 has 3.
        if (count != other_count) {
            if (element) budget_.add(*element, "Element Counts Off");
            difference(id + " Element Count is Off - Source:" + std::to_string(count) +
                       " - Comparison:" + std::to_string(other_count));
            return;
        }
        // i counts pieces with the identifier as 1, so for CLM*A*100 the labels are CLM1 for CLM,
        // CLM2 for A and CLM3 for 100.
        for (int i = 1; i <= count; ++i) {
            const std::string_view a = base.piece(base_body, i);
            const std::string_view b = other.piece(other_body, i);
            const std::string position = id + std::to_string(i);
            // Compared as text, component separators included, so 100 and 100.00 differ.
            if (a == b) {
                if (element) budget_.add(*element, position + " Match " + std::string(a));
                continue;
            }
            if (element) {
                budget_.add(*element, position + " Source " + std::string(a));
                budget_.add(*element, "Comparison " + std::string(b));
            }
            difference(position + " Source " + std::string(a) + " Comparison " + std::string(b));
        }
    }

  private:
    void difference(std::string line) {
        line += kCrLf;
        result_.differences += line;
    }

    FileComparison& result_;
    TreeBudget budget_;
    TreeNode* data_ = nullptr;
};

}  // namespace

int CTLD51200D(std::string_view element, char component_separator) {
    int count = 0;
    for (char c : element)
        if (c == component_separator) ++count;
    return count;
}

FileComparison CTLD51200A(const std::string& base_path, const std::string& compare_path,
                          const CompareOptions& options) {
    FileComparison result;
    result.base_tree.text = "Base File:" + base_path;
    result.compare_tree.text = "Compare File:" + compare_path;
    result.comparison.text = "File Segment Comparison";
    platform::Ui& ui = platform::ui();
    ui.progress_open("Please Wait..", "Parsing File " + base_path);

    Side base(options.tree_item_limit), other(options.tree_item_limit);
    base.tree = &result.base_tree;
    base.count = &result.base_segments;
    other.tree = &result.compare_tree;
    other.count = &result.compare_segments;
    // The delimiters are read first because opening the reader needs the file's own terminator.
    for (auto [side, path] : {std::pair{&base, &base_path}, std::pair{&other, &compare_path}}) {
        side->delimiters = x12::read_delimiters(*path);
        side->open =
            side->reader.open(*path, "Cfile <ERROR> FC-Open #", side->delimiters.terminator);
    }
    // The meter follows the base file, or the other one when the base is missing.
    if (base.open) other.reader.set_meter(false);

    Comparer comparer(result, options);
    std::string_view base_body, other_body;
    for (;;) {
        // Both sides are read before the test, so a shorter file does not stop the longer one: its
        // remaining segments are still counted and, with trees, listed, but give no difference
        // line.
        const bool have_base = base.next(base_body);
        const bool have_other = other.next(other_body);
        if ((!have_base && !have_other) || ui.progress_cancelled()) break;
        if (options.trees) {
            if (have_base) add_segment_items(base, base_body);
            if (have_other) add_segment_items(other, other_body);
        }
        if (have_base && have_other) comparer.compare(base, base_body, other, other_body);
    }
    base.budget.close(result.base_tree);
    other.budget.close(result.compare_tree);
    comparer.close();
    ui.progress_close();
    return result;
}

}  // namespace zk
