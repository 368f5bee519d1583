// cardenor-cli --help and COMMAND --help, run as a user runs them, checked against the help table
// the program prints from and against the options the command code takes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CommandHelp.h"

namespace {

using cardenor::cli::CommandHelp;
using cardenor::cli::commandHelps;
using cardenor::cli::globalOptions;
using cardenor::cli::OptionHelp;

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CliRun runCli(const std::string& arguments) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string base = "cardenor-cli-help-" + std::to_string(::getpid());
    const auto outFile = dir / (base + ".out");
    const auto errFile = dir / (base + ".err");
    const std::string command = std::string("'") + CARDENOR_CLI + "' " + arguments + " >'" + outFile.string() +
                                "' 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(outFile), readText(errFile)};
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

std::string title(const CommandHelp& help) {
    return *help.mode ? std::string(help.name) + " " + help.mode : std::string(help.name);
}

// An option as its help line starts: two spaces, the name, its argument.
std::string optionLine(const OptionHelp& option) {
    std::string line = std::string("\n  ") + option.name;
    if (*option.argument) line += std::string(" ") + option.argument;
    return line + " ";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text with every run of spaces and line breaks made one space: help texts are wrapped.
std::string flat(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

TEST(CliHelp, EveryCommandHasACompleteHelpOfItsOwn) {
    ASSERT_FALSE(commandHelps().empty());
    for (const CommandHelp& help : commandHelps()) {
        SCOPED_TRACE(title(help));
        const CliRun run = runCli(title(help) + " --help");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(contains(run.out, "usage: cardenor-cli ")) << run.out;
        for (const char* line : help.synopsis) EXPECT_TRUE(contains(run.out, line)) << line;
        ASSERT_FALSE(help.options.empty());
        for (const OptionHelp& option : help.options) {
            EXPECT_TRUE(contains(run.out, optionLine(option))) << option.name << "\n" << run.out;
            EXPECT_TRUE(contains(flat(run.out), flat(option.text))) << option.name;
        }
        const auto exitAt = run.out.find("\nExit status:\n");
        ASSERT_NE(exitAt, std::string::npos) << run.out;
        ASSERT_FALSE(help.exitStatus.empty());
        for (const auto& status : help.exitStatus) {
            EXPECT_TRUE(contains(run.out.substr(exitAt), "\n  " + std::to_string(status.code) + " "))
                << "exit status " << status.code;
        }
        ASSERT_FALSE(help.examples.empty());
        EXPECT_TRUE(contains(run.out, "\nExample")) << run.out;
        for (const char* example : help.examples) EXPECT_TRUE(contains(run.out, std::string("  ") + example));
    }
}

TEST(CliHelp, CommandHelpShowsEveryModeAndAModeOnlyItself) {
    for (const CommandHelp& help : commandHelps()) {
        const CliRun all = runCli(std::string(help.name) + " --help");
        EXPECT_TRUE(contains(all.out, help.synopsis.front())) << title(help);
        if (*help.mode == '\0') continue;
        const CliRun mode = runCli(title(help) + " --help");
        for (const CommandHelp& other : commandHelps()) {
            if (&other != &help && std::string(other.name) == help.name) {
                EXPECT_FALSE(contains(mode.out, other.synopsis.front())) << title(help) << " shows " << title(other);
            }
        }
    }
}

TEST(CliHelp, ProgramHelpListsEveryCommandInFull) {
    const CliRun run = runCli("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(runCli("-h").out, run.out);
    for (const OptionHelp& option : globalOptions()) EXPECT_TRUE(contains(run.out, optionLine(option))) << option.name;
    for (const CommandHelp& help : commandHelps()) {
        SCOPED_TRACE(title(help));
        EXPECT_TRUE(contains(run.out, "\n  " + title(help) + " ")) << "not in the command list";
        const auto section = run.out.find("\nCommand " + title(help) + ":\n");
        ASSERT_NE(section, std::string::npos) << run.out;
        const std::string body = run.out.substr(section, run.out.find("\nCommand ", section + 1) - section);
        for (const OptionHelp& option : help.options) EXPECT_TRUE(contains(body, optionLine(option))) << option.name;
        for (const auto& status : help.exitStatus) {
            EXPECT_TRUE(contains(body, std::to_string(status.code) + ": " + status.text)) << status.code;
        }
        EXPECT_TRUE(contains(body, "example: ")) << body;
    }
}

// The options the command code takes are the string literals "--name" in tools/cli; each must be
// in the help, and each option the help names must be taken by the code.
TEST(CliHelp, HelpNamesExactlyTheOptionsTheCodeTakes) {
    std::set<std::string> documented;
    for (const OptionHelp& option : globalOptions()) documented.insert(option.name);
    for (const CommandHelp& help : commandHelps()) {
        for (const OptionHelp& option : help.options) documented.insert(option.name);
        if (*help.mode) documented.insert(help.mode);
    }
    std::set<std::string> taken;
    const std::regex literal("\"(--[a-z][a-z0-9-]*)\"");
    const std::filesystem::path cliDir = std::filesystem::path(CARDENOR_SOURCE_DIR) / "tools" / "cli";
    for (const auto& entry : std::filesystem::directory_iterator(cliDir)) {
        if (entry.path().extension() != ".cpp" || entry.path().filename() == "CommandHelp.cpp") continue;
        const std::string code = readText(entry.path());
        for (auto it = std::sregex_iterator(code.begin(), code.end(), literal); it != std::sregex_iterator(); ++it)
            taken.insert((*it)[1].str());
    }
    ASSERT_TRUE(taken.count("--json")) << "no option literal found in " << cliDir;
    for (const std::string& option : taken) EXPECT_TRUE(documented.count(option)) << option << " has no help";
    for (const std::string& option : documented) EXPECT_TRUE(taken.count(option)) << option << " is taken by no code";
}

// What bash completion offers after `cardenor-cli WORDS`, one word a line (the shell's own
// completion, run on the completion file the package installs).
std::string completions(const std::string& words) {
    const auto script = std::filesystem::path(CARDENOR_SOURCE_DIR) / "data" / "completion" / "cardenor-cli";
    const auto outFile =
        std::filesystem::temp_directory_path() / ("cardenor-cli-complete-" + std::to_string(::getpid()));
    const std::string command = "bash -c 'source \"" + script.string() + "\"; COMP_WORDS=(cardenor-cli " + words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _cardenor_cli; printf \"%s\\n\" "
                                "\"${COMPREPLY[@]}\"' >'" +
                                outFile.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string out = readText(outFile);
    std::filesystem::remove(outFile);
    return out;
}

std::set<std::string> wordSet(const std::string& text) {
    std::set<std::string> set;
    std::istringstream in(text);
    for (std::string word; in >> word;) set.insert(word);
    return set;
}

TEST(CliHelp, CompletionOffersEveryCommandAndExactlyItsOptions) {
    std::set<std::string> names;
    for (const CommandHelp& help : commandHelps()) names.insert(help.name);
    EXPECT_EQ(wordSet(completions("\"\"")), names);
    std::set<std::string> global{"--help"};
    for (const OptionHelp& option : globalOptions()) global.insert(option.name);
    EXPECT_EQ(wordSet(completions("-")), global);
    for (const CommandHelp& help : commandHelps()) {
        SCOPED_TRACE(title(help));
        std::set<std::string> expected{"--help"};
        for (const OptionHelp& option : help.options) expected.insert(option.name);
        EXPECT_EQ(wordSet(completions(title(help) + " --")), expected);
    }
    EXPECT_EQ(wordSet(completions("decode --wireless --module \"\"")),
              (std::set<std::string>{"telit", "radiocrafts", "none"}));
    EXPECT_EQ(wordSet(completions("--type 7 scan --parity \"\"")), (std::set<std::string>{"none", "even", "odd"}));
}

TEST(CliHelp, UnknownCommandsAndMistakesPointToTheHelp) {
    const CliRun unknown = runCli("frobnicate --help");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(contains(unknown.err, "unknown command 'frobnicate'")) << unknown.err;
    EXPECT_EQ(unknown.out, "");

    // No command: a short usage naming the commands, not the whole help.
    const CliRun none = runCli("");
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(contains(none.err, "usage: cardenor-cli [--type N] COMMAND")) << none.err;
    for (const CommandHelp& help : commandHelps()) EXPECT_TRUE(contains(none.err, help.name)) << help.name;
    EXPECT_FALSE(contains(none.err, "\nCommand ")) << none.err;
    EXPECT_LT(std::count(none.err.begin(), none.err.end(), '\n'), 5) << none.err;

    // A command called wrongly prints its own usage lines, from the same table as its help.
    for (const CommandHelp& help : commandHelps()) {
        if (std::string(help.name) == "scan" || std::string(help.name) == "listen") continue;  // need a peer
        const CliRun run = runCli(title(help));
        EXPECT_NE(run.exitCode, 0) << title(help);
        EXPECT_TRUE(contains(run.err, std::string("usage: cardenor-cli ") + help.synopsis.front())) << run.err;
    }
    const CliRun scan = runCli("scan --port 10000");
    EXPECT_EQ(scan.exitCode, 2);
    EXPECT_TRUE(contains(scan.err, "--ip is required")) << scan.err;
    ASSERT_NE(cardenor::cli::findCommandHelp("scan"), nullptr);
    EXPECT_TRUE(contains(
        scan.err, std::string("usage: cardenor-cli ") + cardenor::cli::findCommandHelp("scan")->synopsis.front()))
        << scan.err;
}

TEST(CliHelp, VersionNamesTheProgramFirst) {
    // The build's model, with the version the package and the manual pages carry.
    const CliRun run = runCli("--version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("cardenor-cli " CARDENOR_VERSION " (SW", 0), 0u) << run.out;
    EXPECT_EQ(runCli("--type 7 --version").out,
              "cardenor-cli 1.523 (SW83270 wM-Bus / M-Bus / Modbus TCP Slave - Converter)\n");
    const CliRun type4 = runCli("--type 4 --version");
    EXPECT_EQ(type4.out, "cardenor-cli 3.000 (SW83230 Modbus  Slave /  M-Bus Master - Converter)\n");
}

// One meaning per exit status: every status a command names is in the program's table, and the
// program's help and its manual page carry that table.
TEST(CliHelp, EveryCommandUsesTheProgramsExitStatuses) {
    std::set<int> program;
    for (const auto& status : cardenor::cli::programExitStatus()) program.insert(status.code);
    EXPECT_EQ(program, (std::set<int>{0, 1, 2, 3, 4, 130}));
    for (const CommandHelp& help : commandHelps()) {
        for (const auto& status : help.exitStatus)
            EXPECT_TRUE(program.count(status.code)) << title(help) << status.code;
    }
    const CliRun run = runCli("--help");
    const auto table = run.out.find("\nExit status:\n");
    ASSERT_NE(table, std::string::npos) << run.out;
    for (const auto& status : cardenor::cli::programExitStatus()) {
        EXPECT_TRUE(contains(run.out.substr(table), "\n  " + std::to_string(status.code) + " ")) << status.code;
    }
}

#ifdef CARDENOR_APP
// The configurator answers --version and --help without a display (none is set here).
TEST(ProgramOptions, ConfiguratorAnswersVersionAndHelpWithoutWindows) {
    const auto runApp = [](const std::string& arguments) {
        const auto outFile = std::filesystem::temp_directory_path() / ("cardenor-app-" + std::to_string(::getpid()));
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" CARDENOR_APP "' " +
                                    arguments + " >'" + outFile.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(outFile), ""};
        std::filesystem::remove(outFile);
        return run;
    };
    const CliRun version = runApp("--version");
    EXPECT_EQ(version.exitCode, 0) << version.out;
    EXPECT_EQ(version.out, "cardenor " + runCli("--version").out.substr(std::string("cardenor-cli ").size()));
    for (const char* option : {"--help", "-h"}) {
        const CliRun help = runApp(option);
        EXPECT_EQ(help.exitCode, 0) << help.out;
        EXPECT_EQ(help.out.rfind("Usage: cardenor ", 0), 0u) << help.out;
        for (const char* part : {"\nEnvironment:\n", "XDG_DATA_HOME", "CARDENOR_WIRELESS_LOCAL_PORT", "\nFiles:\n",
                                 "~/.local/share/Cardenor/PROJECTS/"})
            EXPECT_TRUE(contains(help.out, part)) << part;
    }
}
#endif

}  // namespace
