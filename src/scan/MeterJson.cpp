#include "scan/MeterJson.h"

#include <sstream>

#include "common/HexText.h"
#include "common/IdentificationText.h"
#include "mbusprotocol/ApplicationError.h"
#include "scan/JsonObject.h"

namespace cardenor::scan {

namespace {

template <typename Meter, typename Print>
std::string jsonArray(const std::vector<Meter>& meters, Print print) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < meters.size(); ++i) {
        out << (i ? ",\n" : "\n");
        print(out, i);
    }
    out << (meters.empty() ? "]\n" : "\n]\n");
    return out.str();
}
}  // namespace

void printHeaderJson(std::ostream& out, const TSlave_MBus& slave) {
    JsonObject header(out);
    header.number("Primary_Addresss", slave.Primary_Addresss)
        .text("Secondary_Addresss", slave.Secondary_Addresss)
        .number("Manufacture", slave.Manufacture)
        .text("descManufacture", slave.descManufacture)
        .number("Version", slave.Version)
        .number("Medium", slave.Medium);
    // Present only when the meter sent them.
    if (slave.Security_Mode != 0) header.number("Security_Mode", slave.Security_Mode);
    if (slave.Application_Error >= 0) {
        header.number("Application_Error", slave.Application_Error)
            .text("Application_Error_Text", applicationErrorText(static_cast<std::uint8_t>(slave.Application_Error)));
    }
    if (!slave.Manufacturer_Data.empty()) header.text("Manufacturer_Data", hexText(slave.Manufacturer_Data));
}

void printRecordsJson(std::ostream& out, const std::vector<TVariable_MBus>& records) {
    out << '[';
    bool first = true;
    for (const TVariable_MBus& var : records) {
        if (!var.Real_Wireless_Var) continue;  // an idle filler is not a reading
        if (!first) out << ", ";
        first = false;
        JsonObject record(out);
        record.text("DIF", var.DIF)
            .text("DIFE", var.DIFE)
            .number("VIF", var.VIF)
            .text("VIFE", var.VIFE)
            .text("totdati", var.totdati)
            .number("dimension", var.dimension)
            .number("function_fild", var.function_fild)
            .number("storage_number", var.storage_number)
            .number("tarif", var.tarif)
            .number("device", var.device)
            .number("type_data", var.type_data)
            .number("Type_Data_Vife", var.Type_Data_Vife)
            .text("Desc_Type_Data", var.Desc_Type_Data)
            .text("ValueStr", var.ValueStr)
            .text("FunctionFieldStr", var.FunctionFieldStr)
            .text("DataFieldStr", var.DataFieldStr)
            .flag("Is_BCD", var.Is_BCD)
            .flag("Real_Wireless_Var", var.Real_Wireless_Var)
            .text("VIF_ASCII", var.VIF_ASCII)
            .number("nbyte", var.nbyte);
        // Present only when set.
        if (var.Value_Invalid) record.flag("Value_Invalid", true);
        if (var.Fixed_Unit >= 0) record.number("Fixed_Unit", var.Fixed_Unit);
        if (var.Unit_Reserved) record.flag("Unit_Reserved", true);
    }
    out << ']';
}

void printWiredMeterJson(std::ostream& out, const TSlave_MBus& slave, const MeterReadOut& readOut) {
    JsonObject meter(out);
    meter.key("header");
    printHeaderJson(out, slave);
    meter.number("telegrams", static_cast<std::int64_t>(readOut.telegrams.size()))
        .flag("moreAnnounced", readOut.moreAnnounced)
        .flag("cutShort", readOut.cutShort);
    meter.key("records");
    printRecordsJson(out, slave.List_Var);
}

std::string wiredMetersJson(const std::vector<TSlave_MBus>& slaves, const std::vector<MeterReadOut>& readOuts) {
    return jsonArray(slaves, [&](std::ostream& out, std::size_t i) {
        printWiredMeterJson(out, slaves[i], i < readOuts.size() ? readOuts[i] : MeterReadOut{});
    });
}

void printWirelessMeterJson(std::ostream& out, const TSlave_wMBus& m, std::optional<std::int8_t> rssi,
                            WirelessUnreadable reason, std::string_view recordsEnd, std::string_view frameFormat) {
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
    if (reason != WirelessUnreadable::None) o.text("reason", unreadableText(reason));
    if (!recordsEnd.empty()) o.text("records_end", recordsEnd);
    if (!frameFormat.empty()) o.text("frame_format", frameFormat);
}

std::string wirelessMetersJson(const std::vector<TSlave_wMBus>& meters) {
    return jsonArray(meters, [&](std::ostream& out, std::size_t i) {
        printWirelessMeterJson(out, meters[i], meters[i].RSSI, meters[i].Cripted_Reason);
    });
}

}  // namespace cardenor::scan
