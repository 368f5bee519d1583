#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "scan/RadioCraftsModule.h"
#include "scan/RadioModule.h"
#include "scan/ScanTypes.h"
#include "scan/TelitModule.h"
#include "scan/WirelessKeyRequest.h"
#include "scan/WirelessLink.h"
#include "scan/WirelessScanSettings.h"
#include "scan/WirelessSlaveList.h"
#include "scan/WirelessSteps.h"

namespace cardenor::scan {

// Wireless reception as a step machine, one step per worker tick: it switches the converter into
// configuration mode, asks for its radio module, hands the module's set-up to the module named
// (a RadioModule: TelitModule, RadioCraftsModule), then receives while the answer collector
// hands every telegram to the telegram handler. A key entered during reception is programmed
// into the module by the module's own steps, after which reception resumes. Stop and abort
// leave configuration mode in up to three attempts.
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
        sModuleFirst = 100,  // 100..499 belong to the module named (RadioModule)
        sTelitReceiving = TelitModule::sReceiving,
        sRcReceiving = RadioCraftsModule::sReceiving,
        sEnd = WirelessSteps::kEnd,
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

    int state() const { return m_steps.state(); }
    TRadioModule radioModule() const { return RadioModule.load(std::memory_order_acquire); }
    // The module forwards telegrams.
    bool receiving() const { return isReceiving(state()); }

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
    void stepEnding();

    // Leaves the receiving state for a waiting key, under the mailbox lock.
    void takeKeyRequest();

    // The module the converter named (the first before it did).
    scan::RadioModule& module() const;
    bool isReceiving(int state) const { return state == module().receivingState(); }

    WirelessLink& m_link;
    WirelessSlaveList& m_meters;
    WirelessSteps m_steps;
    std::vector<std::unique_ptr<scan::RadioModule>> m_modules;

    std::atomic<TRadioModule> RadioModule{rmTelit};
    int Count_Disable_Analyzer = 0;

    mutable std::mutex m_keyMutex;  // guards the queue and every move out of a receiving state
    std::deque<WirelessKeyRequest> m_keyRequests;
    bool m_installingKey = false;  // the module is installing a key taken from the queue
};

}  // namespace cardenor::scan
