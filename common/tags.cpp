/*
 * Wraps a value in upper-cased tags and takes the first such value back out of a text.
 */
#include "common/tags.h"

#include "common/text.h"

namespace zk {

std::string tag_text(std::string_view text, std::string_view name) {
    // The search runs on an upper-cased copy, which has the same length as the text byte for byte.
    // Offsets found in it therefore fit the original, from which the value is cut with its own
    // letter case.
    const std::string upper = to_upper(text);
    const std::string tag = to_upper(name);
    const std::string open = "<" + tag + ">";
    std::size_t start = upper.find(open);
    if (start == std::string::npos) return {};
    start += open.size();
    std::size_t end = upper.find("</" + tag + ">", start);
    if (end == std::string::npos) return {};
    return std::string(text.substr(start, end - start));
}

std::string tagged(std::string_view name, std::string_view value) {
    const std::string tag = to_upper(name);
    return "<" + tag + ">" + std::string(value) + "</" + tag + ">";
}

}  // namespace zk
