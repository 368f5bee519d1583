#include "WirelessOutput.h"

#include <string>

#include "JsonWriter.h"
#include "RecordOutput.h"
#include "common/HexText.h"
#include "common/IdentificationText.h"
#include "mbusprotocol/MediumName.h"

namespace cardenor::cli {

std::string wirelessAddressText(const std::string& letters, std::uint32_t id, std::uint8_t version,
                                std::uint8_t deviceType) {
    return letters + " " + identificationText(id) + ", version " + hexDigits(version, 2) + ", device type " +
           hexDigits(deviceType, 2) + " (" + std::string(scan::mediumName(deviceType)) + ")";
}

void printWirelessMeterJson(std::ostream& out, const scan::TSlave_wMBus& m, std::optional<std::int8_t> rssi,
                            scan::WirelessUnreadable reason, std::string_view recordsEnd,
                            std::string_view frameFormat) {
    JsonObject o(out);
    o.number("Message_Type", m.Message_Type)
        .number("LLA_Manufacturer", m.LLA_Manufacturer)
        .text("LLA_Manu_str", m.LLA_Manu_str)
        .number("LLA_Address", m.LLA_Address)
        .text("LLA_Id", identificationText(m.LLA_Address))
        .number("LLA_Version", m.LLA_Version)
        .number("LLA_DeviceType", m.LLA_DeviceType)
        .number("ALA_Manufacturer", m.ALA_Manufacturer)
        .text("ALA_Manu_str", m.ALA_Manu_str)
        .number("ALA_Address", m.ALA_Address)
        .text("ALA_Id", identificationText(m.ALA_Address))
        .number("ALA_Version", m.ALA_Version)
        .number("ALA_DeviceType", m.ALA_DeviceType);
    if (rssi) {
        o.number("RSSI", *rssi);
    } else {
        o.key("RSSI") << "null";
    }
    o.flag("Cripted", m.Cripted);
    o.key("records");
    printRecordsJson(out, m.List_Var);
    if (reason != scan::WirelessUnreadable::None) o.text("reason", scan::unreadableText(reason));
    if (!recordsEnd.empty()) o.text("records_end", recordsEnd);
    if (!frameFormat.empty()) o.text("frame_format", frameFormat);
}

}  // namespace cardenor::cli
