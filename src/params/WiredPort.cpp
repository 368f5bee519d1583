#include "params/WiredPort.h"

#include <pugixml.hpp>
#include <system_error>

#include "base/DeviceCapabilities.h"
#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "common/XmlText.h"
#include "params/ParGenDocument.h"

namespace cardenor {

namespace {

constexpr const char* kPortElement = pargen::Sel_Dev_MBus_Present;

bool portAlwaysPresent(int deviceType) { return deviceCapabilities(deviceType).wiredPortAlways; }

}  // namespace

WiredPortState wiredPortState(int deviceType, const std::filesystem::path& parGenFile) {
    if (portAlwaysPresent(deviceType)) return WiredPortState::Present;
    const auto document = ParGenDocument::load(parGenFile);
    if (!document.exists()) return WiredPortState::NoParGen;
    const auto text = document.text(kPortElement);
    const auto value = text ? parseInt32(*text) : std::nullopt;
    return value == 1 ? WiredPortState::Present : WiredPortState::NotPresent;
}

std::string switchWiredPortOn(int deviceType, const std::filesystem::path& parGenFile) {
    std::error_code ec;
    if (!std::filesystem::exists(parGenFile, ec)) {
        auto fields = parGenDefaults(deviceType);
        fields.Sel_Dev_MBus_Present = 1;
        return saveParGen(parGenFile, fields, deviceType);
    }
    pugi::xml_document doc;
    if (!loadXmlFile(parGenFile, doc)) return parGenFile.filename().string() + " cannot be read as an XML document";
    auto root = firstElement(doc);
    if (!root) return parGenFile.filename().string() + " holds no root element";
    auto port = root.child(kPortElement);
    if (!port) port = root.prepend_child(kPortElement);
    port.text().set("1");
    return saveXmlAtomically(parGenFile, doc);
}

}  // namespace cardenor
