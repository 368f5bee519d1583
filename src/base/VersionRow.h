#pragma once

#include <string>

namespace cardenor {

// What the version check sends and compares for a model, and the anchor of its download page;
// the second-brand editions use the row of type 1.
struct VersionRow {
    std::string code;
    std::string version;
    std::string anchor;
};
VersionRow versionRow(int deviceType);

}  // namespace cardenor
