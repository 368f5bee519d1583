#pragma once

#include <vector>

#include "image/LeftOut.h"

namespace cardenor::image {

// What one build leaves out, in the order found, each thing once (the dual-processor model reads
// its documents in two passes).
class LeftOutList {
public:
    void add(LeftOut item);
    const std::vector<LeftOut>& items() const { return m_items; }
    bool contains(LeftOut::Kind kind) const;

private:
    std::vector<LeftOut> m_items;
};

}  // namespace cardenor::image
