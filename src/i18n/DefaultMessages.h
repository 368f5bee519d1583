#pragma once

#include <string>
#include <vector>

namespace cardenor {

inline constexpr int kMessageCount = 800;

// The 800 built-in English texts in index order.
std::vector<std::string> defaultMessages();

}  // namespace cardenor
