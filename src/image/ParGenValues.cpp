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

void ParGenValues::noteIfNotANumber(const char* name, std::string_view shownFallback) const {
    const auto t = text(name);
    if (!m_leftOut || !t || parseInt32(*t)) return;
    m_leftOut->add({LeftOut::Kind::ParGenNotANumber, 0, name, std::string(*t), std::string(shownFallback)});
}

std::int32_t ParGenValues::numberOr(const char* name, std::int32_t fallback, std::string_view shownFallback) const {
    const auto value = number(name);
    if (!value) noteIfNotANumber(name, shownFallback.empty() ? std::to_string(fallback) : std::string(shownFallback));
    return value.value_or(fallback);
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
    noteIfNotANumber(name, std::to_string(fallbackWhenNotNumber));
    return parseInt32(*t).value_or(fallbackWhenNotNumber);
}

bool ParGenValues::textIs(const char* name, std::string_view expected) const {
    const auto t = text(name);
    return t && *t == expected;
}

}  // namespace cardenor::image
