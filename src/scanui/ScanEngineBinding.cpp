#include "scanui/ScanEngineBinding.h"

#include <chrono>
#include <memory>

#include "scan/ScanNetworkGeneration.h"
#include "scan/TMBusScanDecode.h"

namespace cardenor::scanui {

namespace {

// How long a copy or an emptying of the slave list waits for a run whose flag already fell to
// finish its last progress call.
constexpr std::chrono::seconds kRunEndWait{2};

ScanSaveResult saveResult(const scan::ScanNetworkResult& result) {
    ScanSaveResult shown;
    shown.saved = result.written();
    if (result.status == scan::ScanNetworkResult::Status::Failed) shown.error = result.error;
    return shown;
}

// ---- Wireless reception: refused until the worker receives wireless telegrams; these are the
// only calls that do not reach the worker.
void bindWireless(ScanEngineCalls& calls) {
    calls.startWireless = [](const WirelessScanRequest&) { return false; };
    calls.insertKey = [](int, const std::array<std::uint8_t, 16>&) { return false; };
    calls.clearWirelessSlaves = [] {};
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
    calls.slaves = [worker] {
        // The flag falls inside the run's last step; the list is the worker's until that step ends.
        if (worker->inScan() || !worker->waitForRunEnd(kRunEndWait)) return std::vector<scan::TSlave_MBus>{};
        return worker->slaveList();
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
    bindWireless(calls);
    return calls;
}

}  // namespace cardenor::scanui
