#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mbusprotocol/TSlave_MBus.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/MeterReadOut.h"
#include "scan/ScanLink.h"
#include "scan/WiredScanSettings.h"

namespace cardenor::scan {

// The wired scan as a step machine: one step per worker tick. It switches the converter into
// analyzer mode, sets the line, walks the primary addresses 0..250 or searches the secondary
// addresses digit by digit, reads every device that answers with REQ_UD2 and decodes its telegrams
// into the slave list, then leaves analyzer mode.
//
// A step that sends sets the next state first and sends last; the waiting steps poll the answer
// and the time-out. An answer that arrived counts even when the time-out passed before the poll.
class WiredScanMachine {
public:
    WiredScanMachine(ScanLink& link, std::vector<TSlave_MBus>& slaves, std::vector<MeterReadOut>& readOuts,
                     std::string decimalSeparator);

    // A new run from state 0 with these options.
    void start(const WiredScanSettings& settings);
    // One step; the run has ended when the link's endRun() was called.
    void step();

    int state() const { return Step_Scan; }

    // Time-out of a wired exchange: `bits` (short exchange or read-out) div the line speed, plus the
    // margin and the remote extra.
    static int Wire_Timeout(const ScanTiming& timing, int bits, int baudrate, int addTimeOut);

    // Requests to a meter or a selection in a row that got no answer at all, not even the
    // converter's "NO_SLAVE", before the scan takes the converter for lost. The converter reports
    // every meter that stays silent with "NO_SLAVE", so only a converter that is gone (switched
    // off, cable pulled, network down) is silent; five in a row rides out a lost datagram or two
    // on a busy network and ends a dead scan after about five exchanges' time-outs.
    static constexpr int kConverterLostAfter = 5;

private:
    enum State : int {
        sStart = 0,
        sEnableWait = 1,
        sPrimaryStart = 2,
        sPrimaryBroadcastWait = 3,
        sPrimaryNext = 4,
        sPrimaryReset = 5,
        sPrimaryResetWait = 6,
        sPrimarySndNke = 7,
        sPrimarySndNkeWait = 8,
        sPrimaryRead = 9,
        sPrimaryReadWait = 10,
        sSecondaryStart = 100,
        sSecondarySndNke = 101,
        sSecondarySndNkeWait = 102,
        sSecondaryReset = 103,
        sSecondaryResetWait = 104,
        sSecondaryBroadcast = 105,
        sSecondaryBroadcastWait = 106,
        sSecondarySearch = 107,
        sLevelFirst = 108,  // next-value state of level 1; level k (0-based): 108 + 2k, its wait state one more
        sLevelLast = 123,
        sSelectedRead = 124,
        sSelectedReadWait = 125,
        sEnd = 200,
        sDisable = 201,
        sDisableWait = 202,
        sClose = 203,
        sLineSettings = 300,
        sLineSettingsWait = 301,
    };
    static constexpr int kLevels = 8;

    void stepAnalyzer();
    void stepPrimary();
    void stepSecondary();
    void stepLevel();
    void stepSelectedRead();
    void stepEnding();

    // True once the converter's answer equals `expected`; any other answer, or none in time,
    // ends the run with result 2.
    bool awaitConverterAnswer(std::string_view expected);
    // Waits for a meter's acknowledgement (E5); any other answer is dropped and the wait goes on.
    // The acknowledgement or the time-out moves on to `next`.
    void awaitAck(int next);
    void sendFrame();
    // After the wait for an answer to a request addressed to a meter or a selection: an answer
    // (any answer) notes what it answered; silence counts towards kConverterLostAfter, which ends
    // the run with result 3. True when the run ends.
    bool converterLost(bool answered);
    std::string currentTarget() const;
    int Wire_Timeout(int bits) const;
    int commandTimeout() const;
    int firstScanState() const;
    void nextValue(int level);
    void waitSelection(int level);
    void finishSelectedDevice(bool found);
    // Decodes a valid long frame of the device being read; true when its read-out is complete.
    bool readTelegram(std::span<const std::uint8_t> frame);
    // A read-out that stops before the device said it was complete.
    void markCutShort();
    std::uint8_t reqUd2CField() const;
    static int nextValueState(int level) { return sLevelFirst + 2 * level; }

    ScanLink& m_link;
    std::vector<TSlave_MBus>& SlaveList;
    std::vector<MeterReadOut>& m_readOuts;
    WiredTelegramDecoder m_decoder;
    WiredScanSettings m_settings;

    int Step_Scan = sStart;
    int ID_Dev_Primary = -1;
    bool ID_Dev_Found = false;
    int Num_Frame_Read = 0;
    std::array<int, kLevels> Index_A_H{};  // Index_A .. Index_H, most significant first; -1 = wildcard
    int Index_Device = -1;
    int Sec_Add_Next_Step = sLevelFirst;
    int Count_Disable_Analyzer = 0;
    bool Enable_Send_In_Last_Step = false;
    bool m_answerSeen = false;   // an answer arrived since the last request
    int m_silentRequests = 0;    // addressed requests in a row without any answer
    std::string m_lastAnswered;  // the primary address or the selection mask that last got an answer
    int Type_To_Send_In_Last_Step = 1;
};

}  // namespace cardenor::scan
