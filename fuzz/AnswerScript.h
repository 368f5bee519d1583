#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cardenor::scan::fuzz {

// The converter's side of a fuzzed exchange: each request a step machine sends is answered with
// the next chunk of the input, a length byte (FF: no answer) and then that many bytes. Once no
// answer is waiting, the request has timed out, so a machine that drops an answer never waits
// forever.
class AnswerScript {
public:
    explicit AnswerScript(std::span<const std::uint8_t> script) : m_script(script) {}

    void next() {
        m_arrived = false;
        if (m_script.empty()) return;
        const std::uint8_t length = m_script[0];
        m_script = m_script.subspan(1);
        if (length == 0xFF) return;
        const std::size_t n = std::min<std::size_t>(length, m_script.size());
        m_answer.assign(m_script.begin(), m_script.begin() + static_cast<std::ptrdiff_t>(n));
        m_script = m_script.subspan(n);
        m_arrived = true;
    }
    // An answer that does not come from the script (the converter's own commands).
    void answerWith(std::string_view text) {
        m_answer.assign(text.begin(), text.end());
        m_arrived = true;
    }

    std::optional<std::span<const std::uint8_t>> answer() const {
        if (!m_arrived) return std::nullopt;
        return std::span<const std::uint8_t>(m_answer);
    }
    void discard() { m_arrived = false; }
    bool timedOut() const { return !m_arrived; }
    bool done() const { return m_script.empty(); }

private:
    std::span<const std::uint8_t> m_script;
    std::vector<std::uint8_t> m_answer;
    bool m_arrived = false;
};

}  // namespace cardenor::scan::fuzz
