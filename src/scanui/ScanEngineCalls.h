#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mbusprotocol/TSlave_MBus.h"
#include "scan/MeterReadOut.h"
#include "scan/TSaveConfXML.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scanui {

// Positions of the worker's TScanType (saPrimaryAddress, saSecondaryAddress) and TSelectHard
// (shEthernet, shSerial); the values are those positions.
enum class ScanByChoice : int { PrimaryAddress = 0, SecondaryAddress = 1 };
enum class HardwareChoice : int { Ethernet = 0, Serial = 1 };

// Progress of a wired scan: Op, Value, Found, Kind. Called on the worker's thread.
using WiredProgressProc = std::function<void(int op, int value, int found, int kind)>;
// Progress of wireless reception: the meter's index in the wireless list and a copy of it.
// Called on the UDP listener's thread after each handled telegram.
using WirelessProgressProc = std::function<void(int index, const scan::TSlave_wMBus& meter)>;

// Everything Start_Scan takes, in its order.
struct WiredScanRequest {
    ScanByChoice ScanT = ScanByChoice::PrimaryAddress;
    HardwareChoice SelHard = HardwareChoice::Ethernet;
    std::string IP_COM;  // converter address, dotted text
    int Baud = 2400;
    int Par = 1;  // 0 none, 1 even, 2 odd
    bool AppReset = false;
    bool SNDNKE = false;
    int CutAfter = 3;
    bool FixCField = false;
    std::uint8_t FixCFieldValue = 0;  // 0: "0x5X", 1: "0x7X"
    bool RemoteTimeout = false;
    int AppResetByte = -1;  // CI byte of the application reset, -1 for none
    WiredProgressProc Proc_Slave_List;
};

// Everything Start_Scan_Wireless takes, in its order.
struct WirelessScanRequest {
    HardwareChoice SelHard = HardwareChoice::Ethernet;
    std::string IP_COM;
    std::uint16_t Port = 0;
    int wMBus_Mode = 1;           // radio mode code: S 1, T 5, N1 15, N2 17, C 11
    int wMBus_Radio_Channel = 0;  // position in the channel list, 0..8
    bool RemoteTimeout = false;
    WirelessProgressProc Proc_Wireless;
    bool FromDLL = false;  // always false: the two-argument progress form
};

// Outcome of a network generation: saved, nothing to save (empty list), or why the document
// could not be read or written; and, when saved, what the network leaves out (empty when nothing).
struct ScanSaveResult {
    bool saved = false;
    std::string error;
    std::string notice;
    // When saved: the meters and variables written and the registers they were given (0 and 0
    // when none).
    int meters = 0;
    int variables = 0;
    long long firstRegister = 0;
    long long lastRegister = 0;
};

// The scan window's calls into the scan worker. The application binds them to its one worker;
// tests bind a recording double. Every call is made on the GUI thread.
struct ScanEngineCalls {
    std::function<void()> open;                                     // the window is shown: signal the run event
    std::function<bool(const WiredScanRequest&)> startWired;        // Start_Scan; false while a run is in progress
    std::function<bool(const WirelessScanRequest&)> startWireless;  // Start_Scan_Wireless; same refusal
    std::function<void()> stop;                                     // Stop_Scan
    std::function<void()> abort;                                    // Abort_Scan (sets FAbortScan)
    std::function<bool()> inScan;                                   // FInScan
    std::function<int()> result;                                    // FResult
    std::function<std::string()> lostAfter;
    // The secondary search's selections (mask), for its progress; set while no run is in progress.
    std::function<void(std::function<void(std::string mask)>)>
        setSelectionProgress;  // after FResult 3: what last got an answer (address or mask)
    std::function<std::vector<scan::TSlave_MBus>()> slaves;  // a copy of SlaveList, taken after a run
    // How each meter of that copy was read, in its order; taken with it.
    std::function<std::vector<scan::MeterReadOut>()> readOuts;
    std::function<void()> clearSlaves;                                                  // empty SlaveList
    std::function<void()> clearWirelessSlaves;                                          // empty WirelessSlaveList
    std::function<bool(int index, const std::array<std::uint8_t, 16>& key)> insertKey;  // Insert_Wireless_Key
    // Save_XML_Conf_Wired / Save_XML_Conf_Wireless over the meters as the window holds them,
    // with the user's ticks in their Enable fields.
    std::function<ScanSaveResult(const scan::TSaveConfXML&, bool Check_BCD, const std::vector<scan::TSlave_MBus>&)>
        saveWired;
    std::function<ScanSaveResult(const scan::TSaveConfXML&, bool Check_BCD, const std::vector<scan::TSlave_wMBus>&)>
        saveWireless;
    std::function<void()> close;  // after Abort_Scan and up to 100 ms: FInScan := false, reset the run event
};

}  // namespace cardenor::scanui
