#include "update/SerialUpdateCommand.h"

namespace cardenor {

namespace {

struct SerialUpdater {
    int type;
    const char* program;   // without extension
    const char* firmware;  // in MASTER
};

constexpr SerialUpdater kUpdaters[] = {
    {1, "Ser_83220_Update", "sim83220.sim"}, {1001, "Ser_83220_Update", "sim83220.sim"},
    {2, "Ser_83210_Update", "sim83210.sim"}, {3, "Ser_83240_Update", "sim83240.sim"},
    {4, "Ser_83230_Update", "sim83230.sim"}, {5, "Ser_83250_Update", "sim83250.sim"},
};

const SerialUpdater* updaterOf(int deviceType) {
    for (const auto& row : kUpdaters)
        if (row.type == deviceType) return &row;
    return nullptr;
}

std::string pathText(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string SerialUpdateCommand::programName(int deviceType) {
    const auto* row = updaterOf(deviceType);
    if (!row) return {};
#ifdef _WIN32
    return std::string(row->program) + ".exe";
#else
    return row->program;
#endif
}

std::string SerialUpdateCommand::firmwareFile(int deviceType) {
    const auto* row = updaterOf(deviceType);
    return row ? row->firmware : std::string();
}

std::string SerialUpdateCommand::portArgument(const std::string& port) {
#ifdef _WIN32
    return "\\\\.\\" + port;
#else
    return port;
#endif
}

std::optional<SerialUpdateCommand> SerialUpdateCommand::build(const Input& input) {
    const auto* row = updaterOf(input.DeviceType);
    if (!row) return std::nullopt;
    const auto& o = input.options;
    SerialUpdateCommand command;
    command.program = input.App_Dir / programName(input.DeviceType);
    command.arguments = {
        portArgument(input.port),
        o.firmware ? "FW" : "NO",
        o.readFirmware ? "FR" : "NO",
        o.configuration ? "PW" : "NO",
        o.readConfiguration ? "PR" : "NO",
        pathText(input.Master_Dir / row->firmware),
        // The folder the updater finds the bank files in, with its trailing separator.
        pathText(input.Project_Dir / "bin" / ""),
    };
    return command;
}

}  // namespace cardenor
