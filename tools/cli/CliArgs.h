#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cardenor::cli {

// Arguments of one command, after the global options were taken off.
struct CliArgs {
    int deviceType = 0;             // the model chosen with --type, or the build's own
    std::vector<std::string> args;  // the command's own arguments, in order
};

// Takes "--type N" wherever it stands; returns an error text when N is not a model.
std::optional<std::string> takeTypeOption(std::vector<std::string>& args, int& deviceType);

// Takes "--name VALUE" from args; returns false when the option is absent. `error` is set when
// the option is present without a value.
bool takeValueOption(std::vector<std::string>& args, const std::string& name, std::string& value, std::string& error);
bool takeFlag(std::vector<std::string>& args, const std::string& name);

}  // namespace cardenor::cli
