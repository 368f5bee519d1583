#include "image/AttributeCursor.h"

#include <cstring>

namespace cardenor::image {

pugi::xml_attribute AttributeCursor::find(const char* name) {
    if (!m_last) return {};
    for (auto a = m_last; a; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0) return m_last = a;
    for (auto a = m_element.first_attribute(); a != m_last; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0) return m_last = a;
    return {};
}

}  // namespace cardenor::image
