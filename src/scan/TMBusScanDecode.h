#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mbusprotocol/MBusType.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "scan/AnswerCollector.h"
#include "scan/MeterReadOut.h"
#include "scan/MillisecondTicks.h"
#include "scan/ScanLink.h"
#include "scan/ScanTiming.h"
#include "scan/ScanTransport.h"
#include "scan/ScanTypes.h"
#include "scan/UdpEndpoint.h"
#include "scan/WiredScanMachine.h"
#include "scan/WirelessLink.h"
#include "scan/WirelessScanMachine.h"
#include "scan/WirelessSlaveList.h"
#include "scan/WirelessTelegramHandler.h"

namespace cardenor::scan {

// The scan worker: one long-lived thread that runs the scan step machines against the converter,
// one step per tick, with a UDP endpoint whose listener thread collects the answers.
//
// One controlling thread (the scan window, or the command line) starts, stops and aborts runs and
// polls inScan() and result(); the worker thread runs the steps and calls the progress procedures.
// Control flags have one writer each and are published with release/acquire; the slave list is
// written by the worker during a run and read by the controller once inScan() turned false.
class TMBusScanDecode : private WirelessLink {
public:
    // Wired progress (Op, Value, Found, Kind), called on the worker thread.
    using TProcSlaveList = std::function<void(int Op, int Value, int Found, int Kind)>;
    // Each wildcard selection of a secondary search and what the line answered.
    using TProcSelection = std::function<void(std::string_view mask, SelectionAnswer answer)>;

    // What a run cost: steps taken and the protocol's pauses inside them, for measuring how close
    // a scan comes to the waits the protocol imposes.
    struct RunStatistics {
        std::int64_t steps = 0;
        std::chrono::milliseconds paused{0};
    };

    explicit TMBusScanDecode(ScanTransport transport = {}, ScanTiming timing = {}, std::string decimalSeparator = ".");
    // Ends the worker. A run still in progress is aborted first and given a few seconds to take the
    // converter out of analyzer mode; then the thread is joined.
    ~TMBusScanDecode() override;
    TMBusScanDecode(const TMBusScanDecode&) = delete;
    TMBusScanDecode& operator=(const TMBusScanDecode&) = delete;

    // Starts a wired scan. Refused (false, nothing changed) while a run is in progress. The address
    // is the converter's dotted IPv4 address; a serial device name with shSerial (that transport
    // is not built: such a run ends at once with result 2).
    bool Start_Scan(TScanType ScanT, TSelectHard SelHard, const std::string& IP_COM, int Baud, int Par, bool AppReset,
                    bool SNDNKE, int CutAfter, bool FixCField, std::uint8_t FixCFieldValue, bool RemoteTimeout,
                    int AppResetByte, TProcSlaveList Proc_Slave_List);
    // Wireless progress (meter index, a copy of the meter), called on the UDP listener thread
    // after each handled telegram; a window hands it over to its own thread.
    using TProcWireless = std::function<void(int index, const TSlave_wMBus& meter)>;

    // Where the socket of a wireless reception is bound. The converter sends its telegrams to the
    // port it was given, so by default the local port is the wireless port; a tool that shares its
    // host with a (simulated) converter binds another one. Empty address: as for a wired scan.
    struct WirelessLocalBinding {
        std::string address;
        std::optional<std::uint16_t> port;  // empty: the wireless port; 0: any free port
    };

    // Starts wireless reception through the converter at IP_COM:Port with the radio mode code
    // (S 1, T 5, N1 15, N2 17, C 11) and channel index 0..8. Refused (false, nothing changed) while
    // a run is in progress. The meter list is not emptied (see wirelessSlaveList()).
    bool Start_Scan_Wireless(TSelectHard SelHard, const std::string& IP_COM, std::uint16_t Port, int wMBus_Mode,
                             int wMBus_Radio_Channel, bool RemoteTimeout, TProcWireless Proc_Wireless,
                             bool FromDLL = false, WirelessLocalBinding local = {});
    // Installs a meter's key during reception; see WirelessScanMachine::Insert_Wireless_Key.
    bool Insert_Wireless_Key(int index, const Aes128::Key& key);
    bool wirelessKeysSettled() const { return m_wireless.keysSettled(); }

    // The wireless meters heard; safe from any thread (every access is locked, readers get copies).
    WirelessSlaveList& wirelessSlaveList() { return WirelessSlaveList_; }
    // The wireless step machine's state and the radio module found (for display and tests).
    int wirelessState() const { return m_wireless.state(); }
    // The radio module forwards telegrams.
    bool wirelessReceiving() const { return m_wireless.receiving(); }
    TRadioModule radioModule() const { return m_wireless.radioModule(); }
    // The local port of the worker's socket while a run is in progress; 0 otherwise.
    std::uint16_t localPort() const { return UDP_Server.localPort(); }

    // Stop after the current device (primary) or at the next selection (secondary); end a
    // wireless reception.
    void Stop_Scan();
    // End at the next tick; the converter still leaves analyzer mode.
    void Abort_Scan();

    bool inScan() const { return FInScan.load(std::memory_order_acquire); }
    // -1 before the first run; 1 when the run started and ended normally; 2 when the converter did
    // not answer as expected; 3 when it stopped answering during a wired scan (the meters found
    // before are kept; lostAfter() says what last got an answer).
    int result() const { return FResult.load(std::memory_order_acquire); }

    // The run event: signalled while the scan window is shown; the idle worker sleeps without it.
    void setRunEvent(bool signalled);

    // Waits up to `wait` until the run in progress has ended, progress calls included. True when no
    // run is in progress.
    bool waitForRunEnd(std::chrono::milliseconds wait);

    // The window's close: abort the run, wait up to `wait` for it to end, reset the run event. The
    // worker finishes a run that has not ended by then (the converter leaves analyzer mode) before
    // it goes idle. True when the run had ended within the wait.
    bool Close_Scan(std::chrono::milliseconds wait = std::chrono::milliseconds(100));

    // Meters found, in order, and how each was read. Read only while inScan() is false.
    const std::vector<TSlave_MBus>& slaveList() const { return SlaveList; }
    std::vector<TSlave_MBus>& slaveList() { return SlaveList; }  // the user's ticks go into Enable
    const std::vector<MeterReadOut>& readOuts() const { return m_readOuts; }
    // Empties the results before a new scan; refused (false) while a run is in progress.
    bool clearSlaveList();

    // Set while no run is in progress.
    void setSelectionProgress(TProcSelection procedure);

    // Why the last run's transport could not be opened; empty when it was. Read while no run is in progress.
    const std::string& transportError() const { return m_transportError; }
    // After a run with result 3: the primary address (decimal) or the selection mask that last got
    // an answer from the converter; empty when nothing did. Read while no run is in progress.
    const std::string& lostAfter() const { return m_lostAfter; }
    RunStatistics lastRunStatistics() const { return m_statistics; }
    const AnswerCollector& answers() const { return m_collector; }

private:
    void Execute();
    // Clears the stop and abort requests and marks the run started; FInScan is set last.
    // Opens the UDP endpoint for a run towards the converter at IP_COM:converterPort. The local
    // address is `localAddress`, else the transport's, else loopback for a converter on this host
    // and all addresses otherwise. A failure is not a refusal: the run ends with the analyzer not
    // found. With `keepSamePort`, a socket already bound to a fixed `localPort` stays.
    void openTransport(TSelectHard SelHard, const std::string& IP_COM, std::uint16_t converterPort,
                       const std::string& localAddress, std::uint16_t localPort, bool keepSamePort);
    void beginRun();
    void wake();
    void waitForRunEvent();

    // ScanLink, on the worker thread.
    const ScanTiming& timing() const override { return m_timing; }
    bool transportReady() const override { return m_transportReady; }
    std::uint16_t converterPort() const override { return m_transport.converterPort; }
    void setTimeOut(int milliseconds) override { TimeOut_Calc = milliseconds; }
    void Send_Command(std::string_view cmd, std::uint16_t port) override;
    void Send_Command(std::uint16_t port) override;
    std::vector<std::uint8_t>& Req_Array() override { return m_request; }
    std::optional<std::span<const std::uint8_t>> answer() const override;
    void discardAnswer() override { m_collector.clear(); }
    bool timedOut() const override;
    bool pause(std::chrono::milliseconds duration) override;
    bool stopRequested() const override { return FStopScan.load(std::memory_order_acquire); }
    bool abortRequested() const override { return FAbortScan.load(std::memory_order_acquire); }
    void clearAbort() override { FAbortScan.store(false, std::memory_order_release); }
    void clearStop() override { FStopScan.store(false, std::memory_order_release); }
    void setWirelessReceive(bool on, TRadioModule module) override { m_collector.setWirelessReceive(on, module); }
    void receiveAfterAnswer(TRadioModule module) override { m_collector.receiveAfterAnswer(module); }
    void setResult(int result) override { FResult.store(result, std::memory_order_release); }
    void converterLost(std::string_view lastAnswered) override { m_lostAfter = lastAnswered; }
    void endRun() override;
    void Notify_Slave_List(int op, int value, int found, int kind) override;
    void Notify_Wireless_Slave(int index, const TSlave_wMBus& meter);
    void notifySelection(std::string_view mask, SelectionAnswer answer) override;

    const ScanTransport m_transport;
    const ScanTiming m_timing;
    MillisecondTicks m_ticks;

    // Control flags.
    std::atomic<bool> FExit{false};
    std::atomic<bool> FInScan{false};
    std::atomic<int> FResult{-1};
    std::atomic<bool> FStopScan{false};
    std::atomic<bool> FAbortScan{false};

    // The run event and the worker's waits; m_runActive stays true until the step that ended the
    // run has returned (its final progress call included).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool Event_Run = false;
    bool m_runActive = false;

    // Configuration of the running scan.
    TMBusType MBusType = mtWired;
    UdpPeer IP_Address;
    bool m_transportReady = false;
    std::string m_transportError;
    std::string m_lostAfter;
    TProcSlaveList Update_Slave_List;
    TProcSelection m_selectionProgress;

    // Request, answer and timing.
    UdpEndpoint UDP_Server;
    AnswerCollector m_collector;
    std::vector<std::uint8_t> m_request;
    int TimeOut_Calc = 0;
    std::uint32_t Start_Send = 0;
    RunStatistics m_statistics;

    std::vector<TSlave_MBus> SlaveList;
    std::vector<MeterReadOut> m_readOuts;
    WiredScanMachine m_wired;

    // Wireless reception: the meters, the handler of their telegrams (listener thread) and the
    // progress procedure it calls (guarded: a new start may replace it while the socket stays).
    WirelessSlaveList WirelessSlaveList_;
    WirelessTelegramHandler m_telegramHandler;
    std::mutex m_progressMutex;
    TProcWireless UpdateListWirelessSlave;
    bool From_DLL = false;
    WirelessScanMachine m_wireless;

    std::thread m_thread;  // last: starts once everything above is built
};

}  // namespace cardenor::scan
