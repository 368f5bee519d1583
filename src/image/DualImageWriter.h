#pragma once

#include <cstddef>

#include "image/ImageBuffer.h"
#include "image/LeftOutList.h"
#include "image/NetworkNodes.h"
#include "image/ProjectDocuments.h"
#include "image/TDual_Block.h"

namespace cardenor::image {

// The "bank.bin" of the dual-processor model (types 1 and 1001), in the single-bank style.
// The Ethernet variant starts with its parameter record (2044 bytes and checksum), then the
// start mark 64, the header at 2049, 29-byte node records, 14-byte map entries and a 24-byte
// settings section; the serial variant has no record, 20-byte node records, 13-byte map
// entries and time points of 5 bytes. Every address in it is a position in the bank.
class DualImageWriter {
public:
    // Where the writer tells what the image leaves out (nothing is told without one).
    void setLeftOutList(LeftOutList* leftOut) { m_leftOut = leftOut; }
    DualImageWriter(int deviceType, const ProjectDocuments& docs) : m_deviceType(deviceType), m_docs(docs) {}

    std::size_t Build_Dual_Image_Eth(ImageBuffer& buffer);
    std::size_t Build_Dual_Image_Ser(ImageBuffer& buffer);

    const TDual_Block& block() const { return m_block; }
    // The nodes and variables the image compiled, with the values as the image holds them.
    const NetworkNodes& compiledNodes() const { return m_compiled; }

    static constexpr std::size_t parameterArea = 2048;  // record, zero padding, checksum
    static constexpr std::uint8_t startMark = 64;

private:
    std::size_t build(ImageBuffer& buffer, bool ethernet);

    int m_deviceType;
    const ProjectDocuments& m_docs;
    LeftOutList* m_leftOut = nullptr;
    TDual_Block m_block;
    NetworkNodes m_compiled;
};

}  // namespace cardenor::image
