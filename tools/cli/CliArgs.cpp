#include "CliArgs.h"

#include <algorithm>

#include "base/DeviceCatalog.h"
#include "common/NumberText.h"

namespace cardenor::cli {

bool takeValueOption(std::vector<std::string>& args, const std::string& name, std::string& value, std::string& error) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    if (it + 1 == args.end()) {
        error = name + " needs a value";
        args.erase(it);
        return false;
    }
    value = *(it + 1);
    args.erase(it, it + 2);
    return true;
}

bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::optional<std::string> takeTypeOption(std::vector<std::string>& args, int& deviceType) {
    std::string text, error;
    if (!takeValueOption(args, "--type", text, error)) {
        if (!error.empty()) return error;
        return std::nullopt;
    }
    const auto type = parseInt32(text);
    if (!type || !isValidDeviceType(*type)) return "unknown device type '" + text + "' (valid: 1..7, 1001, 1007)";
    deviceType = *type;
    return std::nullopt;
}

}  // namespace cardenor::cli
