#include "base/VersionRow.h"

#include "base/DeviceCatalog.h"

namespace cardenor {

VersionRow versionRow(int deviceType) {
    const int base = (deviceType >= 1 && deviceType <= 7) ? deviceType : 1;
    const auto& model = deviceModel(base);
    return {model.SW_Code, model.version, "#HD" + std::to_string(model.modelNumber)};
}

}  // namespace cardenor
