#include "mbusprotocol/TelegramLayout.h"

namespace cardenor::scan {

namespace {

constexpr TelegramLayout kLayouts[] = {
    {0x72, TelegramKind::VariableData, 12, ByteOrder::LsbFirst, true, "variable data, long header"},
    {0x76, TelegramKind::VariableData, 12, ByteOrder::MsbFirst, true,
     "variable data, long header, most significant byte first"},
    {0x7A, TelegramKind::VariableData, 4, ByteOrder::LsbFirst, false, "variable data, short header"},
    {0x78, TelegramKind::VariableData, 0, ByteOrder::LsbFirst, false, "variable data, no header"},
    {0x73, TelegramKind::FixedData, 16, ByteOrder::LsbFirst, true, "fixed data structure"},
    {0x77, TelegramKind::FixedData, 16, ByteOrder::MsbFirst, true, "fixed data structure, most significant byte first"},
    {0x70, TelegramKind::ApplicationError, 0, ByteOrder::LsbFirst, false, "application error"},
};

}  // namespace

const TelegramLayout* TelegramLayout::find(std::uint8_t ci) {
    for (const TelegramLayout& layout : kLayouts) {
        if (layout.ci == ci) return &layout;
    }
    return nullptr;
}

}  // namespace cardenor::scan
