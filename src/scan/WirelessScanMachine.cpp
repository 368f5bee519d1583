#include "scan/WirelessScanMachine.h"

#include <vector>

#include "scan/AnalyzerCommands.h"

namespace cardenor::scan {

namespace {

constexpr int kTelitKeyAddressRegisters = 8;
constexpr int kKeyBytes = 16;
constexpr int kDisableAttempts = 3;

// The eight bytes that name a meter in both modules' tables, in the Telit register order:
// manufacturer low and high, identification bytes 0..3, version, device type.
std::array<std::uint8_t, 8> telitAddressBytes(const WirelessAddress& meter) {
    const std::uint32_t id = meter.address;
    return {static_cast<std::uint8_t>(meter.manufacturer),
            static_cast<std::uint8_t>(meter.manufacturer >> 8),
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id >> 16),
            static_cast<std::uint8_t>(id >> 24),
            meter.version,
            meter.deviceType};
}

// The RadioCrafts address table entry: identification bytes 0..3, manufacturer low and high,
// version, device type.
std::array<std::uint8_t, 8> radioCraftsAddressBytes(const WirelessAddress& meter) {
    const auto t = telitAddressBytes(meter);
    return {t[2], t[3], t[4], t[5], t[0], t[1], t[6], t[7]};
}

bool isReceiving(int state) {
    return state == WirelessScanMachine::sTelitReceiving || state == WirelessScanMachine::sRcReceiving;
}

}  // namespace

WirelessScanMachine::WirelessScanMachine(WirelessLink& link, WirelessSlaveList& meters)
    : m_link(link), m_meters(meters) {}

void WirelessScanMachine::start(const WirelessScanSettings& settings) {
    m_settings = settings;
    m_installing.reset();
    std::lock_guard lock(m_keyMutex);
    for (WirelessKeyRequest& request : m_keyRequests) Aes128::wipe(request.key);
    m_keyRequests.clear();
    setState(sStart);
}

int WirelessScanMachine::commandTimeout() const { return m_settings.Add_TimeOut + m_link.timing().commandTimeout; }

void WirelessScanMachine::sendText(std::string_view text, int timeOut) {
    m_link.setTimeOut(timeOut);
    m_link.Send_Command(text, m_settings.Port_Wireless);
}

void WirelessScanMachine::sendBytes(std::span<const std::uint8_t> bytes, int timeOut) {
    m_link.setTimeOut(timeOut);
    m_link.Req_Array().assign(bytes.begin(), bytes.end());
    m_link.Send_Command(m_settings.Port_Wireless);
}

void WirelessScanMachine::sendBytes(std::initializer_list<std::uint8_t> bytes, int timeOut) {
    sendBytes(std::span<const std::uint8_t>(bytes.begin(), bytes.size()), timeOut);
}

void WirelessScanMachine::fail() {
    m_link.setResult(2);
    setState(sEnd);
}

template <class Accept>
void WirelessScanMachine::expect(Accept accept, int next) {
    if (const auto answer = m_link.answer()) {
        if (accept(*answer)) {
            setState(next);
        } else {
            fail();
        }
    } else if (m_link.timedOut()) {
        fail();
    }
}

void WirelessScanMachine::expectAnything(int next) {
    if (m_link.answer() || m_link.timedOut()) setState(next);
}

bool WirelessScanMachine::Insert_Wireless_Key(int index, const Aes128::Key& key) {
    std::lock_guard lock(m_keyMutex);
    if (!isReceiving(state()) || index < 0) return false;
    const std::optional<TSlave_wMBus> meter = m_meters.meter(static_cast<std::size_t>(index));
    if (!meter) return false;
    WirelessKeyRequest request;
    request.index = index;
    request.meter = {meter->ALA_Manufacturer, meter->ALA_Address, meter->ALA_Version, meter->ALA_DeviceType};
    request.position = meter->RadioCrafts_Ind_Tab_Decript;
    if (radioModule() == rmRadioCrafts && request.position < radio::kRcFirstPosition) {
        if (Index_RadioCrafts_Position_Used > radio::kRcLastPosition) {
            // The module's key table is full: the meter keeps the key and its telegrams are
            // decrypted here; the module is not programmed.
            m_meters.setKey(static_cast<std::size_t>(index), key);
            return true;
        }
        request.position = Index_RadioCrafts_Position_Used++;
        m_meters.setTablePosition(static_cast<std::size_t>(index), request.position);
    }
    request.key = key;
    m_meters.setKey(static_cast<std::size_t>(index), key);
    m_keyRequests.push_back(request);
    Aes128::wipe(request.key);
    return true;
}

bool WirelessScanMachine::keysSettled() const {
    std::lock_guard lock(m_keyMutex);  // a request leaves the queue and the receiving state together
    return isReceiving(state()) && m_keyRequests.empty();
}

void WirelessScanMachine::takeKeyRequest() {
    if (m_keyRequests.empty()) return;
    m_installing = m_keyRequests.front();
    Aes128::wipe(m_keyRequests.front().key);
    m_keyRequests.pop_front();
    setState(radioModule() == rmTelit ? sTelitKeyFirst : sRcKeyConfig);
}

void WirelessScanMachine::step() {
    {
        std::lock_guard lock(m_keyMutex);
        if (m_link.abortRequested() || m_link.stopRequested()) {
            setState(sEnd);
        } else if (isReceiving(state())) {
            takeKeyRequest();
        }
    }
    const int s = state();
    if (s < sTelitFirst) {
        stepStart();
    } else if (s < sTelitKeyFirst) {
        stepTelit();
    } else if (s < sRcConfig) {
        stepTelitKey();
    } else if (s < sRcKeyConfig) {
        stepRadioCrafts();
    } else if (s < sEnd) {
        stepRadioCraftsKey();
    } else {
        stepEnding();
    }
}

void WirelessScanMachine::stepStart() {
    switch (state()) {
        case sStart:
            m_link.setWirelessReceive(false, radioModule());
            m_link.setResult(1);
            if (!m_link.transportReady()) {
                fail();  // a socket that could not be opened reaches no converter
                return;
            }
            setState(sEnableWait);
            sendText(radio::kEnableConfiguration, commandTimeout());
            return;
        case sEnableWait:
            expect([](auto answer) { return analyzer::answerIs(answer, radio::kConfigurationEnabled); }, sModuleType);
            return;
        case sModuleType:
            m_link.setResult(1);
            setState(sModuleTypeWait);
            sendText(radio::kTypeRadioModule, commandTimeout());
            return;
        case sModuleTypeWait:
            if (const auto answer = m_link.answer()) {
                if (analyzer::answerIs(*answer, radio::kTelit)) {
                    RadioModule.store(rmTelit, std::memory_order_release);
                    setState(sTelitFirst);
                } else if (analyzer::answerIs(*answer, radio::kRadioCrafts)) {
                    RadioModule.store(rmRadioCrafts, std::memory_order_release);
                    setState(sRcConfig);
                } else {
                    fail();
                }
            } else if (m_link.timedOut()) {
                fail();
            }
            return;
        default:
            return;
    }
}

std::size_t WirelessScanMachine::nextTelitSetupCommand(std::size_t from) const {
    std::size_t next = from + 1;
    if (radio::isNarrowBand(m_settings.wMBusMode)) {
        while (next < radio::kTelitSetup.size() && radio::kTelitSetup[next].skippedInNarrowBand) ++next;
    }
    return next;
}

void WirelessScanMachine::stepTelit() {
    const int s = state();
    if (s == sTelitReceiving) return;  // telegrams go to the telegram handler
    const auto command = static_cast<std::size_t>((s - sTelitFirst) / 2);
    if (command >= radio::kTelitSetup.size()) return;
    if ((s - sTelitFirst) % 2 == 0) {
        setState(s + 1);
        if (command == radio::kTelitReturnToReceiving) m_link.receiveAfterAnswer(rmTelit);
        sendText(radio::telitSetupText(radio::kTelitSetup[command], m_settings.wMBusMode, m_settings.wMBusRadioChannel),
                 commandTimeout());
        return;
    }
    const bool last = command == radio::kTelitReturnToReceiving;
    const int next = last ? sTelitReceiving : sTelitFirst + 2 * static_cast<int>(nextTelitSetupCommand(command));
    if (last) {
        if (const auto answer = m_link.answer(); answer && analyzer::answerIs(*answer, radio::kTelitOk)) {
            m_link.setWirelessReceive(true, rmTelit);
            m_installing.reset();
        }
    }
    expect([](auto answer) { return analyzer::answerIs(answer, radio::kTelitOk); }, next);
}

void WirelessScanMachine::stepTelitKey() {
    const int s = state();
    const auto ok = [](auto answer) { return analyzer::answerIs(answer, radio::kTelitOk); };
    if (!m_installing) {
        fail();  // cannot happen: the key states are entered only with a request
        return;
    }
    if (s == sTelitKeyFirst) {
        m_link.setWirelessReceive(false, rmTelit);
        setState(s + 1);
        sendText(radio::kTelitEnterCommandMode, commandTimeout());
        return;
    }
    if (s == sTelitKeyFirst + 1) {
        expect(ok, sTelitKeyFirst + 2);
        return;
    }
    if (s < sTelitKeyByte) {
        const int reg = (s - sTelitKeyFirst - 2) / 2;  // 0..7: registers 461..468
        if (s % 2 == 0) {
            setState(s + 1);
            sendText(
                radio::telitRegister(radio::kTelitKeyAddressFirst + reg, telitAddressBytes(m_installing->meter)[reg]),
                commandTimeout());
        } else {
            if (reg == kTelitKeyAddressRegisters - 1) Index_Key_Send = 0;
            expect(ok, s + 1);
        }
        return;
    }
    switch (s) {
        case sTelitKeyByte:
            setState(sTelitKeyByteWait);
            sendText(radio::telitRegister(radio::kTelitKeyFirst + Index_Key_Send,
                                          m_installing->key[static_cast<std::size_t>(Index_Key_Send)]),
                     commandTimeout());
            return;
        case sTelitKeyByteWait:
            if (const auto answer = m_link.answer(); answer && ok(*answer)) {
                Index_Key_Send += 1;
                setState(Index_Key_Send < kKeyBytes ? sTelitKeyByte : sTelitKeyInstall);
                return;
            }
            expect(ok, sTelitKeyByte);  // fails the run on a wrong answer or the time-out
            return;
        case sTelitKeyInstall:
            setState(sTelitKeyInstallWait);
            sendText(radio::telitRegister(radio::kTelitKeyInstall, radio::kTelitKeyInstallValue), commandTimeout());
            return;
        case sTelitKeyInstallWait:
            if (const auto answer = m_link.answer(); answer && ok(*answer)) {
                Index_Key_Send = 0;
                Aes128::wipe(m_installing->key);
            }
            expect(ok, sTelitFirst + 2 * static_cast<int>(radio::kTelitReturnToReceiving));
            return;
        default:
            return;
    }
}

void WirelessScanMachine::stepRadioCrafts() {
    const int index = m_settings.Add_TimeOut + m_link.timing().moduleIndexTimeout;
    switch (state()) {
        case sRcConfig: {
            std::lock_guard lock(m_keyMutex);
            Index_RadioCrafts_Position_Used = radio::kRcFirstPosition;
        }
            setState(sRcConfigWait);
            sendBytes({radio::kRcConfig}, commandTimeout());
            return;
        case sRcConfigWait:
            expect(radio::isPrompt, sRcReadMemory);
            return;
        case sRcReadMemory:
            setState(sRcReadMemoryWait);
            sendBytes({radio::kRcReadMemory}, commandTimeout());
            return;
        case sRcReadMemoryWait:
            expect(radio::isMemoryAnswer, sRcWriteMemory);
            return;
        case sRcWriteMemory:
            setState(sRcWriteMemoryWait);
            sendBytes({radio::kRcWriteMemory}, commandTimeout());
            return;
        case sRcWriteMemoryWait:
            expect(radio::isPrompt, sRcMemoryBlock);
            return;
        case sRcMemoryBlock: {
            setState(sRcMemoryBlockWait);
            const auto memory = radio::radioCraftsMemory(m_settings.wMBusMode);
            sendBytes(memory, m_settings.Add_TimeOut + m_link.timing().moduleBlockTimeout);
            return;
        }
        case sRcMemoryBlockWait:
            expectAnything(sRcEndMemory);
            return;
        case sRcEndMemory:
            setState(sRcEndMemoryWait);
            sendBytes({radio::kRcEndMemory}, commandTimeout());
            return;
        case sRcEndMemoryWait:
            if (const auto answer = m_link.answer(); answer && radio::isPrompt(*answer)) {
                Index_RadioCrafts_Erase_Position = 0;
            }
            expect(radio::isPrompt, sRcClearNext);
            return;
        case sRcClearNext:
            if (Index_RadioCrafts_Erase_Position > radio::kRcLastClearedPosition - 1) {
                setState(sRcExit);
                return;
            }
            setState(sRcClearNextWait);
            sendBytes({radio::kRcAddressTable}, commandTimeout());
            return;
        case sRcClearNextWait:
            expect(radio::isPrompt, sRcClearPosition);
            return;
        case sRcClearPosition:
            if (Index_RadioCrafts_Erase_Position > radio::kRcLastClearedPosition) {
                setState(sRcExit);
                return;
            }
            Index_RadioCrafts_Erase_Position += 1;
            setState(sRcClearIndex);
            return;
        case sRcClearIndex:
            setState(sRcClearIndexWait);
            sendBytes({static_cast<std::uint8_t>(Index_RadioCrafts_Erase_Position)}, index);
            return;
        case sRcClearIndexWait:
            expectAnything(sRcClearEntry);
            return;
        case sRcClearEntry:
            setState(sRcClearEntryWait);
            sendBytes({0, 0, 0, 0, 0, 0, 0, 0}, commandTimeout());
            return;
        case sRcClearEntryWait:
            expect(radio::startsWithPrompt, sRcClearNext);
            return;
        case sRcExit:
            // Leaving the module's configuration needs no answer, and the module forwards
            // telegrams at once: reception is on before the command leaves.
            m_link.setWirelessReceive(true, rmRadioCrafts);
            sendBytes({radio::kRcExit}, commandTimeout());
            setState(sRcStartReceiving);
            return;
        case sRcStartReceiving:
            m_installing.reset();
            m_link.setWirelessReceive(true, rmRadioCrafts);
            setState(sRcReceiving);
            return;
        default:
            return;  // receiving: telegrams go to the telegram handler
    }
}

void WirelessScanMachine::stepRadioCraftsKey() {
    if (!m_installing) {
        fail();  // cannot happen: the key states are entered only with a request
        return;
    }
    const int index = m_settings.Add_TimeOut + m_link.timing().moduleIndexTimeout;
    const auto position = static_cast<std::uint8_t>(m_installing->position);
    switch (state()) {
        case sRcKeyConfig:
            m_link.setWirelessReceive(false, rmRadioCrafts);
            setState(sRcKeyConfig + 1);
            sendBytes({radio::kRcConfig}, commandTimeout());
            return;
        case sRcKeyConfig + 1:
            expect(radio::isPrompt, sRcKeyConfig + 2);
            return;
        case sRcKeyConfig + 2:
            setState(sRcKeyConfig + 3);
            sendBytes({radio::kRcAddressTable}, commandTimeout());
            return;
        case sRcKeyConfig + 3:
            expect(radio::isPrompt, sRcKeyConfig + 4);
            return;
        case sRcKeyConfig + 4:
            setState(sRcKeyConfig + 5);
            sendBytes({position}, index);
            return;
        case sRcKeyConfig + 5:
            expectAnything(sRcKeyConfig + 6);
            return;
        case sRcKeyConfig + 6: {
            setState(sRcKeyConfig + 7);
            const auto entry = radioCraftsAddressBytes(m_installing->meter);
            sendBytes(entry, commandTimeout());
            return;
        }
        case sRcKeyConfig + 7:
            expect(radio::startsWithPrompt, sRcKeyConfig + 8);
            return;
        case sRcKeyConfig + 8:
            setState(sRcKeyConfig + 9);
            sendBytes({radio::kRcKeyTable}, commandTimeout());
            return;
        case sRcKeyConfig + 9:
            expect(radio::isPrompt, sRcKeyConfig + 10);
            return;
        case sRcKeyConfig + 10:
            setState(sRcKeyConfig + 11);
            sendBytes({position}, index);
            return;
        case sRcKeyConfig + 11:
            expectAnything(sRcKeyConfig + 12);
            return;
        case sRcKeyConfig + 12:
            setState(sRcKeyConfig + 13);
            sendBytes(m_installing->key, commandTimeout());
            m_link.Req_Array().assign(m_link.Req_Array().size(), 0);  // the key does not stay in the request buffer
            Aes128::wipe(m_installing->key);
            return;
        case sRcKeyConfig + 13:
            expect(radio::startsWithPrompt, sRcKeyConfig + 14);
            return;
        case sRcKeyConfig + 14:
            setState(sRcKeyConfig + 15);
            sendBytes({radio::kRcActivate}, commandTimeout());
            return;
        case sRcKeyConfig + 15:
            expect(radio::isPrompt, sRcKeyConfig + 16);
            return;
        case sRcKeyConfig + 16:
            setState(sRcKeyConfig + 17);
            sendBytes({position}, index);
            return;
        case sRcKeyConfig + 17:
            expectAnything(sRcKeyConfig + 18);
            return;
        case sRcKeyConfig + 18:
            setState(sRcKeyLast);
            sendBytes(radio::kRcActivateEntry, commandTimeout());
            return;
        case sRcKeyLast:
            expect(radio::isPrompt, sRcExit);
            return;
        default:
            return;
    }
}

void WirelessScanMachine::stepEnding() {
    switch (state()) {
        case sEnd:
            m_link.setWirelessReceive(false, radioModule());
            Count_Disable_Analyzer = 0;
            m_link.clearAbort();
            m_link.clearStop();
            setState(sDisable);
            return;
        case sDisable:
            if (Count_Disable_Analyzer >= kDisableAttempts || !m_link.transportReady()) {
                setState(sClose);
                return;
            }
            Count_Disable_Analyzer += 1;
            setState(sDisableWait);
            sendText(radio::kDisableConfiguration, commandTimeout());
            return;
        case sDisableWait:
            if (const auto answer = m_link.answer()) {
                setState(analyzer::answerIs(*answer, radio::kConfigurationDisabled) ? sClose : sDisable);
            } else if (m_link.timedOut()) {
                setState(sDisable);
            }
            return;
        case sClose: {
            if (m_installing) Aes128::wipe(m_installing->key);
            m_installing.reset();
            {
                std::lock_guard lock(m_keyMutex);
                for (WirelessKeyRequest& request : m_keyRequests) Aes128::wipe(request.key);
                m_keyRequests.clear();
            }
            setState(sIdle);
            m_link.endRun();
            return;
        }
        default:
            return;
    }
}

}  // namespace cardenor::scan
