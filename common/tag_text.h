// Tag documents: plain texts whose elements are an opening tag ("<NAME>"), the
// content and a closing tag ("</NAME>"). Tag names are taken in upper case and
// the text is searched without regard to letter case; contents come back as
// written. Elements of one name do not nest.
#pragma once

#include <string>
#include <string_view>

namespace zk {

// The content of the `n`-th element of `tag` (from 1): the text between its
// n-th opening tag and the closing tag that follows it. Empty when there is no
// such opening tag or no closing tag after it.
std::string tag_element(std::string_view text, std::string_view tag, int n = 1);

// The number of elements of `tag`: the number of its closing tags.
int tag_count(std::string_view text, std::string_view tag);

// `value` wrapped in the opening and closing tags of `tag` (upper-cased).
std::string tagged(std::string_view tag, std::string_view value);

}  // namespace zk
