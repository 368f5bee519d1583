#include "scanui/ScanRowTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "common/ControlText.h"
#include "mbusprotocol/MediumName.h"
#include "mbusprotocol/RecordLabel.h"

namespace cardenor::scanui {

namespace {

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string decimalAndHex(std::uint8_t value) { return std::to_string(value) + " (" + hex(value, 2) + ")"; }

}  // namespace

std::array<std::string, kWirelessColumns> wirelessHeaders(const MessageTable& messages) {
    const std::string lla = " (LLA)", ala = " (ALA)";
    return {
        "N",
        messages[786],
        messages[787],
        messages[788] + lla,
        messages[302] + lla,
        messages[303] + lla,
        messages[304] + lla,
        messages[788] + ala,
        messages[302] + ala,
        messages[303] + ala,
        messages[304] + ala,
        messages[772],
        messages[789],
        messages[790],
        messages[791],
    };
}

const std::array<int, kWirelessColumns> kWirelessColumnWidths = {40, 65, 90,  120, 90, 85, 110, 120,
                                                                 90, 85, 110, 50,  70, 70, 70};

std::optional<std::string> wiredProgressLine(int op, int value, int found, int kind, const MessageTable& messages) {
    if (op == 1 && kind == 2) return messages[427];
    if (op == 3 && kind == 2) return messages[428];
    if (op != 2) return std::nullopt;
    if (kind == 1) return "ID = " + std::to_string(value) + "\t" + (found == 0 ? kNotFound : "");
    if (kind == 2) return "ID = " + hex(static_cast<std::uint32_t>(value), 8);
    return std::nullopt;
}

std::string wiredMeterText(const scan::TSlave_MBus& m) {
    return "Primary Address = " + std::to_string(m.Primary_Addresss) + " - " +
           "Secondary Address = " + m.Secondary_Addresss + " - " + "Manufacturer = " + m.descManufacture + "(" +
           std::to_string(m.Manufacture) + ") - " + "Version = " + std::to_string(m.Version) + " - " +
           "Type = " + scan::mediumText(m.Medium);
}

std::string wirelessMeterText(const scan::TSlave_wMBus& m, const MessageTable& messages) {
    std::string text = "Manufacturer = " + m.ALA_Manu_str + " - " + "Address = " + hex(m.ALA_Address, 8) + " - " +
                       "Version = " + std::to_string(m.ALA_Version) + " - " +
                       "Device Type = " + scan::mediumText(m.ALA_DeviceType) + " - ";
    if (m.Cripted) {
        text += "ENCRYPTED!!";
        const std::string reason = unreadableReason(m.Cripted_Reason, messages);
        if (!reason.empty()) text += " (" + reason + ")";
    }
    return text;
}

std::string unreadableReason(scan::WirelessUnreadable reason, const MessageTable& messages) {
    // The message of each reason, in the order of WirelessUnreadable; 0 for those that never reach
    // a meter (readable, wrong length, list full).
    static constexpr int kMessages[] = {0, 0, 451, 450, 446, 447, 448, 449, 452, 0};
    const auto at = static_cast<std::size_t>(reason);
    const int index = at < std::size(kMessages) ? kMessages[at] : 0;
    return index == 0 ? std::string() : messages[index];
}

std::string wirelessStateText(const scan::TSlave_wMBus& m, bool keyWaiting, const MessageTable& messages) {
    if (keyWaiting) return messages[454];
    if (m.Cripted) return unreadableReason(m.Cripted_Reason, messages);
    return m.Decrypted ? messages[453] : std::string();
}

std::string variableText(const scan::TVariable_MBus& v) {
    if (!v.Real_Wireless_Var) return "Idle Filler";
    // What tells the record from its neighbours follows the quantity; meter text is escaped.
    std::string text = "Value = " + scan::RecordLabel::value(v) + " - Type = " + scan::RecordLabel::quantity(v);
    if (const std::string extra = scan::RecordLabel::qualifiers(v); !extra.empty()) text += " (" + extra + ")";
    return text;
}

std::array<std::string, kDetailRows> detailTexts(const scan::TVariable_MBus& v) {
    return {
        "Storage Number = " + std::to_string(v.storage_number),
        "Tariff = " + std::to_string(v.tarif),
        "Unit = " + std::to_string(v.device),
        "Data Field = " + std::string(v.DataFieldStr),
        "Function Field = " + std::string(v.FunctionFieldStr),
        "Type = " + v.Desc_Type_Data,
        "Value = " + escapeControls(v.ValueStr),
        "DIF = " + v.DIF,
        "VIF = $" + hex(v.VIF, 2),
        "DIFE = " + v.DIFE,
        "VIFE = " + v.VIFE,
        "DATA = $" + v.totdati,
    };
}

std::array<std::string, kWirelessColumns> wirelessGridTexts(int index, const scan::TSlave_wMBus& m) {
    return {
        std::to_string(index + 1),
        std::string(),
        "0x" + hex(m.Message_Type, 2),
        m.LLA_Manu_str + "(" + hex(m.LLA_Manufacturer, 4) + ")",
        hex(m.LLA_Address, 8),
        decimalAndHex(m.LLA_Version),
        decimalAndHex(m.LLA_DeviceType),
        m.ALA_Manu_str + "(" + hex(m.ALA_Manufacturer, 4) + ")",
        hex(m.ALA_Address, 8),
        decimalAndHex(m.ALA_Version),
        decimalAndHex(m.ALA_DeviceType),
        std::to_string(m.RSSI),
        std::string(),
        std::to_string(m.Telegram_Count),
        std::string(),
    };
}

std::string elapsedText(long long seconds) {
    seconds = std::max(0LL, seconds);
    char text[32];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string wiredNodeLabel(const scan::TSlave_MBus& m) {
    return std::to_string(m.Primary_Addresss) + " - " + m.Secondary_Addresss;
}

std::string wirelessNodeLabel(const scan::TSlave_wMBus& m) { return std::to_string(m.ALA_Address); }

}  // namespace cardenor::scanui
