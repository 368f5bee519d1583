#include "scan/RadioModules.h"

#include "scan/RadioCraftsModule.h"
#include "scan/TelitModule.h"

namespace cardenor::scan {

std::vector<std::unique_ptr<RadioModule>> makeRadioModules() {
    std::vector<std::unique_ptr<RadioModule>> modules;
    modules.push_back(std::make_unique<TelitModule>());
    modules.push_back(std::make_unique<RadioCraftsModule>());
    return modules;
}

}  // namespace cardenor::scan
