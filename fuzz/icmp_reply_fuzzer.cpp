// libFuzzer harness: ICMP echo replies as they arrive from the network, with and without the
// IPv4 header in front.
#include <cstddef>
#include <cstdint>
#include <span>

#include "update/IcmpPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (bool withIpHeader : {false, true}) {
        const auto echo = cardenor::IcmpPacket::parse(bytes, withIpHeader);
        if (echo && echo->dataLength + cardenor::IcmpPacket::kHeaderSize > size) __builtin_trap();
    }
    (void)cardenor::IcmpPacket::checksum(bytes);
    return 0;
}
