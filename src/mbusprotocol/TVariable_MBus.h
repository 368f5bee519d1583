#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cardenor::scan {

// One decoded data record of an M-Bus telegram.
struct TVariable_MBus {
    std::uint8_t dimension = 0;       // data field code, DIF bits 0..3
    std::uint16_t function_fild = 0;  // function field, DIF bits 4..5
    std::int64_t storage_number = 0;  // storage number from DIF bit 6 and the DIFE nibbles
    std::uint32_t tarif = 0;          // tariff (up to 20 bits with ten DIFEs)
    std::uint16_t device = 0;         // subunit
    std::uint16_t type_data = 0;      // VIF class code; -1 is held as 65535
    int nbyte = 0;                    // number of data bytes
    std::uint8_t VIF = 0;             // the VIF byte
    std::string VIFE;                 // each VIFE as "$" + 2 hex digits + one blank
    std::string DIF;                  // "$" + 2 hex digits
    std::string DIFE;                 // each DIFE as "$" + 2 hex digits + one blank
    std::string totdati;              // the data bytes as upper-case hex, received order
    std::string VIF_ASCII;            // plain-text unit (VIF 7C/FC) in reading order, UTF-8
    int Type_Data_Vife = 0;           // extension or VIFE code; 0 when none
    std::string Desc_Type_Data;       // description of the quantity
    std::string ValueStr;             // the value as shown
    // The texts of the function field and the data field. Both are constant texts of the
    // decoder's tables, which live as long as the program, so a record holds a view of them.
    std::string_view FunctionFieldStr;
    std::string_view DataFieldStr;
    bool Enable = true;             // true when created
    bool Real_Wireless_Var = true;  // false only for placeholders of wireless idle fillers
    bool Is_BCD = false;            // the data field is one of the BCD codes 9..12, 14
    // The value is not a valid reading: a time point the meter marks invalid, or BCD digits that
    // signal an error state (A..E, or F other than a leading minus sign). ValueStr is then
    // "Invalid (" + what came + ")", e.g. "Invalid (09/07/15 21:33)" or "Invalid (12A4)".
    bool Value_Invalid = false;
    // Unit code (0..63) of a counter of a fixed data structure (CI 73/77); -1 for a data record.
    std::int16_t Fixed_Unit = -1;
    // A counter of a fixed data structure whose unit code is reserved (or "same as counter 1,
    // historic" on counter 1): the value is the raw count, without unit and unscaled.
    bool Unit_Reserved = false;
    // Where the record lies in the bytes the parser was given: its DIF and, after it, every byte
    // up to its last data byte (1 byte for an idle filler). 0 and 0 for a counter of a fixed data
    // structure, which is no record of its own.
    std::size_t Record_Offset = 0;
    std::size_t Record_Length = 0;
    void* Node = nullptr;  // the scan window's tree item; opaque to the engine
};

}  // namespace cardenor::scan
