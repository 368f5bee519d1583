#include "image/ParGenValues.h"

#include <string>

#include "common/NumberText.h"
#include "common/QuotedText.h"
#include "image/ImageBuildError.h"

namespace cardenor::image {

namespace {

[[noreturn]] void missing(const char* name) {
    throw ImageBuildError(std::string("ParGen.xml: the element \"") + name +
                          "\" is missing; it is required to build the images.");
}

}  // namespace

std::optional<std::string_view> ParGenValues::text(const char* name) const {
    const auto element = m_root.child(name);
    if (!element) return std::nullopt;
    return std::string_view(element.text().get());
}

std::optional<std::int32_t> ParGenValues::number(const char* name) const {
    const auto t = text(name);
    if (!t) return std::nullopt;
    return parseInt32(*t);
}

std::int32_t ParGenValues::numberOr(const char* name, std::int32_t fallback) const {
    return number(name).value_or(fallback);
}

std::int32_t ParGenValues::required(const char* name) const {
    const auto t = text(name);
    if (!t) missing(name);
    const auto value = parseInt32(*t);
    if (!value)
        throw ImageBuildError(std::string("ParGen.xml: the element \"") + name + "\" does not hold a number (" +
                              quotedText(*t) + ").");
    return *value;
}

std::int32_t ParGenValues::requiredElement(const char* name, std::int32_t fallbackWhenNotNumber) const {
    const auto t = text(name);
    if (!t) missing(name);
    return parseInt32(*t).value_or(fallbackWhenNotNumber);
}

bool ParGenValues::textIs(const char* name, std::string_view expected) const {
    const auto t = text(name);
    return t && *t == expected;
}

}  // namespace cardenor::image
