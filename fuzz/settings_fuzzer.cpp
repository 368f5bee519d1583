// Any bytes as Cardenor.xml: read without a crash, defaults where values are missing, and what was
// read is written back and reads again to the same settings.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cardenor::AppState state(7);
    cardenor::readSettingsText(state, std::string_view(reinterpret_cast<const char*>(data), size));
    cardenor::AppState again(7);
    cardenor::readSettingsText(again, cardenor::settingsDocument(state));
    if (again.Project_Name != state.Project_Name || again.Last_IP_Address != state.Last_IP_Address ||
        again.Language != state.Language || again.Enable_Internet != state.Enable_Internet ||
        again.Enable_Update != state.Enable_Update)
        std::abort();
    return 0;
}
