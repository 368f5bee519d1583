#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mbusprotocol/WirelessAddress.h"

namespace cardenor::scan {

// The Telit module takes AT commands ending in CR (after "+++") and answers "OK" CR.
namespace radio {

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

// The eight bytes that name a meter in the key table, in register order 461..468: manufacturer
// low and high, identification bytes 0..3, version, device type.
std::array<std::uint8_t, 8> telitAddressBytes(const WirelessAddress& meter);

}  // namespace radio

}  // namespace cardenor::scan
