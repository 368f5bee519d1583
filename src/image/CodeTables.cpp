#include "image/CodeTables.h"

#include <array>

#include "base/RadioModes.h"

namespace cardenor::image {

namespace {

constexpr std::array<std::uint32_t, 8> kMeterBaud{300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::array<std::uint32_t, 8> kModbusBaud{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::array<int, 5> kProtocol{0, 1, 0, 0, 1};

template <typename Table>
bool inTable(const Table& table, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

std::int32_t exchangeOneAndTwo(std::int32_t value) {
    if (value == 1) return 2;
    if (value == 2) return 1;
    return value;
}

}  // namespace

std::uint32_t meterBaudRate(std::int32_t index) { return inTable(kMeterBaud, index) ? kMeterBaud[index] : 2400; }

std::uint32_t modbusBaudRate(std::int32_t index) { return inTable(kModbusBaud, index) ? kModbusBaud[index] : 115200; }

std::uint8_t parityCode(std::int32_t index) { return static_cast<std::uint8_t>(exchangeOneAndTwo(index)); }

std::uint8_t radioModeCode(std::int32_t index) { return static_cast<std::uint8_t>(radioModeAt(index).code); }

int protocolCode(std::int32_t index) { return inTable(kProtocol, index) ? kProtocol[index] : -1; }

std::int32_t functionFieldCode(std::int32_t index) { return exchangeOneAndTwo(index); }

}  // namespace cardenor::image
