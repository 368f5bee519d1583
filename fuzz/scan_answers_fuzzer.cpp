// Fuzzes the wired scan's step machine with arbitrary converter answers: the input chooses the
// scan's options, then each request the machine sends is answered with the next chunk of bytes
// (or times out), so every state meets every kind of answer: E5, NO_SLAVE, texts, telegrams,
// garbage, nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "AnswerScript.h"
#include "scan/AnalyzerCommands.h"
#include "scan/ScanLink.h"
#include "scan/WiredScanMachine.h"

namespace {

using namespace cardenor::scan;

class ScriptedLink : public ScanLink {
public:
    explicit ScriptedLink(std::span<const std::uint8_t> script) : m_script(script) {}

    bool ended = false;

    const ScanTiming& timing() const override { return m_timing; }
    bool transportReady() const override { return true; }
    std::uint16_t converterPort() const override { return 10000; }
    void setTimeOut(int) override {}
    // The converter's own commands are answered as a converter does, so every input reaches the
    // scan; the script answers the M-Bus frames.
    void Send_Command(std::string_view cmd, std::uint16_t) override {
        m_script.answerWith(cmd == analyzer::kEnable ? analyzer::kEnabled : analyzer::kDisabled);
    }
    void Send_Command(std::uint16_t) override {
        if (m_request.empty()) __builtin_trap();  // a frame is built before it is sent
        if (analyzer::answerIs(std::span(m_request).first(std::min(m_request.size(), analyzer::kLineSettings.size())),
                               analyzer::kLineSettings)) {
            m_script.answerWith(analyzer::kLineSettingsDone);
        } else {
            m_script.next();
        }
    }
    std::vector<std::uint8_t>& Req_Array() override { return m_request; }
    std::optional<std::span<const std::uint8_t>> answer() const override { return m_script.answer(); }
    void discardAnswer() override { m_script.discard(); }
    bool timedOut() const override { return m_script.timedOut(); }
    bool pause(std::chrono::milliseconds) override { return true; }
    bool stopRequested() const override { return false; }
    bool abortRequested() const override { return false; }
    void clearAbort() override {}
    // 1 ended, 2 analyzer not found, 3 the converter stopped answering mid-scan.
    void setResult(int result) override {
        if (result < 1 || result > 3) __builtin_trap();
    }
    // What last got an answer: nothing, a primary address 0..250, or a selection mask.
    void converterLost(std::string_view lastAnswered) override {
        if (lastAnswered.size() > 8 || (lastAnswered.size() > 3 && lastAnswered.size() != 8)) __builtin_trap();
    }
    void endRun() override { ended = true; }
    void Notify_Slave_List(int op, int, int found, int kind) override {
        if (op < 1 || op > 3 || found < 0 || found > 1 || kind < 1 || kind > 2) __builtin_trap();
    }
    void notifySelection(std::string_view mask, SelectionAnswer) override {
        if (mask.size() != 8) __builtin_trap();
    }

private:
    ScanTiming m_timing;
    fuzz::AnswerScript m_script;
    std::vector<std::uint8_t> m_request;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    WiredScanSettings settings;
    settings.ScanType = data[0] & 1 ? saSecondaryAddress : saPrimaryAddress;
    settings.App_Reset = data[0] & 2;
    settings.SND_NKE = data[0] & 4;
    settings.Fix_C_Field = data[0] & 8;
    settings.Fix_C_Field_Value = data[0] >> 4 & 1;
    settings.App_Reset_Byte = data[0] & 0x20 ? data[1] : -1;
    settings.Cut_After = data[2] & 0x0F;

    ScriptedLink link(std::span(data + 3, size - 3));
    std::vector<TSlave_MBus> slaves;
    std::vector<MeterReadOut> readOuts;
    WiredScanMachine machine(link, slaves, readOuts, ".");
    machine.start(settings);
    // Answers that keep the scan going end once the script runs dry; then every request times
    // out, which walks the remaining addresses or selections.
    for (int step = 0; step < 200000 && !link.ended; ++step) machine.step();
    if (!link.ended) __builtin_trap();  // the machine always reaches its end
    if (readOuts.size() != slaves.size()) __builtin_trap();
    for (std::size_t i = 0; i < slaves.size(); ++i) {
        if (readOuts[i].telegrams.empty()) __builtin_trap();
    }
    return 0;
}
