#pragma once

#include <string>
#include <vector>

namespace cardenor {

// One message a check asks the window to show: its index in the message table (the first
// fragment for composed texts) and the text as the user reads it.
struct CheckMessage {
    int index = 0;
    std::string text;

    bool operator==(const CheckMessage&) const = default;
};

// The outcome of an entry check: whether the entry may be stored, and the messages to show in order.
struct CheckResult {
    bool ok = true;
    std::vector<CheckMessage> messages;
};

}  // namespace cardenor
