#pragma once

#include <cstddef>

#include "image/ImageBuffer.h"
#include "image/LeftOutList.h"
#include "image/NetworkNodes.h"
#include "image/ProjectDocuments.h"

namespace cardenor::image {

// The single-bank image ("bank.bin") of the serial models and of the basic variants of types 2
// and 3: header, 27-byte node records, 30-byte variable records, unit texts, register map and
// a 13-byte settings section. It starts at position 0 and every address in it is a position.
class SingleImageWriter {
public:
    // Where the writer tells what the image leaves out (nothing is told without one).
    void setLeftOutList(LeftOutList* leftOut) { m_leftOut = leftOut; }
    SingleImageWriter(int deviceType, const ProjectDocuments& docs) : m_deviceType(deviceType), m_docs(docs) {}

    // Writes the image into buffer from 0; returns its length.
    std::size_t Build_Single_Image(ImageBuffer& buffer);

    // The nodes and variables the image compiled, with the values as the image holds them.
    const NetworkNodes& compiledNodes() const { return m_compiled; }

    static constexpr std::size_t headerSize = 12;
    static constexpr std::size_t nodeRecordSize = 27;
    static constexpr std::size_t variableRecordSize = 30;

private:
    std::uint8_t serialPortSelection() const;

    int m_deviceType;
    const ProjectDocuments& m_docs;
    LeftOutList* m_leftOut = nullptr;
    NetworkNodes m_compiled;
};

}  // namespace cardenor::image
