#include "scan/ReadingsCsv.h"

#include <array>

#include "common/CsvText.h"
#include "common/IdentificationText.h"
#include "mbusprotocol/MediumName.h"

namespace cardenor::scan {

namespace {

constexpr std::array<const char*, 12> kHeaders = {"Time",    "Primary address", "Identification", "Manufacturer",
                                                  "Version", "Medium",          "Description",    "Value",
                                                  "Unit",    "Function",        "Storage number", "Tariff"};

std::array<const std::string*, 12> fields(const ReadingRow& r) {
    return {&r.time,        &r.primaryAddress, &r.identification, &r.manufacturer, &r.version,       &r.medium,
            &r.description, &r.value,          &r.unit,           &r.function,     &r.storageNumber, &r.tariff};
}

ReadingRow recordRow(const TVariable_MBus& var) {
    ReadingRow row;
    row.description = var.Desc_Type_Data;
    row.value = var.ValueStr;
    row.unit = var.VIF_ASCII;
    row.function = std::string(var.FunctionFieldStr);
    row.storageNumber = std::to_string(var.storage_number);
    row.tariff = std::to_string(var.tarif);
    return row;
}

}  // namespace

std::vector<ReadingRow> wiredReadingRows(const std::vector<TSlave_MBus>& slaves, const std::string& time) {
    std::vector<ReadingRow> rows;
    for (const TSlave_MBus& slave : slaves) {
        for (const TVariable_MBus& var : slave.List_Var) {
            ReadingRow row = recordRow(var);
            row.time = time;
            row.primaryAddress = std::to_string(slave.Primary_Addresss);
            row.identification = slave.Secondary_Addresss;
            row.manufacturer = slave.descManufacture;
            row.version = std::to_string(slave.Version);
            row.medium = mediumText(slave.Medium);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<ReadingRow> wirelessReadingRows(
    const std::vector<TSlave_wMBus>& meters,
    const std::function<std::string(std::chrono::system_clock::time_point)>& timeText) {
    std::vector<ReadingRow> rows;
    for (const TSlave_wMBus& meter : meters) {
        for (const TVariable_MBus& var : meter.List_Var) {
            if (!var.Real_Wireless_Var) continue;  // an idle filler is not a reading
            ReadingRow row = recordRow(var);
            row.time = timeText(meter.DateTime);
            row.identification = identificationText(meter.ALA_Address);
            row.manufacturer = meter.ALA_Manu_str;
            row.version = std::to_string(meter.ALA_Version);
            row.medium = mediumText(meter.ALA_DeviceType);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string readingsCsv(const std::vector<ReadingRow>& rows) {
    std::string out;
    for (std::size_t i = 0; i < kHeaders.size(); ++i) {
        if (i) out += ',';
        out += kHeaders[i];
    }
    out += "\r\n";
    for (const ReadingRow& row : rows) {
        bool first = true;
        for (const std::string* field : fields(row)) {
            if (!first) out += ',';
            first = false;
            appendCsvField(out, *field);
        }
        out += "\r\n";
    }
    return out;
}

std::string readingTabText(const ReadingRow& row) {
    std::string out;
    bool first = true;
    for (const std::string* field : fields(row)) {
        if (!first) out += '\t';
        first = false;
        for (const char c : *field) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
    return out;
}

}  // namespace cardenor::scan
