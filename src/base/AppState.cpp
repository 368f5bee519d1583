#include "base/AppState.h"

namespace cardenor {

AppState::AppState(int deviceType) : DeviceType(deviceType) {
    const auto& row = deviceModel(deviceType);
    Title_Text = row.Title_Text;
    SW_Code = row.SW_Code;
    SW_Desc = row.SW_Desc;
}

}  // namespace cardenor
