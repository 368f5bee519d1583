#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "scanui/ScanEngineCalls.h"

namespace cardenor::test {

// A stand-in for the scan worker: records every call the window makes and plays a run as the
// test directs (running while `running` is set, ending with `fresult`).
struct RecordingScanEngine {
    struct WiredSave {
        scan::TSaveConfXML data;
        bool checkBcd = false;
        std::vector<scan::TSlave_MBus> meters;
    };
    struct WirelessSave {
        scan::TSaveConfXML data;
        bool checkBcd = false;
        std::vector<scan::TSlave_wMBus> meters;
    };
    struct Key {
        int index;
        std::array<std::uint8_t, 16> bytes;
    };

    std::atomic<bool> running{false};
    std::atomic<int> inScanPolls{0};  // how often the window asked whether a run is going
    int fresult = -1;
    bool acceptStart = true;
    bool acceptKey = true;
    bool abortEndsRun = false;  // a worker that ends its run as soon as it is aborted
    scanui::ScanSaveResult saveResult{true, {}, {}, 0, 0, 0, 0};
    std::vector<scan::TSlave_MBus> slaveList;     // what SlaveList holds when the run ends
    std::vector<scan::MeterReadOut> readOutList;  // ... and how its meters were read

    std::vector<std::string> log;  // every call by name, in order
    std::vector<scanui::WiredScanRequest> wiredStarts;
    std::vector<scanui::WirelessScanRequest> wirelessStarts;
    std::vector<Key> keys;
    std::vector<WiredSave> wiredSaves;
    std::vector<WirelessSave> wirelessSaves;

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : log) n += c == call ? 1 : 0;
        return n;
    }

    scanui::ScanEngineCalls calls() {
        scanui::ScanEngineCalls c;
        c.open = [this] { log.push_back("open"); };
        c.startWired = [this](const scanui::WiredScanRequest& r) {
            log.push_back("startWired");
            if (!acceptStart) return false;
            wiredStarts.push_back(r);
            running = true;
            return true;
        };
        c.startWireless = [this](const scanui::WirelessScanRequest& r) {
            log.push_back("startWireless");
            if (!acceptStart) return false;
            wirelessStarts.push_back(r);
            running = true;
            return true;
        };
        c.stop = [this] { log.push_back("stop"); };
        c.abort = [this] {
            log.push_back("abort");
            if (abortEndsRun) running = false;
        };
        c.inScan = [this] {
            ++inScanPolls;
            return running.load();
        };
        c.result = [this] { return fresult; };
        c.slaves = [this] { return slaveList; };
        c.readOuts = [this] { return readOutList; };
        c.clearSlaves = [this] { log.push_back("clearSlaves"); };
        c.clearWirelessSlaves = [this] { log.push_back("clearWirelessSlaves"); };
        c.insertKey = [this](int index, const std::array<std::uint8_t, 16>& key) {
            log.push_back("insertKey");
            keys.push_back({index, key});
            return acceptKey;
        };
        c.saveWired = [this](const scan::TSaveConfXML& d, bool bcd, const std::vector<scan::TSlave_MBus>& m) {
            log.push_back("saveWired");
            wiredSaves.push_back({d, bcd, m});
            return saveResult;
        };
        c.saveWireless = [this](const scan::TSaveConfXML& d, bool bcd, const std::vector<scan::TSlave_wMBus>& m) {
            log.push_back("saveWireless");
            wirelessSaves.push_back({d, bcd, m});
            return saveResult;
        };
        c.close = [this] {
            log.push_back("close");
            running = false;
        };
        return c;
    }
};

}  // namespace cardenor::test
