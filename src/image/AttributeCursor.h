#pragma once

#include <pugixml.hpp>

namespace cardenor::image {

// Looks up the attributes of one element. The documents write attributes in a fixed order and
// the compiler reads them in nearly that order, so each search starts after the attribute
// found last and wraps around: any order is found, the usual one at the first comparison.
class AttributeCursor {
public:
    explicit AttributeCursor(pugi::xml_node element) : m_element(element), m_last(element.first_attribute()) {}

    // The attribute of that name, or an empty attribute when the element has none.
    pugi::xml_attribute find(const char* name);

private:
    pugi::xml_node m_element;
    pugi::xml_attribute m_last;
};

}  // namespace cardenor::image
