#pragma once

#include <stdexcept>
#include <string>

namespace cardenor::image {

// Raised by the image builders when a project cannot be compiled: a required value is missing
// or not a number, or the project exceeds what the converter's image format can hold. The text
// is meant for the user and names the element or attribute concerned.
class ImageBuildError : public std::runtime_error {
public:
    explicit ImageBuildError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace cardenor::image
