#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "mbusprotocol/WirelessModule.h"
#include "scan/WirelessSteps.h"

namespace cardenor::scan {

// One radio module as the wireless step machine drives it. The machine owns the shared states
// (configuration mode 0..3, detection, leaving 500..503); once the converter names the module
// (its `typeAnswer`) the machine hands every state in 100..499 to the module's step(): its
// set-up, its receiving state, and its key installations. Each module keeps its own range of
// these states, their numbers being those of the progress and log the user sees.
class RadioModule {
public:
    virtual ~RadioModule() = default;

    // Who the module is on the wire: the converter's answer naming it, the bytes it appends to
    // a frame, its signal strength formula.
    virtual const WirelessModuleInfo& identity() const = 0;

    // The first state of the set-up, entered when the converter names the module.
    virtual int setupState() const = 0;
    // The state in which the module forwards telegrams.
    virtual int receivingState() const = 0;
    // The first state of a key installation, entered from the receiving state.
    virtual int keyState() const = 0;

    // A run detected the module and is about to set it up (under the key mailbox lock).
    virtual void begin() {}
    // Where a meter's key goes in the module (under the key mailbox lock). `position` is the
    // meter's table position (RadioCrafts_Ind_Tab_Decript); the module may give it one. False
    // when the module has no room: the tool alone then decrypts the meter's telegrams.
    virtual bool placeKey(int& position) {
        (void)position;
        return true;
    }

    // One step of the set-up or of a key installation in steps.state().
    virtual void step(WirelessSteps& steps) = 0;

    WirelessModule kind() const { return identity().module; }
    std::string_view typeAnswer() const { return identity().typeAnswer; }
    std::size_t trailingBytes() const { return identity().trailingBytes; }
    std::int8_t rssi(std::uint8_t signal) const { return identity().rssi(signal); }
};

}  // namespace cardenor::scan
