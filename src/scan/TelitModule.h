#pragma once

#include <cstddef>

#include "scan/RadioModule.h"

namespace cardenor::scan {

// The Telit module: AT commands, each answered "OK". The set-up sends the commands of
// radio::kTelitSetup one per state pair; a key installation writes the meter's address and key
// into the key table registers and returns to receiving through "ATO".
class TelitModule final : public RadioModule {
public:
    enum State : int {
        sFirst = 100,  // set-up command k is sent in 100 + 2k, its OK awaited in 101 + 2k
        sReceiving = 134,
        sKeyFirst = 200,  // "+++" in 200, address registers 461..468 in 202..217
        sKeyByte = 218,
        sKeyByteWait = 219,
        sKeyInstall = 220,
        sKeyInstallWait = 221,
    };

    const WirelessModuleInfo& identity() const override;
    int setupState() const override { return sFirst; }
    int receivingState() const override { return sReceiving; }
    int keyState() const override { return sKeyFirst; }
    void step(WirelessSteps& steps) override;

private:
    void stepSetup(WirelessSteps& steps);
    void stepKey(WirelessSteps& steps);
    std::size_t nextSetupCommand(std::size_t from, int modeCode) const;

    int Index_Key_Send = 0;
};

}  // namespace cardenor::scan
