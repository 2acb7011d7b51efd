/*
 * Reads a file once, byte by byte, to gather its control characters, its counts and totals, and an
 * outline tree. CTLD47300A reports each control byte, collects bytes up to a terminator and passes
 * the finished segment to InformationScan, which remembers the open interchange, set, subscriber
 * and claim payment to decide where new items hang. Text after the last terminator is never
 * analysed as a segment. With a tree_out callback the tree is written out in stages during the
 * scan, otherwise it stays in the result up to the item limit.
 */
#include "utilities/file_information.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/text.h"
#include "platform/ui.h"
#include "utilities/byte_scan.h"
#include "x12/reader.h"

namespace zk {

namespace {

// A segment keeps at most this much for its analysis (the counts and items
// need only its first elements); a file without terminators stays bounded.
constexpr std::size_t kSegmentLimit = 1 << 20;
// Segments between two writes of a streamed tree.
constexpr long long kStreamEvery = 4096;

// Piece n of a segment body (no terminator): 1 is the identifier, trimmed as
// identifiers are; n > 1 is element n - 1.
std::string_view piece(std::string_view body, int n, char separator) {
    std::string_view p = x12::CTL48400M(body, n, separator);
    // Only the identifier is trimmed; element text goes into the tree as it stands in the file.
    return n == 1 ? trim_right_blanks(trim_left(p)) : p;
}

class InformationScan {
  public:
    // Keeps a reference to info and pointers into its tree, so info must outlive the scan and
    // nodes must keep their addresses while items are added.
    InformationScan(const std::string& path, char separator, FileInformation& info,
                    std::size_t item_limit)
        : separator_(separator), info_(info), budget_(item_limit) {
        info_.tree.text = path;
    }

    void segment(std::string_view body) {
        const std::string_view id = piece(body, 1, separator_);
        if (id == "ISA") {
            // A second ISA before an IEA is ignored, so it neither counts nor starts a new item.
            if (!in_interchange_) {
                ++interchanges_;
                in_interchange_ = true;
                budget_.add(info_.tree, "INTERCHANGE CONTROL HEADER " + right_aligned(interchanges_, 10));
                interchange_ = &budget_.add(info_.tree, "ISA");
            }
        } else if (id == "IEA") {
            // interchange_ is left set, so segments found after the IEA still go under the last
            // interchange.
            if (in_interchange_) {
                in_interchange_ = false;
                budget_.add(info_.tree, "IEA");
            }
        } else if (id == "ST") {
            // Forgets the subscriber and claim payment of the set before; otherwise a CLM or SVC
            // in this set could be added under them.
            if (!set_) {
                ++info_.batches;
                budget_.add(envelope(), "Batch");
                set_ = &budget_.add(envelope(), "ST_" + right_aligned(info_.batches, 10));
                subscriber_ = nullptr;
                claim_payment_ = nullptr;
            }
        } else if (id == "SE") {
            if (set_) {
                budget_.add(envelope(), "SE");
                set_ = nullptr;
            }
        } else if (id == "HL") {
            subscriber_may_start_ = true;
        } else if (id == "SBR") {
            // Only the first SBR after an HL starts a subscriber. In HL, SBR, CLM, SBR the second
            // SBR is skipped, and later claims stay under the first.
            if (subscriber_may_start_) {
                subscriber_may_start_ = false;
                budget_.add(current_set(), "Subscriber");
                subscriber_ = &budget_.add(current_set(), "SBR");
            }
        } else if (id == "CLM") {
            ++info_.claims;
            // Piece 3 is element 2, as the identifier is piece 1: CLM*A*100 gives 100. The charge
            // is listed once among the pieces and again as an item of its own.
            const std::string_view charge = piece(body, 3, separator_);
            info_.claims_total += numeric_value(charge);
            TreeNode& parent = subscriber_ ? *subscriber_ : current_set();
            add_pieces(parent, "CLM ", body);
            budget_.add(parent, std::string(charge));
        } else if (id == "SV1" || id == "SV2" || id == "SV3" || id == "SVC") {
            ++info_.service_lines;
            // SV203 carries the charge in element 3, the others in element 2.
            const int charge_piece = id == "SV2" ? 4 : 3;
            // SV1*A*50 is read at piece 3 and SV2*A*B*50 at piece 4; both give 50.
            const std::string_view charge = piece(body, charge_piece, separator_);
            info_.service_line_total += numeric_value(charge);
            if (id == "SVC")
                budget_.add(claim_payment_ ? *claim_payment_ : current_set(),
                            "SVC " + std::string(charge));
        } else if (id == "CLP") {
            ++info_.remittances;
            // Piece 4 is element 3: CLP*A*1*200 gives 200. The new item becomes the parent of the
            // SVC items that follow.
            const std::string_view charge = piece(body, 4, separator_);
            info_.remittance_total += numeric_value(charge);
            claim_payment_ = &budget_.add(current_set(), "CLP  " + std::string(charge));
            add_pieces(*claim_payment_, "CLP ", body);
        }
    }

    // Notes the items left out of a capped tree.
    void close() { budget_.close(info_.tree); }

    // The items that later segments may still add items under.
    std::vector<const TreeNode*> open_items() const {
        // Entries are null until such an item exists. A new member that keeps a parent between
        // segments belongs in this list too.
        return {interchange_, set_, subscriber_, claim_payment_};
    }

  private:
    // Items of segments found outside their envelope go to the nearest one.
    TreeNode& envelope() { return interchange_ ? *interchange_ : info_.tree; }
    // Falls back from the set to the interchange and then to the root, so there is always a
    // parent.
    TreeNode& current_set() { return set_ ? *set_ : envelope(); }

    void add_pieces(TreeNode& parent, std::string_view prefix, std::string_view body) {
        const int count = CTLD47300C(body, separator_);
        for (int n = 1; n <= count; ++n)
            budget_.add(parent, std::string(prefix) + std::string(piece(body, n, separator_)));
    }

    char separator_;
    FileInformation& info_;
    long long interchanges_ = 0;
    bool in_interchange_ = false;
    // Starts true so that an SBR before any HL still opens a subscriber.
    bool subscriber_may_start_ = true;
    TreeNode* interchange_ = nullptr;
    TreeNode* set_ = nullptr;
    TreeNode* subscriber_ = nullptr;
    TreeNode* claim_payment_ = nullptr;
    TreeBudget budget_;
};

}  // namespace

void CTLD47300D(std::string& report, unsigned char byte, long long offset) {
    // Offsets count from 0: a carriage return as the very first byte gives
    // "Character(13):Position(0)".
    if (byte >= 32) return;
    report += "Character(";
    report += std::to_string(byte);
    report += "):Position(";
    report += std::to_string(offset);
    report += ")";
    report += kCrLf;
}

int CTLD47300C(std::string_view segment, char element_separator) {
    // Starts at 1 because the pieces outnumber the separators by one: CLM*A*100 gives 3, and an
    // empty segment gives 1.
    int count = 1;
    for (char c : segment)
        if (c == element_separator) ++count;
    return count;
}

long double numeric_value(std::string_view element) {
    std::string text(trim(element));
    if (text.empty()) return 0;
    char* end = nullptr;
    // The end pointer catches text that is only partly a number: "12-" stops after 12 and counts
    // as 0. "1E3" is read whole but then refused for its letter.
    long double value = std::strtold(text.c_str(), &end);
    // Only plain decimal text counts (no hexadecimal, infinity or exponent forms).
    if (end != text.c_str() + text.size() ||
        text.find_first_not_of("+-.0123456789") != std::string::npos)
        return 0;
    return value;
}

std::string amount_text(long double amount) {
    char buffer[64];
    // snprintf cuts the text to the buffer, so a huge amount cannot run past it.
    std::snprintf(buffer, sizeof buffer, "%.2Lf", amount);
    return buffer;
}

FileInformation CTLD47300A(const std::string& path,
                           const std::function<void(std::string_view)>& tree_out,
                           std::size_t item_limit) {
    FileInformation info;
    platform::Ui& ui = platform::ui();
    ui.progress_open("Please Wait..", "Parsing File " + path);
    const x12::Delimiters delimiters = x12::read_delimiters(path);
    // No item limit applies when streaming, as the tree is written out along the way.
    InformationScan scan(path, delimiters.element, info, tree_out ? TreeBudget::kUnlimited : item_limit);
    std::optional<TreeTextStream> stream;
    if (tree_out) stream.emplace(tree_out);
    long long segments = 0;
    std::string segment;
    std::string line;
    long long offset = 0;
    scan_file(path, "Cfile <ERROR> FC-Open #", [&](std::string_view bytes) {
        for (char c : bytes) {
            // Without the cast, bytes from 128 up could be negative where char is signed, and
            // would pass for control characters.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32) {
                // CTLD47300D appends, so without the clear every earlier entry would be added to
                // the report again.
                line.clear();
                CTLD47300D(line, byte, offset);
                info.report += line;
            }
            ++offset;
            // Tested after the report, so a terminator that is itself a control character is also
            // listed.
            if (c == delimiters.terminator) {
                scan.segment(segment);
                segment.clear();
                // segments is counted only while streaming; the first flush comes after 4096 of
                // them.
                if (stream && ++segments % kStreamEvery == 0) stream->flush(info.tree, scan.open_items());
            } else if (segment.size() < kSegmentLimit) {
                // Bytes past the limit are dropped, but the terminator is still seen, so an
                // overlong segment is analysed by its beginning.
                segment += c;
            }
        }
    }, true);
    // Must come before finish(), so that anything close() adds to the tree is still written.
    scan.close();
    if (stream) stream->finish(info.tree);
    ui.progress_close();
    return info;
}

// The order here is the order of the lines in information_values_text().
std::vector<std::pair<std::string, std::string>> information_values(const FileInformation& info) {
    return {
        {"Batches: ", std::to_string(info.batches)},
        {"Claims: ", std::to_string(info.claims)},
        {"Claims Total: ", amount_text(info.claims_total)},
        {"Remittances: ", std::to_string(info.remittances)},
        {"Remittance Total: ", amount_text(info.remittance_total)},
        {"Service Line Count: ", std::to_string(info.service_lines)},
        {"Service Line Total: ", amount_text(info.service_line_total)},
    };
}

std::string information_values_text(const FileInformation& info) {
    std::string out;
    for (const auto& [label, value] : information_values(info)) out += label + value + "\n";
    return out;
}

}  // namespace zk
