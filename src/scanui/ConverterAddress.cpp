#include "scanui/ConverterAddress.h"

#include "common/XmlText.h"

namespace cardenor::scanui {

std::array<std::optional<std::string>, 4> readConverterAddress(const std::filesystem::path& parGen) {
    std::array<std::optional<std::string>, 4> parts;
    pugi::xml_document doc;
    if (parGen.empty() || !loadXmlFile(parGen, doc)) return parts;
    const auto root = firstElement(doc);
    constexpr const char* kNames[] = {"IP_1", "IP_2", "IP_3", "IP_4"};
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = childText(root, kNames[i]);
    return parts;
}

}  // namespace cardenor::scanui
