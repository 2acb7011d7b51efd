// The program's identity, as written into logs and information screens.
#pragma once

#include <string_view>

namespace zk {

inline constexpr std::string_view kProductId = "ZKX12P08";
// With its leading blank, as every log header shows it.
inline constexpr std::string_view kVersionText = " 1.25C-31";

}  // namespace zk
