#pragma once

#include <array>
#include <optional>
#include <string>

#include "i18n/MessageTable.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "mbusprotocol/WirelessUnreadable.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scanui {

// What the scan window shows, as text: the lines of the wired progress list, the rows of the
// result trees and the cells of the wireless grid.

// The progress list's line for one wired progress call, or nothing for calls that add none.
std::optional<std::string> wiredProgressLine(int op, int value, int found, int kind, const MessageTable& messages);
// The part of a line drawn in red: lines that hold this text.
inline constexpr const char* kNotFound = "[NOT FOUND]";

std::string wiredMeterText(const scan::TSlave_MBus& meter);
// A wireless meter's row; an encrypted one ends with "ENCRYPTED!!" and why it cannot be read.
std::string wirelessMeterText(const scan::TSlave_wMBus& meter, const MessageTable& messages);
// Why a wireless meter cannot be read, in the user's language (messages 446..452); empty when it can.
std::string unreadableReason(scan::WirelessUnreadable reason, const MessageTable& messages);
// The text beside the grid's "Encrypted" image: why the meter cannot be read; "decrypted" when its
// last telegram was decrypted with the key given here; "key entered, waiting for the next
// telegram" while a key just entered has not met a telegram yet; empty for a plain meter.
std::string wirelessStateText(const scan::TSlave_wMBus& meter, bool keyWaiting, const MessageTable& messages);
// A variable row; a wireless idle-filler placeholder reads "Idle Filler".
std::string variableText(const scan::TVariable_MBus& variable);
inline constexpr int kDetailRows = 12;
std::array<std::string, kDetailRows> detailTexts(const scan::TVariable_MBus& variable);

// The wireless grid's columns, in their order.
enum class WirelessColumn : int {
    Number,
    DateTime,  // formatted by the window in the user's format
    MessageType,
    LlaManufacturer,
    LlaAddress,
    LlaVersion,
    LlaDeviceType,
    AlaManufacturer,
    AlaAddress,
    AlaVersion,
    AlaDeviceType,
    Rssi,
    Cripted,    // an image, and beside it why the meter cannot be read
    Telegrams,  // telegrams heard from the meter
    LastHeard,  // time since the last telegram, as the window's clock says
};
inline constexpr int kWirelessColumns = 15;
inline constexpr int kDateColumn = static_cast<int>(WirelessColumn::DateTime);
inline constexpr int kCriptedColumn = static_cast<int>(WirelessColumn::Cripted);
inline constexpr int kLastHeardColumn = static_cast<int>(WirelessColumn::LastHeard);
// The column headers in the user's language.
std::array<std::string, kWirelessColumns> wirelessHeaders(const MessageTable& messages);
extern const std::array<int, kWirelessColumns> kWirelessColumnWidths;
// The texts of a meter's row; the date, the image's and the last-heard cells are left empty.
std::array<std::string, kWirelessColumns> wirelessGridTexts(int index, const scan::TSlave_wMBus& meter);
// A time since, as minutes and seconds ("0:07", "12:30") or, from an hour on, hours too
// ("1:02:03"); a time in the future reads "0:00".
std::string elapsedText(long long seconds);

// The per-node start dialog's meter column.
std::string wiredNodeLabel(const scan::TSlave_MBus& meter);
std::string wirelessNodeLabel(const scan::TSlave_wMBus& meter);

}  // namespace cardenor::scanui
