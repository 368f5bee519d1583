#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/WirelessModule.h"
#include "mbusprotocol/WirelessTelegramLayout.h"
#include "scan/TSlave_wMBus.h"
#include "scan/WirelessSlaveList.h"
#include "scan/WirelessTelegramResult.h"

namespace cardenor::scan {

// Handles one received wireless telegram: checks the datagram's length against its L field,
// finds or adds its meter in the meter list (by the four application-layer values), decrypts
// it with the meter's key when it holds one (mode 5 with a short or a long header, with or
// without an extended link layer; mode 7 behind an authentication and fragmentation layer) and
// the radio module has not decrypted it already, decides whether it can be read,
// decodes its records and reports the meter to the progress call.
//
// Fail closed: a telegram is shown with values only when it is unencrypted (security mode 0),
// or when its plaintext starts with the 2F 2F filler AND its records parse cleanly to their end,
// AND (mode 7) its MAC matches. A wrong key never produces values.
//
// One handler serves one listener thread (its record parser keeps working buffers); the meter
// list may be shared with other threads.
class WirelessTelegramHandler {
public:
    // Called after each handled telegram with the meter's index and a copy of the meter, on the
    // thread that called `handle`; the window hands it over to the GUI thread.
    using Progress = std::function<void(int index, const TSlave_wMBus& meter)>;

    explicit WirelessTelegramHandler(WirelessSlaveList& list, std::string decimalSeparator = ".");

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    WirelessTelegramResult handle(std::span<const std::uint8_t> datagram, WirelessModule module,
                                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // True when a record parse ended at a regular end: the last byte, or manufacturer data.
    static bool parsedCleanly(const RecordParseResult& result);

private:
    struct Opened {
        Opened(WirelessUnreadable why = WirelessUnreadable::None, bool wasDecrypted = false,
               std::optional<RecordParseResult> parse = std::nullopt)
            : reason(why), decrypted(wasDecrypted), records(parse) {}
        WirelessUnreadable reason;
        bool decrypted;
        std::optional<RecordParseResult> records;  // the parse, when the records were reached
    };

    // Decrypts the frame in place where this tool does, and decides whether it can be read;
    // the parsed records are left in m_records.
    Opened open(const WirelessTelegramLayout& layout, const std::optional<Aes128::Key>& key);
    RecordParseResult parseRecords(const WirelessTelegramLayout& layout);
    bool decryptMode7(const WirelessTelegramLayout& layout, const Aes128::Key& key, std::span<std::uint8_t> data,
                      bool& macMatches, WirelessUnreadable& problem);

    WirelessSlaveList& m_list;
    RecordParser m_parser;
    Progress m_progress;
    std::vector<std::uint8_t> m_frame;      // the frame being handled, decrypted in place
    std::vector<std::uint8_t> m_macInput;   // reused buffer for the MAC's input
    std::vector<TVariable_MBus> m_records;  // the records of the frame being handled
};

}  // namespace cardenor::scan
