#include "scan/ScanNetworkGeneration.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/DeviceCatalog.h"
#include "common/AtomicFile.h"
#include "network/NetworkModel.h"
#include "scan/ScanNetworkWriter.h"

namespace cardenor::scan {

namespace {

ScanNetworkResult failed(std::string why) {
    ScanNetworkResult result;
    result.status = ScanNetworkResult::Status::Failed;
    result.error = std::move(why);
    return result;
}

// Builds the document from the meters, one call of `add` per meter in list order.
template <typename Meter, typename Add>
ScanNetworkResult buildText(const TSaveConfXML& DataIn, bool Check_BCD, const std::vector<Meter>& meters,
                            int DeviceType, std::string_view current, std::string& text, Add add) {
    if (meters.empty()) return {};
    if (!isValidDeviceType(DeviceType)) return failed("Unknown converter model " + std::to_string(DeviceType) + ".");
    ScanNetworkWriter writer(DataIn, Check_BCD, DeviceType);
    const bool append = DataIn.Append == 1;
    if (!writer.open(append ? std::optional<std::string_view>(current) : std::nullopt)) {
        auto result = writer.result();
        result.error = "Cannot add to " + DataIn.File_Name.filename().string() + ": " + result.error + ".";
        return result;
    }
    for (std::size_t k = 0; k < meters.size(); ++k)
        if (!add(writer, meters[k], k)) return writer.result();
    text = writer.text();
    auto result = writer.result();
    result.status = ScanNetworkResult::Status::Written;
    return result;
}

// Reads the whole current document; an error text when it cannot.
std::string readCurrent(const std::filesystem::path& file, std::string& bytes) {
    const auto name = file.filename().string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return "Cannot add to " + name + ": the file does not exist.";
    if (!std::filesystem::is_regular_file(file, ec)) return "Cannot add to " + name + ": it is not a file.";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "Cannot add to " + name + ": the file cannot be opened.";
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return "Cannot add to " + name + ": the file cannot be read.";
    return {};
}

// Generates and saves: the file is replaced only by a complete document.
template <typename Meter, typename Generate>
ScanNetworkResult save(const TSaveConfXML& DataIn, const std::vector<Meter>& meters, Generate generate) {
    try {
        if (meters.empty()) return {};
        std::string current;
        if (DataIn.Append == 1) {
            if (auto error = readCurrent(DataIn.File_Name, current); !error.empty()) return failed(std::move(error));
        }
        std::string text;
        auto result = generate(current, text);
        if (!result.written()) return result;
        if (auto error = saveFileAtomically(DataIn.File_Name, text); !error.empty()) {
            result.status = ScanNetworkResult::Status::Failed;
            result.error = "The network was not saved: " + error + ".";
        }
        return result;
    } catch (const std::exception& e) {
        return failed(std::string("The network was not saved: ") + e.what() + ".");
    }
}

}  // namespace

ScanNetworkResult wiredNetworkText(const TSaveConfXML& DataIn, bool Check_BCD,
                                   const std::vector<TSlave_MBus>& SlaveList, int DeviceType, std::string_view current,
                                   std::string& text) {
    return buildText(DataIn, Check_BCD, SlaveList, DeviceType, current, text,
                     [](ScanNetworkWriter& w, const TSlave_MBus& m, std::size_t k) { return w.addWired(m, k); });
}

ScanNetworkResult wirelessNetworkText(const TSaveConfXML& DataIn, bool Check_BCD,
                                      const std::vector<TSlave_wMBus>& WirelessSlaveList, int DeviceType,
                                      std::string_view current, std::string& text) {
    if (!WirelessSlaveList.empty() && isValidDeviceType(DeviceType) && !hasWirelessMBus(DeviceType))
        return failed("This converter model has no wireless M-Bus nodes.");
    return buildText(DataIn, Check_BCD, WirelessSlaveList, DeviceType, current, text,
                     [](ScanNetworkWriter& w, const TSlave_wMBus& m, std::size_t k) { return w.addWireless(m, k); });
}

ScanNetworkResult Save_XML_Conf_Wired(const TSaveConfXML& DataIn, bool Check_BCD,
                                      const std::vector<TSlave_MBus>& SlaveList, int DeviceType) {
    return save(DataIn, SlaveList, [&](std::string_view current, std::string& text) {
        return wiredNetworkText(DataIn, Check_BCD, SlaveList, DeviceType, current, text);
    });
}

ScanNetworkResult Save_XML_Conf_Wireless(const TSaveConfXML& DataIn, bool Check_BCD,
                                         const std::vector<TSlave_wMBus>& WirelessSlaveList, int DeviceType) {
    return save(DataIn, WirelessSlaveList, [&](std::string_view current, std::string& text) {
        return wirelessNetworkText(DataIn, Check_BCD, WirelessSlaveList, DeviceType, current, text);
    });
}

}  // namespace cardenor::scan
