#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cardenor::image {

// One of the compiler's bank buffers: a fixed capacity (the size of the converter's flash
// area for that bank) and a used length set by the build. Every write is bounds-checked; a
// write beyond the capacity raises ImageBuildError instead of corrupting memory, so a project
// too large for the converter is refused with a message.
class ImageBuffer {
public:
    ImageBuffer(std::string name, std::size_t capacity);

    const std::string& name() const { return m_name; }
    std::size_t capacity() const { return m_capacity; }

    // Discards the contents; the used length becomes 0.
    void reset();

    void put8(std::size_t pos, std::uint8_t value);
    void put16(std::size_t pos, std::uint16_t value);  // little-endian
    void put32(std::size_t pos, std::uint32_t value);  // little-endian
    void put32BigEndian(std::size_t pos, std::uint32_t value);
    void putBytes(std::size_t pos, const std::uint8_t* bytes, std::size_t count);
    void putZeros(std::size_t pos, std::size_t count);

    // The byte at pos (0 for a position never written).
    std::uint8_t at(std::size_t pos) const;

    void setUsedLength(std::size_t length);
    std::size_t usedLength() const { return m_used; }

    // The used bytes, the content of the bank file.
    std::string usedBytes() const;

private:
    std::uint8_t* room(std::size_t pos, std::size_t count);

    std::string m_name;
    std::size_t m_capacity;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_used = 0;
};

}  // namespace cardenor::image
