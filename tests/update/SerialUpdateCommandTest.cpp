/*
 * Checks that SerialUpdateCommand::build turns a device type, serial port, folders and update
 * options into a program path plus seven separate arguments. The arguments are the port, four step
 * words, the firmware file in the MASTER folder and the project's bin folder with a trailing
 * separator. Unknown types yield no command. Expected paths are built with std::filesystem, so the
 * tests hold with either platform's separator.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "update/SerialUpdateCommand.h"

namespace fs = std::filesystem;
using cardenor::SerialUpdateCommand;
using cardenor::UpdateOptions;

namespace {

std::string native(const fs::path& p) {
    // u8string returns char8_t text under C++20; copying it byte by byte gives a std::string to
    // compare with the arguments.
    const auto t = p.u8string();
    return std::string(t.begin(), t.end());
}

#ifdef _WIN32
const std::string kPort = "COM3";
const std::string kPortArgument = "\\\\.\\COM3";
const std::string kExe = ".exe";
#else
const std::string kPort = "/dev/ttyUSB0";
const std::string kPortArgument = "/dev/ttyUSB0";
const std::string kExe = "";
#endif

SerialUpdateCommand::Input input(int type, UpdateOptions options, const fs::path& root = fs::path("work") / "Tools") {
    // Fields in order: type, port, tools root, firmware folder, project folder, options.
    return {type, kPort, root, root / "MASTER", root / "PROJECTS" / "Plant", options};
}

}  // namespace

TEST(SerialUpdateCommand, OptionsFollowTheBoxes) {
    struct Case {
        const char* name;
        UpdateOptions options;
        // Options map to the four step words in order, and "NO" fills any step that is turned off.
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"all", {true, true, true, true}, {"FW", "FR", "PW", "PR"}},
        {"none", {false, false, false, false}, {"NO", "NO", "NO", "NO"}},
        {"configuration and its read-back", {false, false, true, true}, {"NO", "NO", "PW", "PR"}},
        {"firmware only", {true, false, false, false}, {"FW", "NO", "NO", "NO"}},
        {"read-backs only", {false, true, false, true}, {"NO", "FR", "NO", "PR"}},
    };
    for (int type : {4, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(type) + " " + c.name);
            const auto command = SerialUpdateCommand::build(input(type, c.options));
            ASSERT_TRUE(command);
            ASSERT_EQ(command->arguments.size(), 7u);
            EXPECT_EQ(command->arguments[0], kPortArgument);
            EXPECT_EQ(std::vector<std::string>(command->arguments.begin() + 1, command->arguments.begin() + 5),
                      c.words);
        }
    }
}

TEST(SerialUpdateCommand, ProgramAndFirmwarePerType) {
    struct Case {
        int type;
        const char* program;
        const char* firmware;
    };
    const Case cases[] = {
        {1, "Ser_83220_Update", "sim83220.sim"}, {1001, "Ser_83220_Update", "sim83220.sim"},
        {2, "Ser_83210_Update", "sim83210.sim"}, {3, "Ser_83240_Update", "sim83240.sim"},
        {4, "Ser_83230_Update", "sim83230.sim"}, {5, "Ser_83250_Update", "sim83250.sim"},
    };
    const fs::path root = fs::path("work") / "Tools";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // UpdateOptions{} gives all four step words in the type 4 test further down, so its
        // defaults turn on every step.
        const auto command = SerialUpdateCommand::build(input(c.type, {}));
        ASSERT_TRUE(command);
        // programName includes the platform's executable suffix, as the later check root /
        // programName(type) shows.
        EXPECT_EQ(command->program, root / (c.program + kExe));
        EXPECT_EQ(command->arguments[5], native(root / "MASTER" / c.firmware));
        EXPECT_EQ(command->arguments[6], native(root / "PROJECTS" / "Plant" / "bin" / ""));
    }
    // Type 1001 is accepted like type 1, but 1007 is not, so build does not accept any type just
    // because it ends in a known digit.
    for (int type : {6, 7, 1007}) {
        EXPECT_FALSE(SerialUpdateCommand::build(input(type, {}))) << type;
        EXPECT_EQ(SerialUpdateCommand::programName(type), "") << type;
    }
}

TEST(SerialUpdateCommand, Type4FullLine) {
    const fs::path root = fs::path("srv") / "Cardenor";
    const auto command = SerialUpdateCommand::build(input(4, {}, root));
    ASSERT_TRUE(command);
    const std::string sep(1, fs::path::preferred_separator);
    const std::vector<std::string> expected = {
        kPortArgument,
        "FW",
        "FR",
        "PW",
        "PR",
        "srv" + sep + "Cardenor" + sep + "MASTER" + sep + "sim83230.sim",
        "srv" + sep + "Cardenor" + sep + "PROJECTS" + sep + "Plant" + sep + "bin" + sep};
    EXPECT_EQ(command->arguments, expected);
}

TEST(SerialUpdateCommand, PathsWithBlanksQuotesAndSemicolonsStayOneArgument) {
    // Blanks, quotes, a semicolon and a trailing backslash all reach the program unchanged,
    // because each path is passed as its own argument and never through a shell line.
    for (const char* folder : {"My Tools", "a \"quoted\" b", "x; rm -rf ~", "tail\\"}) {
        SCOPED_TRACE(folder);
        const fs::path root = fs::path("home") / folder;
        for (int type : {4, 1}) {
            const auto command = SerialUpdateCommand::build(input(type, {}, root));
            ASSERT_TRUE(command);
            ASSERT_EQ(command->arguments.size(), 7u);
            EXPECT_EQ(command->arguments[5], native(root / "MASTER" / SerialUpdateCommand::firmwareFile(type)));
            EXPECT_EQ(command->arguments[6], native(root / "PROJECTS" / "Plant" / "bin" / ""));
            EXPECT_EQ(command->program, root / SerialUpdateCommand::programName(type));
        }
    }
}

TEST(SerialUpdateCommand, PortArgument) {
#ifdef _WIN32
    EXPECT_EQ(SerialUpdateCommand::portArgument("COM12"), "\\\\.\\COM12");
#else
    EXPECT_EQ(SerialUpdateCommand::portArgument("/dev/ttyS1"), "/dev/ttyS1");
#endif
}
