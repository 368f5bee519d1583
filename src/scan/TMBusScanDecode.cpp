#include "scan/TMBusScanDecode.h"

#include "mbusprotocol/WirelessDatagram.h"

namespace cardenor::scan {

namespace {

// How long Start_Scan waits for a run whose flag already fell to finish its last progress call.
constexpr std::chrono::seconds kRunEndGrace{2};
// How long the worker's end waits for an aborted run to leave analyzer mode (three disable attempts
// of one second each, with margin).
constexpr std::chrono::seconds kExitGrace{4};

}  // namespace

TMBusScanDecode::TMBusScanDecode(ScanTransport transport, ScanTiming timing, std::string decimalSeparator)
    : m_transport(std::move(transport)),
      m_timing(timing),
      m_ticks(timing.tickStart),
      m_wired(*this, SlaveList, m_readOuts, decimalSeparator),
      m_telegramHandler(WirelessSlaveList_, decimalSeparator),
      m_wireless(*this, WirelessSlaveList_) {
    m_telegramHandler.setProgress(
        [this](int index, const TSlave_wMBus& meter) { Notify_Wireless_Slave(index, meter); });
    m_collector.setTelegramSink([this](std::span<const std::uint8_t> telegram) {
        m_telegramHandler.handle(telegram, m_collector.radioModule());
    });
    UDP_Server.setHandler([this](std::span<const std::uint8_t> datagram, const UdpPeer& from) {
        m_collector.onDatagram(datagram, from);
    });
    m_thread = std::thread([this] { Execute(); });
}

TMBusScanDecode::~TMBusScanDecode() {
    if (inScan()) {
        Abort_Scan();
        waitForRunEnd(kExitGrace);
    }
    FExit.store(true, std::memory_order_release);
    wake();
    m_thread.join();
    UDP_Server.deactivate();
}

void TMBusScanDecode::wake() {
    // Taking the lock orders the flag change before the waiters' next look at their predicates.
    { std::lock_guard lock(m_mutex); }
    m_wake.notify_all();
}

bool TMBusScanDecode::Start_Scan(TScanType ScanT, TSelectHard SelHard, const std::string& IP_COM, int Baud, int Par,
                                 bool AppReset, bool SNDNKE, int CutAfter, bool FixCField, std::uint8_t FixCFieldValue,
                                 bool RemoteTimeout, int AppResetByte, TProcSlaveList Proc_Slave_List) {
    if (inScan() || !waitForRunEnd(kRunEndGrace)) return false;

    Update_Slave_List = std::move(Proc_Slave_List);
    MBusType = mtWired;
    WiredScanSettings settings;
    settings.ScanType = ScanT;
    settings.Select_Hardware = SelHard;
    settings.Baudrate = Baud;
    settings.Parity = Par;
    settings.App_Reset = AppReset;
    settings.App_Reset_Byte = AppResetByte;
    settings.SND_NKE = SNDNKE;
    settings.Cut_After = CutAfter;
    settings.Fix_C_Field = FixCField;
    settings.Fix_C_Field_Value = FixCFieldValue;
    settings.Add_TimeOut = RemoteTimeout ? m_timing.remoteExtra : 0;

    openTransport(SelHard, IP_COM, m_transport.converterPort, {}, m_transport.localPort, false);
    m_wired.start(settings);

    beginRun();
    return true;
}

bool TMBusScanDecode::Start_Scan_Wireless(TSelectHard SelHard, const std::string& IP_COM, std::uint16_t Port,
                                          int wMBus_Mode, int wMBus_Radio_Channel, bool RemoteTimeout,
                                          TProcWireless Proc_Wireless, bool FromDLL, WirelessLocalBinding local) {
    if (inScan() || !waitForRunEnd(kRunEndGrace)) return false;

    {
        std::lock_guard lock(m_progressMutex);
        UpdateListWirelessSlave = std::move(Proc_Wireless);
    }
    MBusType = mtWireless;
    From_DLL = FromDLL;
    WirelessScanSettings settings;
    settings.wMBusMode = wMBus_Mode;
    settings.wMBusRadioChannel = wMBus_Radio_Channel;
    settings.Port_Wireless = Port;
    settings.Add_TimeOut = RemoteTimeout ? m_timing.remoteExtra : 0;
    openTransport(SelHard, IP_COM, Port, local.address, local.port.value_or(Port), true);
    m_wireless.start(settings);

    beginRun();
    return true;
}

void TMBusScanDecode::openTransport(TSelectHard SelHard, const std::string& IP_COM, std::uint16_t converterPort,
                                    const std::string& localAddress, std::uint16_t localPort, bool keepSamePort) {
    m_collector.forgetRadio();
    m_transportReady = false;
    m_transportError.clear();
    m_lostAfter.clear();
    IP_Address = {};
    if (SelHard == shSerial) {
        m_transportError = "the serial transport is not available; use Ethernet";
    } else if (const auto peer = UdpPeer::parse(IP_COM, converterPort); !peer) {
        m_transportError = "'" + IP_COM + "' is not an IPv4 address";
    } else {
        IP_Address = *peer;
        const std::string address = !localAddress.empty()               ? localAddress
                                    : !m_transport.localAddress.empty() ? m_transport.localAddress
                                    : peer->isLoopback()                ? "127.0.0.1"
                                                                        : "0.0.0.0";
        m_collector.expectFrom(*peer);
        if (keepSamePort && UDP_Server.active() && localPort != 0 && UDP_Server.localPort() == localPort) {
            m_transportReady = true;
        } else {
            m_transportError = UDP_Server.activate(address, localPort);
            m_transportReady = m_transportError.empty();
        }
    }
    m_collector.clear();
    m_statistics = {};
}

void TMBusScanDecode::beginRun() {
    FStopScan.store(false, std::memory_order_release);
    FAbortScan.store(false, std::memory_order_release);
    {
        std::lock_guard lock(m_mutex);
        m_runActive = true;
    }
    FInScan.store(true, std::memory_order_release);  // last: publishes everything set up before
    wake();
}

bool TMBusScanDecode::Insert_Wireless_Key(int index, const Aes128::Key& key) {
    return m_wireless.Insert_Wireless_Key(index, key);
}

void TMBusScanDecode::Notify_Wireless_Slave(int index, const TSlave_wMBus& meter) {
    std::lock_guard lock(m_progressMutex);
    if (!UpdateListWirelessSlave) return;
    try {
        UpdateListWirelessSlave(index, meter);
    } catch (...) {
        // A failing progress display must not end the listener.
    }
}

void TMBusScanDecode::Stop_Scan() {
    FStopScan.store(true, std::memory_order_release);
    wake();
}

void TMBusScanDecode::Abort_Scan() {
    FAbortScan.store(true, std::memory_order_release);
    wake();
}

void TMBusScanDecode::setRunEvent(bool signalled) {
    {
        std::lock_guard lock(m_mutex);
        Event_Run = signalled;
    }
    m_wake.notify_all();
}

bool TMBusScanDecode::waitForRunEnd(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, wait, [this] { return !m_runActive; });
}

bool TMBusScanDecode::Close_Scan(std::chrono::milliseconds wait) {
    Abort_Scan();
    const bool ended = waitForRunEnd(wait);
    setRunEvent(false);
    return ended;
}

bool TMBusScanDecode::clearSlaveList() {
    if (inScan()) return false;
    SlaveList.clear();
    m_readOuts.clear();
    return true;
}

void TMBusScanDecode::setSelectionProgress(TProcSelection procedure) { m_selectionProgress = std::move(procedure); }

void TMBusScanDecode::Execute() {
    while (!FExit.load(std::memory_order_acquire)) {
        if (inScan()) {
            ++m_statistics.steps;
            if (MBusType == mtWireless) {
                m_wireless.step();
            } else {
                m_wired.step();
            }
            if (!inScan()) {
                {
                    std::lock_guard lock(m_mutex);
                    m_runActive = false;
                }
                m_wake.notify_all();
            }
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, m_timing.busyTick, [this] {
                return FExit.load(std::memory_order_acquire) || FAbortScan.load(std::memory_order_acquire);
            });
        } else {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, m_timing.idleTick,
                            [this] { return FExit.load(std::memory_order_acquire) || inScan(); });
        }
        waitForRunEvent();
    }
    UDP_Server.deactivate();
}

void TMBusScanDecode::waitForRunEvent() {
    // A run in progress goes on to its end even when the window has closed, so the converter
    // always leaves analyzer mode.
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return Event_Run || FExit.load(std::memory_order_acquire) || inScan(); });
}

void TMBusScanDecode::Send_Command(std::string_view cmd, std::uint16_t port) {
    m_collector.clear();
    Start_Send = m_ticks.now();
    UDP_Server.send({IP_Address.address, port},
                    std::span(reinterpret_cast<const std::uint8_t*>(cmd.data()), cmd.size()));
}

void TMBusScanDecode::Send_Command(std::uint16_t port) {
    m_collector.clear();
    Start_Send = m_ticks.now();
    UDP_Server.send({IP_Address.address, port}, m_request);
}

std::optional<std::span<const std::uint8_t>> TMBusScanDecode::answer() const {
    if (!m_collector.arrived()) return std::nullopt;
    return m_collector.answer();
}

bool TMBusScanDecode::timedOut() const {
    return MillisecondTicks::hasTimedOut(m_ticks.now(), Start_Send, static_cast<std::uint32_t>(TimeOut_Calc));
}

bool TMBusScanDecode::pause(std::chrono::milliseconds duration) {
    m_statistics.paused += duration;
    std::unique_lock lock(m_mutex);
    const bool interrupted = m_wake.wait_for(lock, duration, [this] {
        return FExit.load(std::memory_order_acquire) || FAbortScan.load(std::memory_order_acquire);
    });
    return !interrupted;
}

void TMBusScanDecode::endRun() {
    UDP_Server.deactivate();
    FInScan.store(false, std::memory_order_release);
}

void TMBusScanDecode::Notify_Slave_List(int op, int value, int found, int kind) {
    if (!Update_Slave_List) return;
    try {
        Update_Slave_List(op, value, found, kind);
    } catch (...) {
        // A failing progress display must not end the scan.
    }
}

void TMBusScanDecode::notifySelection(std::string_view mask, SelectionAnswer answer) {
    if (!m_selectionProgress) return;
    try {
        m_selectionProgress(mask, answer);
    } catch (...) {
    }
}

}  // namespace cardenor::scan
