#pragma once

#include <string>
#include <vector>

#include "image/LeftOut.h"
#include "network/RegisterMap.h"
#include "network/TNodo.h"
#include "update/RefusedValue.h"

namespace cardenor {

class MessageTable;

// What the user is told before a configuration's images go to the converter: what the images
// leave out, the values the editors would refuse (with what the images hold instead), and the
// Modbus registers that two values of the network claim.
struct UpdateReview {
    std::vector<image::LeftOut> leftOut;
    std::vector<RefusedValue> values;
    std::vector<TNodo> network;  // the network as its editor reads it, for the conflict texts
    std::vector<RegisterConflict> conflicts;

    bool empty() const { return leftOut.empty() && values.empty() && conflicts.empty(); }
};

// One line per thing the review found, all of them (the command line prints them as warnings).
std::vector<std::string> reviewLines(const MessageTable& messages, const UpdateReview& review);

// Update Device's question: what was found, the longer lists cut to their first `shown` lines
// with their count, then whether to go on to the updater.
std::string reviewQuestion(const MessageTable& messages, const UpdateReview& review, std::size_t shown = 8);

}  // namespace cardenor
