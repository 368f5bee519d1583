#include "image/ImageBuffer.h"

#include <algorithm>

#include "image/ImageBuildError.h"

namespace cardenor::image {

ImageBuffer::ImageBuffer(std::string name, std::size_t capacity) : m_name(std::move(name)), m_capacity(capacity) {}

void ImageBuffer::reset() {
    m_bytes.clear();
    m_used = 0;
}

std::uint8_t* ImageBuffer::room(std::size_t pos, std::size_t count) {
    if (pos > m_capacity || count > m_capacity - pos)
        throw ImageBuildError("The configuration is too large for the converter: " + m_name + " holds at most " +
                              std::to_string(m_capacity) + " bytes.");
    if (pos + count > m_bytes.size()) {
        // Grow in steps: an image is written a few bytes at a time.
        const std::size_t wanted = std::max({pos + count, 2 * m_bytes.size(), std::size_t{4096}});
        m_bytes.resize(std::min(wanted, m_capacity), 0);
    }
    return m_bytes.data() + pos;
}

void ImageBuffer::put8(std::size_t pos, std::uint8_t value) { *room(pos, 1) = value; }

void ImageBuffer::put16(std::size_t pos, std::uint16_t value) {
    auto* p = room(pos, 2);
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void ImageBuffer::put32(std::size_t pos, std::uint32_t value) {
    auto* p = room(pos, 4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ImageBuffer::put32BigEndian(std::size_t pos, std::uint32_t value) {
    auto* p = room(pos, 4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

void ImageBuffer::putBytes(std::size_t pos, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    std::copy_n(bytes, count, room(pos, count));
}

void ImageBuffer::putZeros(std::size_t pos, std::size_t count) {
    if (count == 0) return;
    std::fill_n(room(pos, count), count, std::uint8_t{0});
}

std::uint8_t ImageBuffer::at(std::size_t pos) const { return pos < m_bytes.size() ? m_bytes[pos] : 0; }

void ImageBuffer::setUsedLength(std::size_t length) {
    if (length > 0) room(0, length);  // checks the capacity and makes the bytes defined
    m_used = length;
}

std::string ImageBuffer::usedBytes() const {
    std::string out(m_used, '\0');
    std::copy_n(m_bytes.begin(), std::min(m_used, m_bytes.size()), out.begin());
    return out;
}

}  // namespace cardenor::image
