#include "modbus/MapReader.h"

#include <algorithm>
#include <unordered_map>

#include "modbus/ReadPlan.h"

namespace cardenor::modbus {

namespace {

std::vector<RegisterRange> rangesOf(const std::vector<ReadBlock>& blocks) {
    std::vector<RegisterRange> ranges;
    ranges.reserve(blocks.size());
    for (const auto& b : blocks)
        if (b.published) ranges.push_back({b.first, b.count});
    return ranges;
}

bool overlaps(const ReadBlock& b, const RegisterRange& r) {
    return b.first <= r.last() && b.first + b.count - 1 >= r.first;
}

// The registers read so far, and the error of each register whose request failed.
struct Registers {
    std::unordered_map<int, std::uint16_t> words;
    std::unordered_map<int, ModbusError> errors;

    void store(int first, const std::vector<std::uint16_t>& got) {
        for (std::size_t i = 0; i < got.size(); ++i) {
            words[first + static_cast<int>(i)] = got[i];
            errors.erase(first + static_cast<int>(i));
        }
    }
    void fail(const RegisterRange& r, const ModbusError& e) {
        for (int reg = r.first; reg <= r.last(); ++reg)
            if (!words.contains(reg)) errors[reg] = e;
    }
};

}  // namespace

std::size_t plannedRequests(const std::vector<ReadBlock>& blocks) { return planReads(rangesOf(blocks)).size(); }

MapReading readMap(ModbusLink& link, const std::vector<ReadBlock>& blocks, WordOrder order,
                   const std::atomic<bool>* cancel) {
    MapReading result;
    Registers regs;
    const auto requests = planReads(rangesOf(blocks));
    const std::size_t before = link.requestCount();
    int timeoutsInRow = 0;
    std::optional<ModbusError> stopped;  // why nothing more is asked
    std::vector<std::uint16_t> words;

    auto ask = [&](const RegisterRange& r) -> ModbusError {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            const ModbusError e{ModbusFailure::Cancelled, 0, {}};
            regs.fail(r, e);  // its blocks say why they have no value
            return e;
        }
        auto e = link.readHoldingRegisters(r.first, r.count, words);
        if (e.ok()) {
            regs.store(r.first, words);
            timeoutsInRow = 0;
            return e;
        }
        regs.fail(r, e);
        timeoutsInRow = e.failure == ModbusFailure::TimeOut ? timeoutsInRow + 1 : 0;
        if (e.linkLost() || timeoutsInRow >= 2) stopped = e;
        return e;
    };

    for (const auto& request : requests) {
        if (stopped || result.cancelled) {
            ModbusError e = stopped ? *stopped : ModbusError{ModbusFailure::Cancelled, 0, {}};
            if (stopped) e.detail = "not asked after: " + errorText(*stopped);
            regs.fail(request, e);
            continue;
        }
        const auto e = ask(request);
        if (e.failure != ModbusFailure::Exception) continue;
        // Ask each block of the request alone, so the exception shows where it belongs.
        std::vector<RegisterRange> alone;
        for (const auto& b : blocks)
            if (b.published && overlaps(b, request)) {
                const int first = std::max(b.first, request.first);
                const int last = std::min(b.first + b.count - 1, request.last());
                alone.push_back({first, last - first + 1});
            }
        if (alone.size() < 2) continue;
        for (const auto& r : alone) {
            if (stopped || result.cancelled) break;
            bool known = true;
            for (int reg = r.first; reg <= r.last() && known; ++reg) known = regs.words.contains(reg);
            if (!known) ask(r);
        }
    }

    result.requests = link.requestCount() - before;
    result.blocks.resize(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& b = blocks[i];
        auto& out = result.blocks[i];
        if (!b.published) {
            out.asked = false;
            continue;
        }
        out.words.reserve(static_cast<std::size_t>(b.count));
        for (int reg = b.first; reg < b.first + b.count; ++reg) {
            const auto w = regs.words.find(reg);
            if (w == regs.words.end()) {
                const auto e = regs.errors.find(reg);
                out.error = e != regs.errors.end() ? e->second : ModbusError{ModbusFailure::Other, 0, "not asked"};
                out.words.clear();
                break;
            }
            out.words.push_back(w->second);
        }
        if (out.words.empty()) {
            ++result.failed;
            continue;
        }
        out.read = true;
        out.raw = rawText(out.words);
        int scale = 0;
        const int* scaleOf = nullptr;
        bool scaleMissing = false;
        if (b.scaleRegister > 0) {
            if (const auto s = regs.words.find(b.scaleRegister); s != regs.words.end()) {
                scale = static_cast<std::int16_t>(s->second);
                out.scale = scale;
                scaleOf = &scale;
            } else {
                scaleMissing = true;
            }
        }
        out.value = valueText(b, out.words, order, scaleOf);
        // Never a number that looks scaled when it is not.
        if (scaleMissing) out.value += " (scale not read)";
    }
    return result;
}

}  // namespace cardenor::modbus
