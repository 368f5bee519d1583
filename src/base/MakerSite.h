#pragma once

#include <string>

namespace cardenor {

// Addresses on the maker's web site. Only the paths, query keys and anchors are fixed by the
// converters' documentation; the host is ours to choose.
inline constexpr const char* kMakerHost = "https://www.tarvix.com";

// The home page with "frompg=<software code>"; empty for the models without a web link.
std::string makerHomeUrl(int deviceType);
// The download page with the model's anchor.
std::string makerDownloadUrl(int deviceType);
// The version request: "nomesw=<software code>".
std::string makerVersionUrl(int deviceType);

}  // namespace cardenor
