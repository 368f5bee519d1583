#include "converter-sim/ConverterProtocol.h"

#include <algorithm>
#include <array>

#include "scan/AnalyzerCommands.h"
#include "scan/RadioModuleCommands.h"

namespace cardenor::sim {

namespace analyzer = scan::analyzer;

namespace {

constexpr std::array<std::uint32_t, 8> kBaudrates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::string_view kRefused = "\n\rError!";

bool isText(std::span<const std::uint8_t> bytes, std::string_view text) { return analyzer::answerIs(bytes, text); }

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && isText(bytes.first(text.size()), text);
}

// A telegram of a meter that is not on the line, valid in every respect: what a forged answer
// would add to the scan if the scanner believed it.
std::vector<std::uint8_t> phantomTelegram() {
    // C, A, CI; identification 99999999, manufacturer, version, medium, access, status, signature;
    // one record: a 32-bit volume.
    const std::vector<std::uint8_t> userData = {0x08, 0x01, 0x72, 0x99, 0x99, 0x99, 0x99, 0xA3, 0x50, 0x01, 0x07,
                                                0x01, 0x00, 0x00, 0x00, 0x04, 0x13, 0x01, 0x00, 0x00, 0x00};
    const auto length = static_cast<std::uint8_t>(userData.size());
    std::vector<std::uint8_t> frame = {0x68, length, length, 0x68};
    std::uint8_t sum = 0;
    for (const auto b : userData) {
        frame.push_back(b);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    frame.push_back(sum);
    frame.push_back(0x16);
    return frame;
}

std::string describe(std::span<const std::uint8_t> bytes) {
    if (bytes.size() == 1 && bytes[0] == 0xE5) return "E5";
    std::string text;
    const bool printable = std::all_of(
        bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r'; });
    if (printable && !bytes.empty()) {
        for (const auto b : bytes)
            text += b == '\n'   ? std::string("<LF>")
                    : b == '\r' ? std::string("<CR>")
                                : std::string(1, static_cast<char>(b));
        return "\"" + text + "\"";
    }
    return std::to_string(bytes.size()) + " bytes";
}

}  // namespace

ConverterProtocol::ConverterProtocol(SimLine line) : m_line(std::move(line)), m_radio(m_line.line().radioModule) {}

std::vector<Reply> ConverterProtocol::answer(std::vector<std::uint8_t> bytes) {
    std::vector<Reply> replies;
    if (m_faults.spoof) replies.push_back({phantomTelegram(), true});
    replies.push_back({std::move(bytes), false});
    return replies;
}

std::vector<Reply> ConverterProtocol::answer(std::string_view text) {
    return answer(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<Reply> ConverterProtocol::onDatagram(std::span<const std::uint8_t> datagram, std::string& log) {
    if (m_faults.mute) {
        log = "ignored " + describe(datagram) + " (mute)";
        return {};
    }
    if (isText(datagram, analyzer::kEnable)) {
        m_analyzerMode = true;
        log = "analyzer mode on";
        return answer(m_faults.enabledAnswer ? std::string_view(*m_faults.enabledAnswer) : analyzer::kEnabled);
    }
    if (isText(datagram, analyzer::kDisable)) {
        if (m_disablesIgnored < m_faults.disableUnanswered) {
            ++m_disablesIgnored;
            log = "analyzer mode off requested (not answered)";
            return {};
        }
        m_analyzerMode = false;
        log = "analyzer mode off";
        return answer(analyzer::kDisabled);
    }
    if (isText(datagram, scan::radio::kEnableConfiguration)) {
        m_configurationMode = true;
        log = "configuration mode on";
        return answer(scan::radio::kConfigurationEnabled);
    }
    if (isText(datagram, scan::radio::kDisableConfiguration)) {
        if (m_disablesIgnored < m_faults.disableUnanswered) {
            ++m_disablesIgnored;
            log = "configuration mode off requested (not answered)";
            return {};
        }
        m_configurationMode = false;
        m_radio.reset();
        log = "configuration mode off";
        return answer(scan::radio::kConfigurationDisabled);
    }
    if (m_configurationMode) {
        std::vector<std::uint8_t> reply;
        if (!m_radio.onDatagram(datagram, reply, log)) {
            log = "ignored " + describe(datagram) + " (radio module)";
            return {};
        }
        if (reply.empty()) return {};
        return answer(std::move(reply));
    }
    if (!m_analyzerMode) {
        log = "ignored " + describe(datagram) + " (not in analyzer mode)";
        return {};
    }
    if (startsWith(datagram, analyzer::kLineSettings)) {
        const bool wellFormed = datagram.size() == 17 && datagram[15] == ',';
        const std::uint32_t baudrate = wellFormed
                                           ? std::uint32_t{datagram[11]} << 24 | std::uint32_t{datagram[12]} << 16 |
                                                 std::uint32_t{datagram[13]} << 8 | datagram[14]
                                           : 0;
        const bool known = wellFormed && datagram[16] <= 2 &&
                           std::find(kBaudrates.begin(), kBaudrates.end(), baudrate) != kBaudrates.end();
        if (known) {
            m_baudrate = baudrate;
            m_parityCode = datagram[16];
            static constexpr const char* kParity[] = {"none", "odd", "even"};
            log = "M-Bus line " + std::to_string(baudrate) + " baud, parity " + kParity[m_parityCode];
        } else {
            log = "line settings refused: " + std::to_string(datagram.size()) + " bytes";
        }
        if (m_faults.lineSettingsAnswer) return answer(std::string_view(*m_faults.lineSettingsAnswer));
        return answer(known ? analyzer::kLineSettingsDone : kRefused);
    }

    if (m_faults.unpluggedAfter > 0 && ++m_lineFrames > m_faults.unpluggedAfter) {
        log = "ignored " + describe(datagram) + " (unplugged)";
        return {};
    }
    LineAnswer line = m_line.transfer(datagram);
    log = line.what;
    if (!line.answered) {
        if (line.report == NoAnswerReport::Nothing) return {};
        log += " -> NO_SLAVE";
        return answer(analyzer::kNoSlave);
    }
    if (m_faults.oversizeTelegrams > line.bytes.size() && line.bytes.size() > 1) {
        line.bytes.resize(m_faults.oversizeTelegrams, 0);
        log += " (padded to " + std::to_string(line.bytes.size()) + " bytes)";
    }
    log += " -> " + describe(line.bytes);
    return answer(std::move(line.bytes));
}

}  // namespace cardenor::sim
