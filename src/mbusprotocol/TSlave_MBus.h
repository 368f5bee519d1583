#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mbusprotocol/ReceivedTelegram.h"
#include "mbusprotocol/TVariable_MBus.h"

namespace cardenor::scan {

// One meter found by a wired scan, with the records of every telegram read from it.
struct TSlave_MBus {
    std::uint16_t Primary_Addresss = 0;  // address byte of the response
    std::string Secondary_Addresss;      // identification number in hexadecimal, e.g. "12345678";
                                         // empty when the telegram has none (CI 70, 78, 7A)
    int Manufacture = 0;                 // manufacturer code
    int Version = 0;                     // version byte
    int Medium = 0;                      // medium byte
    std::string descManufacture;         // three-letter manufacturer text
    std::vector<TVariable_MBus> List_Var;
    // Security mode of the last encrypted telegram read from the meter (0: none was encrypted).
    int Security_Mode = 0;
    // Error code of the last application error the meter reported (CI 70); -1 when none.
    int Application_Error = -1;
    // Manufacturer-specific bytes that followed DIF 0F or 1F, of every telegram in the order read.
    std::vector<std::uint8_t> Manufacturer_Data;
    // The telegrams read from the meter, in the order read (the read-out limit bounds them).
    TelegramHistory Telegrams;
    bool Enable = true;    // the user's tick on the meter in the result tree
    void* Node = nullptr;  // the scan window's tree item; opaque to the engine
};

}  // namespace cardenor::scan
