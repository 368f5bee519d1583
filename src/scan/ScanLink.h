#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "scan/ScanTiming.h"
#include "scan/SelectionAnswer.h"

namespace cardenor::scan {

// What a step machine of the scan worker uses: the converter link, the run's control flags and the
// progress calls. The worker implements it; every call comes from the worker thread.
class ScanLink {
public:
    virtual ~ScanLink() = default;

    virtual const ScanTiming& timing() const = 0;
    // The transport opened for this run; false when its socket could not be opened.
    virtual bool transportReady() const = 0;
    // UDP port of the converter's analyzer-mode commands.
    virtual std::uint16_t converterPort() const = 0;

    // A request: the step sets TimeOut_Calc first, then sends. Each send clears the pending answer
    // and notes the send time.
    virtual void setTimeOut(int milliseconds) = 0;
    virtual void Send_Command(std::string_view cmd, std::uint16_t port) = 0;
    // Sends Req_Array.
    virtual void Send_Command(std::uint16_t port) = 0;
    virtual std::vector<std::uint8_t>& Req_Array() = 0;

    // The answer, once one arrived since the last send.
    virtual std::optional<std::span<const std::uint8_t>> answer() const = 0;
    // Lets the next datagram be the answer (for answers a waiting step passes over).
    virtual void discardAnswer() = 0;
    // More than TimeOut_Calc ms since the send.
    virtual bool timedOut() const = 0;

    // One of the protocol's pauses inside a step; false when an abort or the worker's exit cut it
    // short (the step then returns without sending).
    virtual bool pause(std::chrono::milliseconds duration) = 0;

    virtual bool stopRequested() const = 0;
    virtual bool abortRequested() const = 0;
    virtual void clearAbort() = 0;
    virtual void setResult(int result) = 0;
    // The converter stopped answering; `lastAnswered` is the primary address (decimal) or the
    // selection mask that last got an answer, empty when none did.
    virtual void converterLost(std::string_view lastAnswered) { (void)lastAnswered; }

    // Closes the transport and ends the run (FInScan := false).
    virtual void endRun() = 0;

    // The wired progress call (Op, Value, Found, Kind), and the secondary search's selections.
    virtual void Notify_Slave_List(int op, int value, int found, int kind) = 0;
    virtual void notifySelection(std::string_view mask, SelectionAnswer answer) = 0;
};

}  // namespace cardenor::scan
