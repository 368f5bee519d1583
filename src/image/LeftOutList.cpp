#include "image/LeftOutList.h"

#include <algorithm>

namespace cardenor::image {

void LeftOutList::add(LeftOut item) {
    if (std::find(m_items.begin(), m_items.end(), item) == m_items.end()) m_items.push_back(std::move(item));
}

bool LeftOutList::contains(LeftOut::Kind kind) const {
    return std::any_of(m_items.begin(), m_items.end(), [kind](const LeftOut& i) { return i.kind == kind; });
}

}  // namespace cardenor::image
