#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "CommandHelp.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "base/DeviceCatalog.h"
#include "i18n/MessageTable.h"
#include "network/NetworkDocument.h"
#include "network/RegisterMapTable.h"

namespace cardenor::cli {

namespace {

std::string today() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

// cardenor-cli register-map [--type N] [--format csv|json|text] [--strict] PROJECT_DIR
// Prints the Modbus register map of the project's M_Bus.xml: one row per register block in
// register order. Registers claimed twice are printed as warnings on stderr; --strict makes
// them a failure.
int cmdRegisterMap(CliArgs& args) {
    std::string format = "text", error;
    takeValueOption(args.args, "--format", format, error);
    if (!error.empty() || (format != "text" && format != "csv" && format != "json")) {
        std::cerr << "cardenor-cli: register-map: "
                  << (error.empty() ? "--format takes csv, json or text, not '" + format + "'" : error) << "\n";
        return exit_status::kUsage;
    }
    const bool strict = takeFlag(args.args, "--strict");
    if (args.args.size() != 1 || args.args.front().empty() || args.args.front().rfind("--", 0) == 0) {
        printCommandUsage(std::cerr, *findCommandHelp("register-map"));
        return exit_status::kUsage;
    }
    const std::filesystem::path projectDir = args.args.front();
    const auto file = projectDir / "M_Bus.xml";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        std::cerr << "cardenor-cli: register-map: " << file.string()
                  << " cannot be read: " << (std::filesystem::exists(file, ec) ? "it is not a file" : "no such file")
                  << "\n";
        return exit_status::kUsage;
    }
    const auto read = ReadNetworkDocument(file, args.deviceType);
    if (!read.ok()) {
        std::cerr << "cardenor-cli: register-map: " << read.error << "\n";
        return exit_status::kRefused;
    }
    const MessageTable messages;
    const auto rows = registerMapRows(messages, read.nodes, args.deviceType);
    const auto conflicts = findRegisterConflicts(read.nodes, args.deviceType);
    std::vector<std::string> conflictTexts;
    for (const auto& c : conflicts) conflictTexts.push_back(conflictText(messages, read.nodes, c));

    if (format == "csv") {
        std::cout << registerMapCsv(messages, rows);
    } else if (format == "json") {
        const auto& model = deviceModel(args.deviceType);
        const RegisterMapTitle title{projectDir.filename().string(), model.SW_Code + " " + model.SW_Desc, today()};
        std::cout << registerMapJson(messages, title, rows, conflictTexts);
    } else {
        std::cout << registerMapText(messages, rows);
    }
    for (const auto& text : conflictTexts) std::cerr << "cardenor-cli: register-map: warning: " << text << "\n";
    if (strict && !conflicts.empty()) {
        std::cerr << "cardenor-cli: register-map: --strict: " << conflicts.size()
                  << (conflicts.size() == 1 ? " register conflict" : " register conflicts") << "\n";
        return exit_status::kRefused;
    }
    return exit_status::kDone;
}

}  // namespace cardenor::cli
