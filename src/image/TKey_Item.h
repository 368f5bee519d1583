#pragma once

#include <array>
#include <cstdint>

namespace cardenor::image {

// One entry of the wireless key table: the link-layer identity of a wireless meter and its
// AES-128 key. Serialised as 32 bytes (the last 7 reserved).
struct TKey_Item {
    std::uint16_t wMBus_ManID = 0;
    std::uint32_t wMBus_Add = 0;
    std::uint8_t wMBus_Ver = 0;
    std::uint8_t wMBus_DevType = 0;
    std::array<std::uint8_t, 16> Key{};
    std::uint8_t wMBus_En_Key = 0;
};

}  // namespace cardenor::image
