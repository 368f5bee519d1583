#pragma once

#include <cstddef>
#include <cstdint>

#include "image/ImageBuffer.h"

namespace cardenor::image {

// A write position in a bank buffer that advances with every value written; the image
// writers lay out their sections through it.
class ImageCursor {
public:
    ImageCursor(ImageBuffer& buffer, std::size_t position) : m_buffer(buffer), m_pos(position) {}

    std::size_t position() const { return m_pos; }

    void u8(std::uint32_t value) {
        m_buffer.put8(m_pos, static_cast<std::uint8_t>(value));
        m_pos += 1;
    }
    void u16(std::uint32_t value) {
        m_buffer.put16(m_pos, static_cast<std::uint16_t>(value));
        m_pos += 2;
    }
    void u32(std::uint32_t value) {
        m_buffer.put32(m_pos, value);
        m_pos += 4;
    }
    void be32(std::uint32_t value) {
        m_buffer.put32BigEndian(m_pos, value);
        m_pos += 4;
    }
    void bytes(const std::uint8_t* data, std::size_t count) {
        m_buffer.putBytes(m_pos, data, count);
        m_pos += count;
    }

private:
    ImageBuffer& m_buffer;
    std::size_t m_pos;
};

}  // namespace cardenor::image
