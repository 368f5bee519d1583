#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cardenor::image {

// A binary record kept in memory exactly as it is serialised: little-endian fields at fixed
// offsets, every byte not set is 0. The parameter records of the banks build on it.
template <std::size_t Size>
class FixedRecord {
public:
    static constexpr std::size_t size = Size;

    // One default value of a record: width 1, 2 or 4 bytes at an offset.
    struct Field {
        std::size_t offset;
        std::size_t width;
        std::uint32_t value;
    };

    void clear() { m_bytes.fill(0); }

    void set8(std::size_t offset, std::uint32_t value) { setLE(offset, 1, value); }
    void set16(std::size_t offset, std::uint32_t value) { setLE(offset, 2, value); }
    void set32(std::size_t offset, std::uint32_t value) { setLE(offset, 4, value); }

    std::uint8_t get8(std::size_t offset) const { return m_bytes.at(offset); }
    std::uint16_t get16(std::size_t offset) const { return static_cast<std::uint16_t>(getLE(offset, 2)); }
    std::uint32_t get32(std::size_t offset) const { return getLE(offset, 4); }

    const std::array<std::uint8_t, Size>& bytes() const { return m_bytes; }

    // Sum of all bytes as unsigned 8-bit values.
    std::uint32_t byteSum() const {
        std::uint32_t sum = 0;
        for (const auto b : m_bytes) sum += b;
        return sum;
    }

protected:
    template <std::size_t N>
    void apply(const std::array<Field, N>& fields) {
        for (const auto& f : fields) setLE(f.offset, f.width, f.value);
    }

private:
    void setLE(std::size_t offset, std::size_t width, std::uint32_t value) {
        for (std::size_t i = 0; i < width; ++i) m_bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::uint32_t getLE(std::size_t offset, std::size_t width) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(m_bytes.at(offset + i)) << (8 * i);
        return value;
    }

    std::array<std::uint8_t, Size> m_bytes{};
};

}  // namespace cardenor::image
