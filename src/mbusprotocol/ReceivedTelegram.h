#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mbusprotocol/TVariable_MBus.h"

namespace cardenor::scan {

// One telegram as a meter sent it, kept so that the user can show its bytes and pass them on
// (to the meter's manufacturer, say), with where each decoded record lies in them.
struct ReceivedTelegram {
    // A record's bytes in `bytes` and the record's one-line label.
    struct Record {
        std::size_t offset = 0;
        std::size_t length = 0;
        std::string label;
    };

    std::chrono::system_clock::time_point when{};
    // The frame as its records were read: as received, or decrypted where this tool decrypted it.
    std::vector<std::uint8_t> bytes;
    bool decrypted = false;
    std::vector<Record> records;  // in the order of the telegram; none when it could not be read

    // The telegram `bytes` whose records `records` were parsed from the bytes starting at `base`.
    // Records without bytes of their own (the counters of a fixed data structure) and records
    // that do not lie inside `bytes` are left out.
    static ReceivedTelegram make(std::chrono::system_clock::time_point when, std::span<const std::uint8_t> bytes,
                                 std::span<const TVariable_MBus> records, std::size_t base, bool decrypted);
};

// A meter's telegrams, oldest first. Shared and never changed once kept, so that copies of a
// meter (the progress calls make one for every telegram) share them instead of copying bytes.
using TelegramHistory = std::vector<std::shared_ptr<const ReceivedTelegram>>;

// Appends `telegram` and drops the oldest ones beyond `limit`.
void keepTelegram(TelegramHistory& history, ReceivedTelegram telegram, std::size_t limit);

}  // namespace cardenor::scan
