#pragma once

#include <string>
#include <vector>

#include "network/TNodo.h"

namespace cardenor {

// What reading a network document gives: every node, or (when the document cannot be read)
// no node at all and the reason. A document is never half-loaded.
struct NetworkReadResult {
    std::vector<TNodo> nodes;
    std::string error;  // empty when the document was read completely

    bool ok() const { return error.empty(); }
};

}  // namespace cardenor
