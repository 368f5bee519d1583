#include "converter-sim/SimulatedRadioModule.h"

#include "converter-sim/SimRadioCraftsModule.h"
#include "converter-sim/SimTelitModule.h"

namespace cardenor::sim {

std::unique_ptr<SimulatedRadioModule> makeSimulatedRadioModule(scan::WirelessModule module) {
    switch (module) {
        case scan::WirelessModule::Telit:
            return std::make_unique<SimTelitModule>();
        case scan::WirelessModule::RadioCrafts:
            return std::make_unique<SimRadioCraftsModule>();
        case scan::WirelessModule::None:
            break;
    }
    return nullptr;
}

}  // namespace cardenor::sim
