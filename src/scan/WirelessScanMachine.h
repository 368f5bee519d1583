#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "mbusprotocol/Aes128.h"
#include "scan/RadioModuleCommands.h"
#include "scan/ScanTypes.h"
#include "scan/WirelessKeyRequest.h"
#include "scan/WirelessLink.h"
#include "scan/WirelessScanSettings.h"
#include "scan/WirelessSlaveList.h"

namespace cardenor::scan {

// Wireless reception as a step machine, one step per worker tick: it switches the converter into
// configuration mode, asks for its radio module, sets the module to the user's mode and channel
// (RadioCrafts: also clears positions 1..63 of its key table), then receives while the answer
// collector hands every telegram to the telegram handler. A key entered during reception is
// programmed into the module, after which reception resumes. Stop and abort leave configuration
// mode in up to three attempts.
//
// step() runs on the worker thread. Insert_Wireless_Key comes from the controlling thread: it hands
// the key over through a locked mailbox that the worker empties in its receiving state, and every
// way out of the receiving state is taken under the same lock, so an accepted key is never lost
// to a race with the worker.
class WirelessScanMachine {
public:
    enum State : int {
        sStart = 0,
        sEnableWait = 1,
        sModuleType = 2,
        sModuleTypeWait = 3,
        sTelitFirst = 100,  // set-up command k is sent in 100 + 2k, its OK awaited in 101 + 2k
        sTelitReceiving = 134,
        sTelitKeyFirst = 200,  // address registers 461..468 in 200..216 (waits one more)
        sTelitKeyByte = 218,
        sTelitKeyByteWait = 219,
        sTelitKeyInstall = 220,
        sTelitKeyInstallWait = 221,
        sRcConfig = 300,
        sRcConfigWait = 301,
        sRcReadMemory = 302,
        sRcReadMemoryWait = 303,
        sRcWriteMemory = 304,
        sRcWriteMemoryWait = 305,
        sRcMemoryBlock = 306,
        sRcMemoryBlockWait = 307,
        sRcEndMemory = 308,
        sRcEndMemoryWait = 309,
        sRcClearNext = 310,
        sRcClearNextWait = 311,
        sRcClearPosition = 313,
        sRcClearIndex = 314,
        sRcClearIndexWait = 315,
        sRcClearEntry = 316,
        sRcClearEntryWait = 317,
        sRcExit = 318,
        sRcStartReceiving = 319,
        sRcReceiving = 320,
        sRcKeyConfig = 400,  // RadioCrafts key installation: 400..418, each wait one more
        sRcKeyLast = 419,
        sEnd = 500,
        sDisable = 501,
        sDisableWait = 502,
        sClose = 503,
        sIdle = -1,
    };

    WirelessScanMachine(WirelessLink& link, WirelessSlaveList& meters);

    // A new reception from state 0 with these options.
    void start(const WirelessScanSettings& settings);
    // One step; the run has ended when the link's endRun() was called.
    void step();

    int state() const { return Step_Scan.load(std::memory_order_acquire); }
    TRadioModule radioModule() const { return RadioModule.load(std::memory_order_acquire); }

    // Installs a meter key during reception (any thread). False, changing nothing on the meter,
    // unless the machine is receiving and `index` is a meter of the list. On success the meter
    // keeps the key (the telegram handler decrypts with it) and the module is programmed from the
    // next tick on; with a RadioCrafts module whose key table has no free position left the
    // module is not programmed and the tool alone decrypts the meter's telegrams.
    bool Insert_Wireless_Key(int index, const Aes128::Key& key);
    // Receiving, with every key handed in so far programmed into the module.
    bool keysSettled() const;

private:
    void stepStart();
    void stepTelit();
    void stepTelitKey();
    void stepRadioCrafts();
    void stepRadioCraftsKey();
    void stepEnding();

    // Leaves the receiving state for a waiting key, under the mailbox lock.
    void takeKeyRequest();

    void setState(int state) { Step_Scan.store(state, std::memory_order_release); }
    int commandTimeout() const;
    void sendText(std::string_view text, int timeOut);
    void sendBytes(std::initializer_list<std::uint8_t> bytes, int timeOut);
    void sendBytes(std::span<const std::uint8_t> bytes, int timeOut);
    // A wait for an answer that must pass `accept`: on it go to `next`; on any other answer or the
    // time-out the run fails (result 2, leave configuration mode).
    template <class Accept>
    void expect(Accept accept, int next);
    // A wait that takes any answer, or the time-out, as done.
    void expectAnything(int next);
    void fail();
    std::size_t nextTelitSetupCommand(std::size_t from) const;

    WirelessLink& m_link;
    WirelessSlaveList& m_meters;
    WirelessScanSettings m_settings;

    std::atomic<int> Step_Scan{sIdle};
    std::atomic<TRadioModule> RadioModule{rmTelit};
    int Index_Key_Send = 0;
    int Index_RadioCrafts_Erase_Position = 0;
    int Count_Disable_Analyzer = 0;
    std::optional<WirelessKeyRequest> m_installing;  // the key being programmed (Wireless_Key)

    mutable std::mutex m_keyMutex;  // guards the two below and every move out of a receiving state
    std::deque<WirelessKeyRequest> m_keyRequests;
    int Index_RadioCrafts_Position_Used = radio::kRcFirstPosition;
};

}  // namespace cardenor::scan
