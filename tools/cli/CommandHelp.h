#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace cardenor::cli {

// One option of a command, as its help lists it.
struct OptionHelp {
    const char* name;      // "--port"
    const char* argument;  // "N", or "" for a flag
    const char* text;
};

// One exit status of a command.
struct ExitHelp {
    int code;
    const char* text;
};

// The help of one command (or one mode of it, such as "decode --wireless"): the only place its
// usage, options, exit statuses and example are written. A new command adds one entry to the
// table in CommandHelp.cpp.
struct CommandHelp {
    const char* name;                       // the command word: "decode"
    const char* mode;                       // "" or the option that selects the mode: "--wireless"
    const char* summary;                    // one line for the command list
    std::span<const char* const> synopsis;  // after "cardenor-cli "
    const char* description;
    std::span<const OptionHelp> options;
    std::span<const ExitHelp> exitStatus;
    std::span<const char* const> examples;
};

// Every command's help, in the order `cardenor-cli --help` lists them.
std::span<const CommandHelp> commandHelps();
// The options that stand before or after any command.
std::span<const OptionHelp> globalOptions();
// The exit statuses of the program, each with the one meaning every command gives it.
std::span<const ExitHelp> programExitStatus();

// The entry of command `name` (and mode, "" for the command itself), or null.
const CommandHelp* findCommandHelp(std::string_view name, std::string_view mode = "");

// `cardenor-cli COMMAND --help`: every entry of the command, or only that of `mode` when given.
void printCommandHelp(std::ostream& out, std::string_view name, const char* mode = nullptr);
// The short usage printed after a mistake: "usage: cardenor-cli ..." lines and where to look further.
void printCommandUsage(std::ostream& out, const CommandHelp& help);
// `cardenor-cli` alone: the usage line and the command names, on stderr.
void printProgramUsage(std::ostream& out);
// `cardenor-cli --help`: the program, its global options and every command in full (the man page
// is generated from it). `defaultType` is the build's converter model.
void printProgramHelp(std::ostream& out, int defaultType);

}  // namespace cardenor::cli
