#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "image/LeftOutList.h"

namespace cardenor::image {

// The values of ParGen.xml as the compiler reads them: each value is the text of the first
// child element of that name under the document element, converted by the number-text rule.
// Required values raise ImageBuildError naming the element. A value that is there but is not a
// number, and so gives way to its default, is added to leftOut when given.
class ParGenValues {
public:
    explicit ParGenValues(pugi::xml_node root, LeftOutList* leftOut = nullptr) : m_root(root), m_leftOut(leftOut) {}

    // The element's text; nullopt when the element is missing.
    std::optional<std::string_view> text(const char* name) const;
    // The element's text as a number; nullopt when missing or not a number.
    std::optional<std::int32_t> number(const char* name) const;
    // The number, or fallback when missing or not a number. shownFallback is the document value
    // the user is told of (the fallback itself when empty).
    std::int32_t numberOr(const char* name, std::int32_t fallback, std::string_view shownFallback = {}) const;
    // Tells of an element that is there but not a number, where the caller uses a default.
    void noteIfNotANumber(const char* name, std::string_view shownFallback) const;
    // Missing or not a number aborts the build.
    std::int32_t required(const char* name) const;
    // A missing element aborts the build; a text that is not a number gives the fallback.
    std::int32_t requiredElement(const char* name, std::int32_t fallbackWhenNotNumber) const;
    // True when the element exists and its text is exactly `expected`.
    bool textIs(const char* name, std::string_view expected) const;

private:
    pugi::xml_node m_root;
    LeftOutList* m_leftOut;
};

}  // namespace cardenor::image
