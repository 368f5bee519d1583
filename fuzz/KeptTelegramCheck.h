#pragma once

#include "mbusprotocol/ReceivedTelegram.h"
#include "scanui/TelegramHexText.h"

// A kept telegram: exactly the bytes handled, its records inside them, in order and apart; its
// text can be written.
inline void checkKeptTelegram(const cardenor::scan::TelegramHistory& kept, std::span<const std::uint8_t> bytes) {
    if (kept.size() != 1 || !kept[0]) __builtin_trap();
    const auto& telegram = *kept[0];
    if (telegram.bytes.size() != bytes.size()) __builtin_trap();
    std::size_t end = 0;
    for (const auto& record : telegram.records) {
        if (record.length == 0 || record.offset < end || record.offset > telegram.bytes.size() ||
            record.length > telegram.bytes.size() - record.offset)
            __builtin_trap();
        end = record.offset + record.length;
    }
    if (cardenor::scanui::telegramHexText(telegram).empty()) __builtin_trap();
}
