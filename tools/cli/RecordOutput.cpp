#include "RecordOutput.h"

#include <string>

#include "mbusprotocol/RecordLabel.h"

namespace cardenor::cli {

using scan::RecordStop;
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
