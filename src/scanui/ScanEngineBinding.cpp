#include "scanui/ScanEngineBinding.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "scan/ScanNetworkGeneration.h"
#include "scan/TMBusScanDecode.h"

namespace cardenor::scanui {

namespace {

// How long a copy or an emptying of the slave list waits for a run whose flag already fell to
// finish its last progress call.
constexpr std::chrono::seconds kRunEndWait{2};

// What a saved network leaves out, one line each, for the user to see with the confirmation.
std::string saveNotice(const scan::ScanNetworkResult& result) {
    std::string notice;
    if (result.Nodes_Without_Variables > 0)
        notice += std::to_string(result.Nodes_Without_Variables) +
                  " node(s) saved without variables: no readable record (an encrypted meter needs its key).";
    if (result.Cut_After_Limited) {
        if (!notice.empty()) notice += '\n';
        notice += "Cut After limited to 250 telegrams per meter, the most a node reads.";
    }
    return notice;
}

ScanSaveResult saveResult(const scan::ScanNetworkResult& result) {
    ScanSaveResult shown;
    shown.saved = result.written();
    if (result.status == scan::ScanNetworkResult::Status::Failed) shown.error = result.error;
    if (!shown.saved) return shown;
    shown.notice = saveNotice(result);
    shown.meters = result.Nodes_Written;
    shown.variables = result.Variables_Written;
    shown.firstRegister = result.First_Register;
    shown.lastRegister = result.Last_Register;
    return shown;
}

// ---- Wireless reception. The window's meters are the copies the progress procedure handed it,
// indexed as in the worker's list, so a key goes to the worker under the same index.
void bindWireless(ScanEngineCalls& calls, const std::shared_ptr<scan::TMBusScanDecode>& worker,
                  std::optional<std::uint16_t> localPort) {
    calls.startWireless = [worker, localPort](const WirelessScanRequest& r) {
        scan::TMBusScanDecode::WirelessLocalBinding local;
        local.port = localPort;
        return worker->Start_Scan_Wireless(static_cast<scan::TSelectHard>(r.SelHard), r.IP_COM, r.Port, r.wMBus_Mode,
                                           r.wMBus_Radio_Channel, r.RemoteTimeout, r.Proc_Wireless, r.FromDLL,
                                           std::move(local));
    };
    calls.insertKey = [worker](int index, const std::array<std::uint8_t, 16>& key) {
        return worker->Insert_Wireless_Key(index, key);
    };
    // Refused while a reception runs: the list then still grows, and the indices must stay.
    calls.clearWirelessSlaves = [worker] {
        if (!worker->inScan() && worker->waitForRunEnd(kRunEndWait)) worker->wirelessSlaveList().clear();
    };
}

}  // namespace

ScanEngineCalls bindScanEngine(int deviceType, ScanEngineSetup setup) {
    const auto worker =
        std::make_shared<scan::TMBusScanDecode>(setup.transport, setup.timing, std::move(setup.decimalSeparator));
    ScanEngineCalls calls;
    calls.open = [worker] { worker->setRunEvent(true); };
    calls.startWired = [worker](const WiredScanRequest& r) {
        return worker->Start_Scan(static_cast<scan::TScanType>(r.ScanT), static_cast<scan::TSelectHard>(r.SelHard),
                                  r.IP_COM, r.Baud, r.Par, r.AppReset, r.SNDNKE, r.CutAfter, r.FixCField,
                                  r.FixCFieldValue, r.RemoteTimeout, r.AppResetByte, r.Proc_Slave_List);
    };
    calls.stop = [worker] { worker->Stop_Scan(); };
    calls.abort = [worker] { worker->Abort_Scan(); };
    calls.inScan = [worker] { return worker->inScan(); };
    calls.result = [worker] { return worker->result(); };
    calls.lostAfter = [worker] { return worker->lostAfter(); };
    calls.setSelectionProgress = [worker](std::function<void(std::string)> progress) {
        worker->setSelectionProgress(
            [progress](std::string_view mask, scan::SelectionAnswer) { progress(std::string(mask)); });
    };
    calls.slaves = [worker] {
        // The flag falls inside the run's last step; the list is the worker's until that step ends.
        if (worker->inScan() || !worker->waitForRunEnd(kRunEndWait)) return std::vector<scan::TSlave_MBus>{};
        return worker->slaveList();
    };
    calls.readOuts = [worker] {
        if (worker->inScan() || !worker->waitForRunEnd(kRunEndWait)) return std::vector<scan::MeterReadOut>{};
        return worker->readOuts();
    };
    calls.clearSlaves = [worker] {
        if (!worker->inScan() && worker->waitForRunEnd(kRunEndWait)) worker->clearSlaveList();
    };
    // The window has already aborted the run and waited for it; what is left is the run event.
    calls.close = [worker] { worker->Close_Scan(std::chrono::milliseconds(0)); };
    calls.saveWired = [deviceType](const scan::TSaveConfXML& data, bool checkBcd,
                                   const std::vector<scan::TSlave_MBus>& meters) {
        return saveResult(scan::Save_XML_Conf_Wired(data, checkBcd, meters, deviceType));
    };
    calls.saveWireless = [deviceType](const scan::TSaveConfXML& data, bool checkBcd,
                                      const std::vector<scan::TSlave_wMBus>& meters) {
        return saveResult(scan::Save_XML_Conf_Wireless(data, checkBcd, meters, deviceType));
    };
    bindWireless(calls, worker, setup.wirelessLocalPort);
    return calls;
}

std::optional<std::uint16_t> wirelessLocalPortSetting(const char* text) {
    if (!text || !*text) return std::nullopt;
    unsigned value = 0;
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace cardenor::scanui
