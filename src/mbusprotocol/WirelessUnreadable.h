#pragma once

#include <cstdint>
#include <string_view>

namespace cardenor::scan {

// Why a received wireless telegram shows no values.
enum class WirelessUnreadable : std::uint8_t {
    None,          // readable
    WrongLength,   // the datagram is not one frame of its L field plus the module's bytes (dropped)
    TooShort,      // the telegram ends before a field its layout needs
    UnknownCI,     // a CI field whose layout is not known
    NoKey,         // encrypted, and no key was entered for the meter
    WrongKey,      // the decrypted data are not a well-formed record list
    MacFailed,     // the message authentication code does not match
    NotDecrypted,  // encrypted in a layout only the radio module opens, and it did not
    Unsupported,   // a security layer that cannot be opened here (fragments, unknown modes)
    ListFull,      // a new meter beyond the capacity of the meter list (dropped)
};

// The reason in words: "no key", "wrong key", "MAC failed", ...; empty for None.
std::string_view unreadableText(WirelessUnreadable reason);

}  // namespace cardenor::scan
