#pragma once

#include "scan/RadioCraftsCommands.h"
#include "scan/RadioModule.h"

namespace cardenor::scan {

// The RadioCrafts module: single command bytes answered with the ">" prompt. The set-up writes
// the mode into the module's memory and clears positions 1..63 of its key table; a key
// installation writes the meter's address and key at its table position and activates it, then
// returns to receiving through "X".
class RadioCraftsModule final : public RadioModule {
public:
    enum State : int {
        sConfig = 300,
        sConfigWait = 301,
        sReadMemory = 302,
        sReadMemoryWait = 303,
        sWriteMemory = 304,
        sWriteMemoryWait = 305,
        sMemoryBlock = 306,
        sMemoryBlockWait = 307,
        sEndMemory = 308,
        sEndMemoryWait = 309,
        sClearNext = 310,
        sClearNextWait = 311,
        sClearPosition = 313,
        sClearIndex = 314,
        sClearIndexWait = 315,
        sClearEntry = 316,
        sClearEntryWait = 317,
        sExit = 318,
        sStartReceiving = 319,
        sReceiving = 320,
        sKeyConfig = 400,  // key installation: 400..418, each wait one more
        sKeyLast = 419,
    };

    const WirelessModuleInfo& identity() const override;
    int setupState() const override { return sConfig; }
    int receivingState() const override { return sReceiving; }
    int keyState() const override { return sKeyConfig; }
    void begin() override { Index_RadioCrafts_Position_Used = radio::kRcFirstPosition; }
    bool placeKey(int& position) override;
    void step(WirelessSteps& steps) override;

private:
    void stepSetup(WirelessSteps& steps);
    void stepKey(WirelessSteps& steps);

    int Index_RadioCrafts_Erase_Position = 0;
    int Index_RadioCrafts_Position_Used = radio::kRcFirstPosition;
};

}  // namespace cardenor::scan
