#pragma once

#include <string>
#include <vector>

#include "i18n/MessageTable.h"
#include "image/LeftOut.h"

namespace cardenor::image {

// The user's words for what a build leaves out, from the message table.
std::string leftOutText(const MessageTable& messages, const LeftOut& item, bool parGenMissing);

// One line per item (see leftOutText).
std::vector<std::string> leftOutLines(const MessageTable& messages, const std::vector<LeftOut>& items);

// Update Device's question: what is left out and why, then whether to go on to the updater.
std::string leftOutQuestion(const MessageTable& messages, const std::vector<LeftOut>& items);

}  // namespace cardenor::image
