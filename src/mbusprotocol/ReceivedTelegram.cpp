#include "mbusprotocol/ReceivedTelegram.h"

#include "mbusprotocol/RecordLabel.h"

namespace cardenor::scan {

ReceivedTelegram ReceivedTelegram::make(std::chrono::system_clock::time_point when, std::span<const std::uint8_t> bytes,
                                        std::span<const TVariable_MBus> records, std::size_t base, bool decrypted) {
    ReceivedTelegram telegram;
    telegram.when = when;
    telegram.bytes.assign(bytes.begin(), bytes.end());
    telegram.decrypted = decrypted;
    telegram.records.reserve(records.size());
    for (const TVariable_MBus& var : records) {
        if (var.Record_Length == 0) continue;
        const std::size_t offset = base + var.Record_Offset;
        if (offset > bytes.size() || var.Record_Length > bytes.size() - offset) continue;
        telegram.records.push_back(
            {offset, var.Record_Length, var.Real_Wireless_Var ? RecordLabel::text(var) : std::string("Idle Filler")});
    }
    return telegram;
}

void keepTelegram(TelegramHistory& history, ReceivedTelegram telegram, std::size_t limit) {
    if (limit == 0) return;
    if (history.size() >= limit) history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(limit - 1));
    history.push_back(std::make_shared<const ReceivedTelegram>(std::move(telegram)));
}

}  // namespace cardenor::scan
