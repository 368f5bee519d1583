// Fuzzes the wireless reception step machine with arbitrary converter and radio module answers:
// the input chooses the radio mode, the channel and when keys are entered, then each request the
// machine sends is answered with the next chunk of bytes (or times out). Once the script runs dry
// the run is stopped; the machine must always leave configuration mode and end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "AnswerScript.h"
#include "scan/RadioModuleCommands.h"
#include "scan/WirelessLink.h"
#include "scan/WirelessScanMachine.h"
#include "scan/WirelessSlaveList.h"

namespace {

using namespace cardenor::scan;

class ScriptedLink : public WirelessLink {
public:
    explicit ScriptedLink(std::span<const std::uint8_t> script) : m_script(script) {}

    bool ended = false;
    bool receiving = false;

    const ScanTiming& timing() const override { return m_timing; }
    bool transportReady() const override { return true; }
    std::uint16_t converterPort() const override { return 10000; }
    void setTimeOut(int milliseconds) override {
        if (milliseconds <= 0) __builtin_trap();
    }
    void Send_Command(std::string_view cmd, std::uint16_t) override {
        if (cmd.empty() || receiving) __builtin_trap();  // nothing is sent while telegrams flow
        m_script.next();
    }
    void Send_Command(std::uint16_t) override {
        if (m_request.empty() || receiving) __builtin_trap();
        m_script.next();
    }
    std::vector<std::uint8_t>& Req_Array() override { return m_request; }
    std::optional<std::span<const std::uint8_t>> answer() const override { return m_script.answer(); }
    void discardAnswer() override { m_script.discard(); }
    bool timedOut() const override { return m_script.timedOut(); }
    bool pause(std::chrono::milliseconds) override { return true; }
    bool stopRequested() const override { return m_stop; }
    bool abortRequested() const override { return false; }
    void clearAbort() override {}
    void clearStop() override { m_stop = false; }
    void setResult(int result) override {
        if (result != 1 && result != 2) __builtin_trap();
    }
    void endRun() override {
        if (ended || receiving) __builtin_trap();
        ended = true;
    }
    void Notify_Slave_List(int, int, int, int) override { __builtin_trap(); }  // wired only
    void notifySelection(std::string_view, SelectionAnswer) override { __builtin_trap(); }
    void setWirelessReceive(bool on, TRadioModule) override { receiving = on; }
    void receiveAfterAnswer(TRadioModule) override {}

    bool scriptDone() const { return m_script.done(); }
    void requestStop() { m_stop = true; }

private:
    ScanTiming m_timing;
    fuzz::AnswerScript m_script;
    std::vector<std::uint8_t> m_request;
    bool m_stop = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    WirelessScanSettings settings;
    settings.wMBusMode = radio::kRadioModes[data[0] % radio::kRadioModes.size()].code;
    settings.wMBusRadioChannel = data[1] % radio::kRadioChannels;
    const std::uint8_t keyEvery = data[2];

    ScriptedLink link(std::span(data + 3, size - 3));
    WirelessSlaveList meters;
    meters.withLock([](WirelessSlaveList::Locked list) {
        TSlave_wMBus meter;
        meter.ALA_Manufacturer = 0x5274;
        meter.ALA_Address = 0x12345678;
        list.meters.push_back(meter);
    });
    WirelessScanMachine machine(link, meters);
    machine.start(settings);
    bool stopped = false;
    for (int step = 0; step < 100000 && !link.ended; ++step) {
        if (keyEvery != 0 && step % keyEvery == 0) {
            const bool accepted = machine.Insert_Wireless_Key(0, Aes128::Key{});
            const int state = machine.state();
            const bool receivingState =
                state == WirelessScanMachine::sTelitReceiving || state == WirelessScanMachine::sRcReceiving;
            if (accepted && !receivingState) __builtin_trap();
        }
        if (link.scriptDone() && !stopped) {
            link.requestStop();  // once, as the Stop button or the end of a timed reception does
            stopped = true;
        }
        machine.step();
    }
    if (!link.ended) __builtin_trap();  // the machine always reaches its end
    if (machine.state() != WirelessScanMachine::sIdle) __builtin_trap();
    return 0;
}
