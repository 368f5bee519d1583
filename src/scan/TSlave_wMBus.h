#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "mbusprotocol/ReceivedTelegram.h"
#include "mbusprotocol/TVariable_MBus.h"
#include "mbusprotocol/WirelessUnreadable.h"

namespace cardenor::scan {

// One wireless meter heard during reception, identified by the four application-layer values
// (manufacturer, address, version, device type). Each readable telegram replaces its records.
struct TSlave_wMBus {
    std::uint8_t Message_Type = 0;  // C field of the first telegram
    std::uint16_t LLA_Manufacturer = 0;
    std::string LLA_Manu_str;
    std::uint32_t LLA_Address = 0;  // link-layer identification, bytes 4..7 little-endian
    std::uint8_t LLA_Version = 0;
    std::uint8_t LLA_DeviceType = 0;
    std::uint16_t ALA_Manufacturer = 0;
    std::string ALA_Manu_str;
    std::uint32_t ALA_Address = 0;
    std::uint8_t ALA_Version = 0;
    std::uint8_t ALA_DeviceType = 0;
    std::int8_t RSSI = 0;                              // dBm, of the last telegram
    std::chrono::system_clock::time_point DateTime{};  // reception of the last decoded telegram
    bool Cripted = false;                  // the last telegram could not be read (encrypted without a usable key)
    bool Enable = true;                    // the user's tick on the meter
    bool Enable_Key = false;               // a key has been entered
    std::array<std::uint8_t, 17> Key{};    // the AES-128 key (16 bytes and one spare)
    int RadioCrafts_Ind_Tab_Decript = -1;  // position in the RadioCrafts key table
    std::vector<TVariable_MBus> List_Var;  // records of the last readable telegram
    void* Node = nullptr;                  // the scan window's tree item; opaque to the engine

    // Why the last telegram could not be read (no key, wrong key, MAC failed, ...); None when it could.
    WirelessUnreadable Cripted_Reason = WirelessUnreadable::None;
    // Telegrams heard from the meter since reception started, and the last of them as received
    // (decrypted where this tool decrypted it), at most kTelegramsKept.
    int Telegram_Count = 0;
    static constexpr std::size_t kTelegramsKept = 20;
    TelegramHistory Telegrams;
    // The last telegram was decrypted here with the meter's key (not by the radio module, not plain).
    bool Decrypted = false;
};

}  // namespace cardenor::scan
