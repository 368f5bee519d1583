#include "converter-sim/MBusLineSim.h"

#include <algorithm>
#include <numeric>

#include "common/HexText.h"

namespace cardenor::sim {

namespace {

constexpr std::uint8_t kAck = 0xE5;
constexpr std::uint8_t kSelected = 253;
constexpr std::uint8_t kTest = 254;
constexpr std::uint8_t kBroadcast = 255;

std::uint8_t byteSum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

std::string hex2(std::uint8_t value) { return hexDigits(value, 2); }

// The fields of a short (10 C A CS 16) or long (68 L L 68 C A CI data CS 16) frame.
struct Frame {
    bool isLong = false;
    std::uint8_t c = 0;
    std::uint8_t a = 0;
    std::uint8_t ci = 0;
    std::span<const std::uint8_t> data;  // after the CI field
};

bool parseFrame(std::span<const std::uint8_t> bytes, Frame& frame) {
    if (bytes.size() == 5 && bytes[0] == 0x10 && bytes[4] == 0x16) {
        if (bytes[3] != byteSum(bytes.subspan(1, 2))) return false;
        frame = {false, bytes[1], bytes[2], 0, {}};
        return true;
    }
    if (bytes.size() >= 9 && bytes[0] == 0x68 && bytes[3] == 0x68 && bytes[1] == bytes[2] &&
        bytes.size() == std::size_t{bytes[1]} + 6 && bytes.back() == 0x16) {
        const auto userData = bytes.subspan(4, bytes[1]);
        if (bytes[bytes.size() - 2] != byteSum(userData)) return false;
        frame = {true, userData[0], userData[1], userData[2], userData.subspan(3)};
        return true;
    }
    return false;
}

std::string addressText(std::uint8_t address) {
    if (address == kSelected) return "the selected meter (253)";
    if (address == kBroadcast) return "all meters (255)";
    return std::to_string(address);
}

}  // namespace

MBusLineSim::MBusLineSim(SimLine line) : m_line(std::move(line)), m_state(m_line.meters.size()) {}

std::vector<std::size_t> MBusLineSim::addressed(std::uint8_t address) const {
    std::vector<std::size_t> reached;
    for (std::size_t i = 0; i < m_line.meters.size(); ++i) {
        const bool hit = address == kTest || address == kBroadcast ||
                         (address == kSelected ? m_state[i].selected : m_line.meters[i].primary == address);
        if (hit) reached.push_back(i);
    }
    return reached;
}

bool MBusLineSim::matches(const SimMeter& meter, std::span<const std::uint8_t> pattern) const {
    // Identification: each BCD nibble F is a wildcard. Manufacturer FFFF, version FF and medium FF too.
    for (std::size_t i = 0; i < 4; ++i) {
        for (const int shift : {0, 4}) {
            const int want = pattern[i] >> shift & 0x0F;
            if (want != 0x0F && want != (meter.identity[i] >> shift & 0x0F)) return false;
        }
    }
    if (!(pattern[4] == 0xFF && pattern[5] == 0xFF) &&
        (pattern[4] != meter.identity[4] || pattern[5] != meter.identity[5])) {
        return false;
    }
    if (pattern[6] != 0xFF && pattern[6] != meter.identity[6]) return false;
    if (pattern[7] != 0xFF && pattern[7] != meter.identity[7]) return false;
    return true;
}

std::vector<std::uint8_t> MBusLineSim::nextTelegram(std::size_t index, std::uint8_t c, std::string& what) {
    // A new frame count bit asks for the next telegram, the same bit repeats the last one; the
    // first request after a reset gets the current one.
    MeterState& state = m_state[index];
    const SimMeter& meter = m_line.meters[index];
    const bool fcv = c & 0x10;
    const int fcb = c >> 5 & 1;
    if (fcv) {
        if (state.lastFcb >= 0 && fcb != state.lastFcb) state.current = (state.current + 1) % meter.telegrams.size();
        state.lastFcb = fcb;
    }
    what += "telegram " + std::to_string(state.current + 1) + " of " + std::to_string(meter.telegrams.size()) +
            " from " + meter.name;
    return meter.telegrams[state.current];
}

LineAnswer MBusLineSim::combine(std::vector<std::vector<std::uint8_t>> answers, const std::vector<std::size_t>& reached,
                                std::string what) const {
    LineAnswer result;
    result.what = std::move(what);
    if (answers.empty()) {
        result.report = m_line.noAnswer;
        // A meter addressed alone that stays silent may have its own way of not answering.
        if (reached.size() == 1 && m_line.meters[reached.front()].noAnswer) {
            result.report = *m_line.meters[reached.front()].noAnswer;
        }
        result.what += ": nobody answers";
        return result;
    }
    result.answered = true;
    if (answers.size() == 1) {
        result.bytes = std::move(answers.front());
        return result;
    }
    // Overlapping answers: the bits of all meters mixed, and a framing error at the end.
    std::size_t longest = 0;
    for (const auto& answer : answers) longest = std::max(longest, answer.size());
    result.bytes.assign(longest, 0);
    for (const auto& answer : answers) {
        for (std::size_t i = 0; i < answer.size(); ++i) result.bytes[i] |= answer[i];
    }
    result.bytes.push_back(0xFF);
    result.what += ": collision of " + std::to_string(answers.size()) + " meters";
    return result;
}

LineAnswer MBusLineSim::transfer(std::span<const std::uint8_t> bytes) {
    Frame frame;
    if (!parseFrame(bytes, frame)) return combine({}, {}, "not an M-Bus frame");

    const auto reached = addressed(frame.a);
    const bool broadcast = frame.a == kBroadcast;
    std::vector<std::vector<std::uint8_t>> answers;
    std::string what;

    if (!frame.isLong && (frame.c & 0xCF) == 0x40) {
        what = "SND_NKE to " + addressText(frame.a);
        for (const std::size_t i : reached) {
            m_state[i].lastFcb = -1;
            m_state[i].current = 0;
            m_state[i].sent = 0;
            if (frame.a == kSelected) m_state[i].selected = false;  // SND_NKE to 253 ends the selection
            if (!broadcast && m_line.meters[i].answers != MeterAnswers::None) answers.push_back({kAck});
        }
    } else if (!frame.isLong && (frame.c & 0xCF) == 0x4B) {
        what = "REQ_UD2 (C " + hex2(frame.c) + ") to " + addressText(frame.a) + ": ";
        if (!broadcast) {
            for (const std::size_t i : reached) {
                const SimMeter& meter = m_line.meters[i];
                if (meter.answers != MeterAnswers::All) continue;
                if (meter.telegramLimit && m_state[i].sent >= *meter.telegramLimit) continue;
                ++m_state[i].sent;
                answers.push_back(nextTelegram(i, frame.c, what));
            }
        }
    } else if (frame.isLong && frame.ci == 0x52 && frame.a == kSelected && frame.data.size() == 8) {
        what = "select " + hex2(frame.data[3]) + hex2(frame.data[2]) + hex2(frame.data[1]) + hex2(frame.data[0]) +
               " (C " + hex2(frame.c) + ")";
        // Every meter compares: the matching ones are selected, the others deselected.
        std::vector<std::size_t> matching;
        std::string answering;
        for (std::size_t i = 0; i < m_line.meters.size(); ++i) {
            m_state[i].selected = matches(m_line.meters[i], frame.data);
            if (!m_state[i].selected) continue;
            matching.push_back(i);
            if (m_line.meters[i].answers == MeterAnswers::None) continue;
            answers.push_back({kAck});
            answering = m_line.meters[i].name;
        }
        if (answers.size() == 1) what += ": " + answering;
        return combine(std::move(answers), matching, std::move(what));
    } else if (frame.isLong && (frame.c & 0xCF) == 0x43) {
        what = (frame.ci == 0x50 ? "application reset" : "SND_UD CI " + hex2(frame.ci)) + " (C " + hex2(frame.c) +
               ") to " + addressText(frame.a);
        if (frame.ci == 0x50 && !frame.data.empty()) what += " with byte " + hex2(frame.data[0]);
        if (!broadcast) {
            for (const std::size_t i : reached) {
                if (m_line.meters[i].answers != MeterAnswers::None) answers.push_back({kAck});
            }
        }
    } else {
        what = "frame C " + hex2(frame.c) + " to " + addressText(frame.a) + " (not simulated)";
        return combine({}, {}, std::move(what));
    }
    return combine(std::move(answers), broadcast ? std::vector<std::size_t>{} : reached, std::move(what));
}

}  // namespace cardenor::sim
