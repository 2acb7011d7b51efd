/*
 * Finds, counts and builds tagged elements by scanning plain text, without building a tree.
 * Lookups turn the tag into its upper-case form and pass it to find_blind, moving forward from the
 * end of each match.
 */
#include "common/tag_text.h"

#include <cctype>

#include "common/text.h"

namespace zk {

namespace {

// The offset of `needle` (upper case) in `text` from `from`, letters compared
// without regard to case; npos when absent.
std::size_t find_blind(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        // Only the text's side is upper-cased, so a needle with lower-case letters would never
        // match there.
        while (k < needle.size() && std::toupper(static_cast<unsigned char>(text[i + k])) ==
                                        static_cast<unsigned char>(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string tag_element(std::string_view text, std::string_view tag, int n) {
    if (n < 1) return {};
    const std::string open = "<" + to_upper(tag) + ">";
    const std::string close = "</" + to_upper(tag) + ">";
    std::size_t at = 0;
    // Steps past n opening tags without looking at closing ones. In "<A>1</A><A>2</A>" with n = 2,
    // at becomes 11, the closing tag is found at 12 and the content is "2".
    for (int i = 0; i < n; ++i) {
        at = find_blind(text, open, at);
        if (at == std::string_view::npos) return {};
        at += open.size();
    }
    std::size_t end = find_blind(text, close, at);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(at, end - at));
}

int tag_count(std::string_view text, std::string_view tag) {
    const std::string close = "</" + to_upper(tag) + ">";
    int count = 0;
    // Resumes behind each match. An opening tag that is never closed adds nothing to the count.
    for (std::size_t at = find_blind(text, close, 0); at != std::string_view::npos;
         at = find_blind(text, close, at + close.size()))
        ++count;
    return count;
}

std::string tagged(std::string_view tag, std::string_view value) {
    const std::string name = to_upper(tag);
    return "<" + name + ">" + std::string(value) + "</" + name + ">";
}

}  // namespace zk
