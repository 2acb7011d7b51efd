// Tag documents: values written as "<NAME>" value "</NAME>". Tag names are
// matched without regard to letter case; values are taken as written.
#pragma once

#include <string>
#include <string_view>

namespace zk {

// The text between the first opening tag of `name` and the closing tag that
// follows it; empty when either is missing.
std::string tag_text(std::string_view text, std::string_view name);

// `value` wrapped in the tags of `name`, the name upper-cased.
std::string tagged(std::string_view name, std::string_view value);

}  // namespace zk
