#pragma once

#include <cstddef>
#include <cstdint>

#include "image/ImageBuffer.h"
#include "image/ImageCursor.h"
#include "image/KeyTable.h"
#include "image/LeftOutList.h"
#include "image/NetworkNodes.h"
#include "image/ProjectDocuments.h"
#include "image/TPar_Block.h"

namespace cardenor::image {

// The network image ("bank2.bin", and from byte 1024 of "bank2_ESP32.bin"): header, wired and
// wireless node tables, variable table, unit texts, the two register maps and the general
// parameters section. The same pass fills the parameter record and the key table from the
// project.
class NetworkImageWriter {
public:
    // Where the writer tells what the image leaves out (nothing is told without one).
    void setLeftOutList(LeftOutList* leftOut) { m_leftOut = leftOut; }
    NetworkImageWriter(int deviceType, const ProjectDocuments& docs, TPar_Block& parameters, KeyTable& keys)
        : m_deviceType(deviceType), m_docs(docs), m_parameters(parameters), m_keys(keys) {}

    // Writes the image from `start` of buffer; every address stored is baseAddress + position.
    // Returns the position after the image's last byte. Set_Default_Parameters and
    // Clear_Key_Table must have run before.
    std::size_t Write_Network_Image(std::uint32_t baseAddress, std::size_t start, ImageBuffer& buffer);

    // The nodes and variables the last pass compiled, with the values as the image holds them.
    const NetworkNodes& compiledNodes() const { return m_compiled; }

    static constexpr std::uint8_t startMark = 64;
    static constexpr std::size_t headerSize = 21;
    static constexpr std::size_t nodeRecordSize = 31;
    static constexpr std::size_t variableRecordSize = 31;
    static constexpr std::size_t mapEntrySize = 14;

private:
    bool wirePortPresent() const;
    void writeGeneralParameters(ImageCursor& out, const NetworkNodes& nodes);

    int m_deviceType;
    const ProjectDocuments& m_docs;
    LeftOutList* m_leftOut = nullptr;
    TPar_Block& m_parameters;
    KeyTable& m_keys;
    NetworkNodes m_compiled;
};

}  // namespace cardenor::image
