#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/RadioModes.h"

namespace cardenor::scan {

// The converter's configuration mode and the two radio modules it may carry: the Telit module
// takes AT commands ending in CR and answers "OK" CR; the RadioCrafts module takes single command
// bytes and answers with the ">" prompt.
namespace radio {

inline constexpr std::string_view kEnableConfiguration = "Tarvix_Enable_Configuration_Mode";
inline constexpr std::string_view kConfigurationEnabled = "\n\rConfiguration_Mode Enabled!\n\r";
inline constexpr std::string_view kDisableConfiguration = "Tarvix_Disable_Configuration_Mode";
inline constexpr std::string_view kConfigurationDisabled = "\n\rConfiguration_Mode Disabled!\n\r";
inline constexpr std::string_view kTypeRadioModule = "Tarvix_Type_Radio_Module";
inline constexpr std::string_view kTelit = "\n\rTELIT\n\r";
inline constexpr std::string_view kRadioCrafts = "\n\rRADIOCRAFTS\n\r";

// The user's radio modes and the codes the converter and its modules use for them.
using cardenor::kRadioModes;
// Radio channels 0..8: "1a @ 4800 bps" .. "2b @ 4800 bps".
inline constexpr int kRadioChannels = 9;

// Narrow-band modes (N1, N2) leave some Telit registers alone.
bool isNarrowBand(int modeCode);

// --- Telit ---
inline constexpr std::string_view kTelitOk = "OK\r";
inline constexpr std::string_view kTelitEnterCommandMode = "+++";

// One command of the Telit set-up: a register text with a fixed value, or the mode or channel.
struct TelitSetupCommand {
    enum Value : std::uint8_t { Fixed, Mode, Channel };
    std::string_view text;  // "ATS400=" for a value that follows; the whole command otherwise
    Value value;
    bool skippedInNarrowBand;
};
// In order; the set-up sends one per step and the next waits for OK. The last ("ATO") returns
// the module to receiving.
inline constexpr std::array<TelitSetupCommand, 17> kTelitSetup = {{
    {"+++", TelitSetupCommand::Fixed, false},
    {"ATR\r", TelitSetupCommand::Fixed, false},
    {"ATS400=", TelitSetupCommand::Mode, false},
    {"ATS401=0\r", TelitSetupCommand::Fixed, false},
    {"ATS402=191\r", TelitSetupCommand::Fixed, false},
    {"ATS420=", TelitSetupCommand::Channel, false},
    {"ATS421=0\r", TelitSetupCommand::Fixed, true},
    {"ATS422=3\r", TelitSetupCommand::Fixed, false},
    {"ATS430=5\r", TelitSetupCommand::Fixed, false},
    {"ATS431=5\r", TelitSetupCommand::Fixed, false},
    {"ATS440=0\r", TelitSetupCommand::Fixed, false},
    {"ATS441=0\r", TelitSetupCommand::Fixed, false},
    {"ATS442=0\r", TelitSetupCommand::Fixed, true},
    {"ATS452=0\r", TelitSetupCommand::Fixed, false},
    {"ATS453=0\r", TelitSetupCommand::Fixed, false},
    {"ATS454=0\r", TelitSetupCommand::Fixed, true},
    {"ATO\r", TelitSetupCommand::Fixed, false},
}};
inline constexpr std::size_t kTelitReturnToReceiving = kTelitSetup.size() - 1;

// "ATS<register>=<value>" CR, both in decimal.
std::string telitRegister(int reg, int value);
std::string telitSetupText(const TelitSetupCommand& command, int modeCode, int channel);

// Telit key table registers: the meter's address in 461..468, the key in 470..485, and 460 = 5
// installs the entry.
inline constexpr int kTelitKeyAddressFirst = 461;
inline constexpr int kTelitKeyFirst = 470;
inline constexpr int kTelitKeyInstall = 460;
inline constexpr int kTelitKeyInstallValue = 5;

// --- RadioCrafts ---
inline constexpr std::uint8_t kRcPrompt = '>';
inline constexpr std::uint8_t kRcConfig = 0x00;     // enter configuration
inline constexpr std::uint8_t kRcReadMemory = '0';  // answers the 256 memory bytes and the prompt
inline constexpr std::size_t kRcMemoryAnswerSize = 257;
inline constexpr std::uint8_t kRcWriteMemory = 'M';  // address/value pairs up to FF
inline constexpr std::uint8_t kRcEndMemory = 0xFF;
inline constexpr std::uint8_t kRcAddressTable = 'B';
inline constexpr std::uint8_t kRcKeyTable = 'K';
inline constexpr std::uint8_t kRcActivate = 'A';
inline constexpr std::uint8_t kRcExit = 'X';
inline constexpr std::array<std::uint8_t, 2> kRcActivateEntry = {0x00, 0x40};
// Positions of the module's key table; 1..63 are cleared at every start.
inline constexpr int kRcFirstPosition = 1;
inline constexpr int kRcLastClearedPosition = 63;
inline constexpr int kRcLastPosition = 64;

// The memory settings for a mode code: address/value pairs, the second value being the mode.
std::array<std::uint8_t, 16> radioCraftsMemory(int modeCode);

// Answers: ">" alone; ">" as the first byte; 257 bytes ending in ">".
bool isPrompt(std::span<const std::uint8_t> answer);
bool startsWithPrompt(std::span<const std::uint8_t> answer);
bool isMemoryAnswer(std::span<const std::uint8_t> answer);

}  // namespace radio

}  // namespace cardenor::scan
