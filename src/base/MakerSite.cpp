#include "base/MakerSite.h"

#include "base/DeviceCatalog.h"
#include "base/VersionRow.h"

namespace cardenor {

std::string makerHomeUrl(int deviceType) {
    const auto& model = deviceModel(deviceType);
    if (!model.webLink) return {};
    return std::string(kMakerHost) + "/HOME/default.asp?frompg=" + model.SW_Code;
}

std::string makerDownloadUrl(int deviceType) {
    return std::string(kMakerHost) + "/Home/download/download.asp" + versionRow(deviceType).anchor;
}

std::string makerVersionUrl(int deviceType) {
    return std::string(kMakerHost) + "/home/download/GetversionSW.asp?nomesw=" + versionRow(deviceType).code;
}

}  // namespace cardenor
