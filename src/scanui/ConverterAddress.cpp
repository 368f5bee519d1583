#include "scanui/ConverterAddress.h"

#include <algorithm>

#include "common/ParGenElements.h"
#include "common/XmlText.h"

namespace cardenor::scanui {

std::array<std::optional<std::string>, 4> readConverterAddress(const std::filesystem::path& parGen) {
    std::array<std::optional<std::string>, 4> parts;
    pugi::xml_document doc;
    if (parGen.empty() || !loadXmlFile(parGen, doc)) return parts;
    const auto root = firstElement(doc);
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = childText(root, pargen::kIpAddress[i]);
    return parts;
}

std::string projectAddressText(const std::array<std::optional<std::string>, 4>& project,
                               const std::array<std::string, 4>& formParts) {
    std::string text;
    bool any = false;
    for (std::size_t i = 0; i < project.size(); ++i) {
        any = any || project[i].has_value();
        if (i > 0) text += '.';
        text += project[i].value_or(formParts[i]);
    }
    return any ? text : std::string();
}

std::optional<std::array<std::string, 4>> addressParts(std::string_view dotted) {
    std::array<std::string, 4> parts;
    std::size_t part = 0;
    for (const char c : dotted) {
        if (c != '.') {
            parts[part] += c;
        } else if (++part == parts.size()) {
            return std::nullopt;
        }
    }
    if (part != parts.size() - 1) return std::nullopt;
    return parts;
}

bool lastScanAddressApplies(std::string_view lastScanned, std::string_view lastProject, std::string_view project) {
    if (!addressParts(lastScanned)) return false;
    return project.empty() || project == lastProject;
}

int invalidAddressPart(const std::array<std::string, 4>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        const bool digits = !part.empty() && part.size() <= 3 &&
                            std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(part) > 255) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace cardenor::scanui
