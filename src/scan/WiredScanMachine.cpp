#include "scan/WiredScanMachine.h"

#include <algorithm>
#include <charconv>

#include "mbusprotocol/MBusRequestFrames.h"
#include "scan/AnalyzerCommands.h"

namespace cardenor::scan {

namespace {

constexpr std::uint16_t kLastPrimaryAddress = 250;

bool isValidLongFrame(std::span<const std::uint8_t> answer) {
    return WiredTelegramDecoder::checkLongFrame(answer) == LongFrameCheck::Valid;
}

// The identification number's BCD digits read as a hexadecimal number, as the progress call
// reports a device found by secondary address.
int secondaryValue(const TSlave_MBus& slave) {
    std::uint32_t value = 0;
    const std::string& text = slave.Secondary_Addresss;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return static_cast<int>(value);
}

std::string selectionMask(const std::array<int, 8>& digits) {
    std::string mask;
    for (const int digit : digits) mask += digit < 0 ? 'F' : static_cast<char>('0' + digit);
    return mask;
}

}  // namespace

WiredScanMachine::WiredScanMachine(ScanLink& link, std::vector<TSlave_MBus>& slaves,
                                   std::vector<MeterReadOut>& readOuts, std::string decimalSeparator)
    : m_link(link), SlaveList(slaves), m_readOuts(readOuts), m_decoder(std::move(decimalSeparator)) {}

void WiredScanMachine::start(const WiredScanSettings& settings) {
    m_settings = settings;
    Step_Scan = sStart;
    m_silentRequests = 0;
    m_lastAnswered.clear();
}

int WiredScanMachine::Wire_Timeout(const ScanTiming& timing, int bits, int baudrate, int addTimeOut) {
    return bits / (baudrate > 0 ? baudrate : 300) + timing.wireMargin + addTimeOut;
}

int WiredScanMachine::Wire_Timeout(int bits) const {
    return Wire_Timeout(m_link.timing(), bits, m_settings.Baudrate, m_settings.Add_TimeOut);
}

int WiredScanMachine::commandTimeout() const { return m_settings.Add_TimeOut + m_link.timing().commandTimeout; }

int WiredScanMachine::firstScanState() const {
    return m_settings.ScanType == saSecondaryAddress ? sSecondaryStart : sPrimaryStart;
}

bool WiredScanMachine::awaitConverterAnswer(std::string_view expected) {
    const auto answer = m_link.answer();
    if (answer && analyzer::answerIs(*answer, expected)) return true;
    if (answer || m_link.timedOut()) {
        // The converter did not enter analyzer mode as asked: the run ends.
        m_link.setResult(2);
        Step_Scan = sEnd;
    }
    return false;
}

void WiredScanMachine::sendFrame() {
    m_answerSeen = false;
    m_link.Send_Command(m_link.converterPort());
}

std::string WiredScanMachine::currentTarget() const {
    return m_settings.ScanType == saPrimaryAddress ? std::to_string(ID_Dev_Primary) : selectionMask(Index_A_H);
}

bool WiredScanMachine::converterLost(bool answered) {
    if (answered) {
        m_silentRequests = 0;
        m_lastAnswered = currentTarget();
        return false;
    }
    if (++m_silentRequests < kConverterLostAfter) return false;
    // The meters found so far stay; the converter may still hear the end of analyzer mode.
    m_link.converterLost(m_lastAnswered);
    m_link.setResult(3);
    Enable_Send_In_Last_Step = false;
    Step_Scan = sEnd;
    return true;
}

std::uint8_t WiredScanMachine::reqUd2CField() const {
    return mbus::reqUd2CField(m_settings.Fix_C_Field, m_settings.Fix_C_Field_Value, Num_Frame_Read);
}

void WiredScanMachine::step() {
    if (m_link.abortRequested()) Step_Scan = sEnd;
    if (Step_Scan < sSecondaryStart) {
        if (Step_Scan <= sEnableWait) {
            stepAnalyzer();
        } else {
            stepPrimary();
        }
    } else if (Step_Scan < sLevelFirst) {
        stepSecondary();
    } else if (Step_Scan <= sLevelLast) {
        stepLevel();
    } else if (Step_Scan <= sSelectedReadWait) {
        stepSelectedRead();
    } else if (Step_Scan >= sLineSettings) {
        stepAnalyzer();
    } else {
        stepEnding();
    }
}

// Analyzer mode on, then the line settings.
void WiredScanMachine::stepAnalyzer() {
    switch (Step_Scan) {
        case sStart:
            Enable_Send_In_Last_Step = false;
            m_link.setResult(1);
            if (m_settings.Select_Hardware == shSerial || !m_link.transportReady()) {
                // No serial transport is built, and a socket that could not be opened reaches no
                // converter: the analyzer is not found.
                m_link.setResult(2);
                Step_Scan = sEnd;
                return;
            }
            m_link.setTimeOut(commandTimeout());
            Step_Scan = sEnableWait;
            m_link.Send_Command(analyzer::kEnable, m_link.converterPort());
            return;
        case sEnableWait:
            if (awaitConverterAnswer(analyzer::kEnabled)) {
                ID_Dev_Primary = -1;
                Step_Scan = sLineSettings;
            }
            return;
        case sLineSettings:
            m_link.setResult(1);
            m_link.setTimeOut(commandTimeout());
            analyzer::buildLineSettings(m_link.Req_Array(), static_cast<std::uint32_t>(m_settings.Baudrate),
                                        m_settings.Parity);
            Step_Scan = sLineSettingsWait;
            sendFrame();
            return;
        case sLineSettingsWait:
            if (awaitConverterAnswer(analyzer::kLineSettingsDone)) Step_Scan = firstScanState();
            return;
        default:
            return;
    }
}

void WiredScanMachine::stepPrimary() {
    const ScanTiming& timing = m_link.timing();
    const int afterReset = m_settings.SND_NKE ? sPrimarySndNke : sPrimaryRead;
    switch (Step_Scan) {
        case sPrimaryStart:
            m_link.setTimeOut(Wire_Timeout(timing.wireShortBits));
            ID_Dev_Primary = -1;
            m_link.Notify_Slave_List(1, 0, 0, 1);
            if (!m_link.pause(timing.primarySleep)) return;
            mbus::buildSndNke(m_link.Req_Array(), mbus::kAddressBroadcast);
            Step_Scan = sPrimaryBroadcastWait;
            sendFrame();
            return;
        case sPrimaryBroadcastWait:
            if (m_link.answer() || m_link.timedOut()) Step_Scan = sPrimaryNext;
            return;
        case sPrimaryNext:
            m_link.setTimeOut(Wire_Timeout(timing.wireShortBits));
            Num_Frame_Read = 0;
            ID_Dev_Primary += 1;
            if (ID_Dev_Primary <= kLastPrimaryAddress && !m_link.stopRequested()) {
                Step_Scan = m_settings.App_Reset ? sPrimaryReset : afterReset;
            } else {
                Type_To_Send_In_Last_Step = 1;
                Enable_Send_In_Last_Step = true;
                m_link.setResult(1);
                Step_Scan = sEnd;
            }
            return;
        case sPrimaryReset:
            if (!m_link.pause(timing.primarySleep)) return;
            mbus::buildApplicationReset(m_link.Req_Array(),
                                        mbus::sndUdCField(m_settings.Fix_C_Field, m_settings.Fix_C_Field_Value),
                                        static_cast<std::uint8_t>(ID_Dev_Primary), m_settings.App_Reset_Byte);
            Step_Scan = sPrimaryResetWait;
            sendFrame();
            return;
        case sPrimaryResetWait:
            awaitAck(afterReset);
            return;
        case sPrimarySndNkeWait:
            awaitAck(sPrimaryRead);
            return;
        case sPrimarySndNke:
            if (!m_link.pause(timing.primarySleep)) return;
            mbus::buildSndNke(m_link.Req_Array(), static_cast<std::uint8_t>(ID_Dev_Primary));
            Step_Scan = sPrimarySndNkeWait;
            sendFrame();
            return;
        case sPrimaryRead:
            m_link.setTimeOut(Wire_Timeout(timing.wireReadoutBits));
            if (!m_link.pause(timing.primarySleep)) return;
            mbus::buildReqUd2(m_link.Req_Array(), reqUd2CField(), static_cast<std::uint8_t>(ID_Dev_Primary));
            Step_Scan = sPrimaryReadWait;
            sendFrame();
            return;
        case sPrimaryReadWait: {
            ID_Dev_Found = false;
            const auto answer = m_link.answer();
            if (!answer && !m_link.timedOut()) return;
            if (converterLost(answer.has_value())) return;
            if (answer && isValidLongFrame(*answer)) {
                if (!readTelegram(*answer)) {
                    Step_Scan = sPrimaryRead;  // the next telegram, with the other C field
                    return;
                }
                ID_Dev_Found = true;
            } else if (Num_Frame_Read > 0) {
                // The device sent telegrams before this one failed: it was found, read in part.
                markCutShort();
                ID_Dev_Found = true;
            }
            m_link.Notify_Slave_List(2, ID_Dev_Primary, ID_Dev_Found ? 1 : 0, 1);
            Step_Scan = sPrimaryNext;
            return;
        }
        default:
            return;
    }
}

bool WiredScanMachine::readTelegram(std::span<const std::uint8_t> frame) {
    const int position = Num_Frame_Read == 0 ? -1 : Index_Device;
    const auto result = m_decoder.decode(frame, SlaveList, position);
    if (!result) return true;  // cannot happen for a checked frame; end the device's read-out
    if (position < 0) {
        Index_Device = result->position;
        m_readOuts.resize(SlaveList.size());
    }
    MeterReadOut& readOut = m_readOuts[static_cast<std::size_t>(Index_Device)];
    readOut.telegrams.push_back(result->records);
    Num_Frame_Read += 1;
    const bool complete = result->records.last || Num_Frame_Read >= m_settings.Cut_After;
    readOut.moreAnnounced = !result->records.last;
    return complete;
}

void WiredScanMachine::markCutShort() {
    if (Index_Device >= 0 && static_cast<std::size_t>(Index_Device) < m_readOuts.size()) {
        m_readOuts[static_cast<std::size_t>(Index_Device)].cutShort = true;
    }
}

void WiredScanMachine::awaitAck(int next) {
    if (const auto answer = m_link.answer()) {
        m_answerSeen = true;
        if (mbus::isAck(*answer)) {
            converterLost(true);
            Step_Scan = next;
            return;
        }
        m_link.discardAnswer();  // only the acknowledgement counts; keep waiting
    }
    if (m_link.timedOut() && !converterLost(m_answerSeen)) Step_Scan = next;
}

// Resets and deselection before the search.
void WiredScanMachine::stepSecondary() {
    const ScanTiming& timing = m_link.timing();
    const int afterSndNke = m_settings.App_Reset ? sSecondaryReset : sSecondaryBroadcast;
    switch (Step_Scan) {
        case sSecondaryStart:
            m_link.setTimeOut(Wire_Timeout(timing.wireShortBits));
            m_link.Notify_Slave_List(1, 0, 0, 2);
            Step_Scan = m_settings.SND_NKE ? sSecondarySndNke : afterSndNke;
            return;
        case sSecondarySndNke:
            if (!m_link.pause(timing.secondarySleep)) return;
            mbus::buildSndNke(m_link.Req_Array(), mbus::kAddressSelected);
            Step_Scan = sSecondarySndNkeWait;
            sendFrame();
            return;
        case sSecondarySndNkeWait:
            awaitAck(afterSndNke);
            return;
        case sSecondaryReset:
            if (!m_link.pause(timing.secondarySleep)) return;
            mbus::buildApplicationReset(m_link.Req_Array(),
                                        mbus::sndUdCField(m_settings.Fix_C_Field, m_settings.Fix_C_Field_Value),
                                        mbus::kAddressBroadcast, m_settings.App_Reset_Byte);
            Step_Scan = sSecondaryResetWait;
            sendFrame();
            return;
        case sSecondaryResetWait:
            awaitAck(sSecondaryBroadcast);
            return;
        case sSecondaryBroadcast:
            if (!m_link.pause(timing.secondarySleep)) return;
            mbus::buildSndNke(m_link.Req_Array(), mbus::kAddressBroadcast);
            Step_Scan = sSecondaryBroadcastWait;
            sendFrame();
            return;
        case sSecondaryBroadcastWait:
            if (m_link.answer() || m_link.timedOut()) Step_Scan = sSecondarySearch;
            return;
        case sSecondarySearch:
            Index_A_H.fill(-1);
            Step_Scan = sLevelFirst;
            return;
        default:
            return;
    }
}

// The eight digit levels: even states choose the next value of the level's digit, odd states wait
// for the answer to its selection.
void WiredScanMachine::stepLevel() {
    const int level = (Step_Scan - sLevelFirst) / 2;
    if ((Step_Scan - sLevelFirst) % 2 == 0) {
        nextValue(level);
    } else {
        waitSelection(level);
    }
}

void WiredScanMachine::nextValue(int level) {
    if (m_link.stopRequested()) {
        Step_Scan = sEnd;  // a stopped search ends without the final progress call
        return;
    }
    Index_A_H[static_cast<std::size_t>(level)] += 1;
    std::fill(Index_A_H.begin() + level + 1, Index_A_H.end(), -1);
    if (Index_A_H[static_cast<std::size_t>(level)] > 9) {
        if (level == 0) {
            Type_To_Send_In_Last_Step = 2;
            Enable_Send_In_Last_Step = true;
            Step_Scan = sEnd;
        } else {
            Step_Scan = nextValueState(level - 1);
        }
        return;
    }
    m_link.setTimeOut(Wire_Timeout(m_link.timing().wireShortBits));
    if (!m_link.pause(m_link.timing().secondarySleep)) return;
    mbus::buildSelection(m_link.Req_Array(), mbus::sndUdCField(m_settings.Fix_C_Field, m_settings.Fix_C_Field_Value),
                         Index_A_H);
    Step_Scan = nextValueState(level) + 1;
    sendFrame();
}

void WiredScanMachine::waitSelection(int level) {
    const auto answer = m_link.answer();
    if (!answer) {
        if (m_link.timedOut()) {
            m_link.notifySelection(selectionMask(Index_A_H), SelectionAnswer::NoAnswer);
            if (!converterLost(false)) Step_Scan = nextValueState(level);
        }
        return;
    }
    converterLost(true);
    const bool lastLevel = level == kLevels - 1;
    if (mbus::isAck(*answer)) {
        m_link.notifySelection(selectionMask(Index_A_H), SelectionAnswer::Single);
        Num_Frame_Read = 0;
        Sec_Add_Next_Step = nextValueState(level);
        Step_Scan = sSelectedRead;
    } else if (analyzer::answerIs(*answer, analyzer::kNoSlave)) {
        m_link.notifySelection(selectionMask(Index_A_H), SelectionAnswer::None);
        Step_Scan = nextValueState(level);
    } else {
        // Several meters answered at once: fix this digit and try the next one from 0. A collision
        // on all eight digits cannot be resolved and is passed over.
        m_link.notifySelection(selectionMask(Index_A_H), SelectionAnswer::Collision);
        Step_Scan = lastLevel ? nextValueState(level) : nextValueState(level + 1);
    }
}

// Reading the device chosen by the last selection, at address 253.
void WiredScanMachine::stepSelectedRead() {
    const ScanTiming& timing = m_link.timing();
    if (Step_Scan == sSelectedRead) {
        m_link.setTimeOut(Wire_Timeout(timing.wireReadoutBits));
        if (!m_link.pause(timing.secondarySleep)) return;
        mbus::buildReqUd2(m_link.Req_Array(), reqUd2CField(), mbus::kAddressSelected);
        Step_Scan = sSelectedReadWait;
        sendFrame();
        return;
    }
    ID_Dev_Found = false;
    const auto answer = m_link.answer();
    if (!answer) {
        // No telegram: a device that acknowledged its selection but does not answer is passed over.
        if (m_link.timedOut()) {
            if (Num_Frame_Read > 0) markCutShort();
            if (converterLost(false)) return;
            finishSelectedDevice(Num_Frame_Read > 0);
        }
        return;
    }
    converterLost(true);
    if (isValidLongFrame(*answer)) {
        if (readTelegram(*answer)) {
            finishSelectedDevice(true);
        } else {
            Step_Scan = sSelectedRead;
        }
        return;
    }
    if (Num_Frame_Read > 0) {
        // The device already sent valid telegrams, so this is a line fault, not a collision:
        // refining the search would select and read the same device again.
        markCutShort();
        finishSelectedDevice(true);
        return;
    }
    // Not a telegram: taken as several devices answering, so the search refines one digit deeper.
    m_link.setTimeOut(Wire_Timeout(timing.wireShortBits));
    Sec_Add_Next_Step = std::min(Sec_Add_Next_Step + 2, nextValueState(kLevels - 1));
    Step_Scan = Sec_Add_Next_Step;
}

void WiredScanMachine::finishSelectedDevice(bool found) {
    m_link.setTimeOut(Wire_Timeout(m_link.timing().wireShortBits));
    Step_Scan = Sec_Add_Next_Step;
    if (!found) return;
    ID_Dev_Found = true;
    m_link.Notify_Slave_List(2, secondaryValue(SlaveList[static_cast<std::size_t>(Index_Device)]), 1, 2);
}

// Leaving analyzer mode in up to three attempts, then the end of the run.
void WiredScanMachine::stepEnding() {
    switch (Step_Scan) {
        case sEnd:
            Count_Disable_Analyzer = 0;
            Step_Scan = sDisable;
            m_link.clearAbort();
            return;
        case sDisable:
            if (Count_Disable_Analyzer > 2 || m_settings.Select_Hardware == shSerial || !m_link.transportReady()) {
                Step_Scan = sClose;
                return;
            }
            Count_Disable_Analyzer += 1;
            m_link.setTimeOut(commandTimeout());
            Step_Scan = sDisableWait;
            m_link.Send_Command(analyzer::kDisable, m_link.converterPort());
            return;
        case sDisableWait:
            if (const auto answer = m_link.answer()) {
                Step_Scan = analyzer::answerIs(*answer, analyzer::kDisabled) ? sClose : sDisable;
            } else if (m_link.timedOut()) {
                Step_Scan = sDisable;
            }
            return;
        case sClose:
            m_link.endRun();
            if (Enable_Send_In_Last_Step) m_link.Notify_Slave_List(3, 0, 0, Type_To_Send_In_Last_Step);
            Step_Scan = -1;  // the run is over; nothing more to do until the next start
            return;
        default:
            return;
    }
}

}  // namespace cardenor::scan
