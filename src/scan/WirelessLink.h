#pragma once

#include "scan/ScanLink.h"
#include "scan/ScanTypes.h"

namespace cardenor::scan {

// What the wireless step machine needs beyond a wired scan's link: ending a stop request as well
// as an abort, and switching the answer collector between answers and radio telegrams.
class WirelessLink : public ScanLink {
public:
    virtual void clearStop() = 0;
    // On: datagrams from the converter are radio telegrams of this module (Wireless_Receive_Message).
    virtual void setWirelessReceive(bool on, TRadioModule module) = 0;
    // Reception switches on when the answer to the next command arrives (on the listener thread).
    virtual void receiveAfterAnswer(TRadioModule module) = 0;
};

}  // namespace cardenor::scan
