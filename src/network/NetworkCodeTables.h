#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cardenor {

// The entries of the editor's lists. Every enumerated value of the network document is stored
// as the index of its entry here, counted from 0. Texts are UTF-8 and shown exactly as listed.
namespace codes {

inline constexpr int kTypeTimePoint = 20;     // "Time Point"
inline constexpr int kTypeVifAscii = 21;      // "VIF is in ASCII"
inline constexpr int kDimVariableLength = 7;  // "Variable Length"
inline constexpr int kCutAfterEntries = 250;  // "1" .. "250"
inline constexpr int kUnitEntries = 11;       // "0" .. "10"

extern const std::array<std::string_view, 2> Node_ID_Type;
extern const std::array<std::string_view, 2> MBus_Type;
extern const std::array<std::string_view, 2> Swap_Ident;
extern const std::array<std::string_view, 2> Var_List_Type;
extern const std::array<std::string_view, 4> Function_Field;
extern const std::array<std::string_view, 8> Dimension;
extern const std::array<std::string_view, 19> Post_Operation;
extern const std::array<std::string_view, 26> Type_Of_Data;
extern const std::array<std::string_view, 152> VIFE;

// The list entry that shows a stored VIFE: 255 (and any value beyond the list) shows "Not Selected".
int vifeEntry(std::uint8_t stored);

}  // namespace codes
}  // namespace cardenor
