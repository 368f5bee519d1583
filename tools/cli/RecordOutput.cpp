#include "RecordOutput.h"

#include <string>

#include "JsonWriter.h"
#include "mbusprotocol/ApplicationError.h"
#include "mbusprotocol/RecordLabel.h"

namespace cardenor::cli {

using scan::RecordStop;
using scan::TSlave_MBus;
using scan::TVariable_MBus;

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

std::string_view stopText(RecordStop stop) {
    static constexpr std::string_view kTexts[] = {
        "end of data",
        "manufacturer-specific data (DIF 0F)",
        "manufacturer-specific data, more telegrams follow (DIF 1F)",
        "special function DIF",
        "selection for readout (data field 8)",
        "VIF 7E/FE",
        "record truncated at the end of the frame",
        "more than 10 DIFEs",
        "more than 10 VIFEs",
        "reserved LVAR (F7..FF), data length unknown",
        "application error",
        "bytes after the fixed data structure",
        "encrypted records",
    };
    return kTexts[static_cast<std::size_t>(stop)];
}

std::string hexText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    return text;
}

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
            .text("Application_Error_Text",
                  scan::applicationErrorText(static_cast<std::uint8_t>(slave.Application_Error)));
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

namespace {
std::string_view orDash(std::string_view text) { return text.empty() ? "-" : text; }
}  // namespace

void printRecordsText(std::ostream& out, const std::vector<TVariable_MBus>& records) {
    std::size_t index = 0;
    for (const TVariable_MBus& var : records) {
        // The label tells the record from its neighbours; meter text in it is escaped.
        out << "  #" << ++index << ' ' << scan::RecordLabel::text(var);
        out << " | storage " << var.storage_number << " | tariff " << var.tarif << " | subunit " << var.device << " | "
            << var.FunctionFieldStr << " | " << orDash(var.DataFieldStr) << " | ";
        if (var.Fixed_Unit >= 0) {
            out << "fixed structure unit $" << kHexDigits[var.Fixed_Unit >> 4] << kHexDigits[var.Fixed_Unit & 0x0F];
        } else {
            out << "DIF " << var.DIF << " DIFE " << orDash(var.DIFE) << " VIF $" << kHexDigits[var.VIF >> 4]
                << kHexDigits[var.VIF & 0x0F] << " VIFE " << orDash(var.VIFE);
        }
        out << " | data " << orDash(var.totdati) << '\n';
    }
}

}  // namespace cardenor::cli
