#pragma once

#include <cstdint>
#include <vector>

#include "image/BankFile.h"
#include "image/ImageBuffer.h"
#include "image/KeyTable.h"
#include "image/LeftOutList.h"
#include "image/NetworkNodes.h"
#include "image/ProjectDocuments.h"
#include "image/TPar_Block.h"

namespace cardenor::image {

// One build of a project's bank images, all in memory. The five bank buffers, the parameter
// record and the key table belong to the build object, not to the process, so builds can run
// side by side and tests can look inside.
class ImageBuilder {
public:
    ImageBuilder(int deviceType, int deviceVariant);

    // Builds every image of the model from the project's documents. Throws ImageBuildError
    // with a message for the user when the project cannot be compiled.
    void Build_Images(const ProjectDocuments& docs);

    // The bank files of the model, in writing order, each with the used bytes of its buffer.
    std::vector<BankFile> bankFiles() const;

    // What the last build left out of the images (the user is asked before the updater runs).
    const std::vector<LeftOut>& leftOut() const { return m_leftOut.items(); }

    // The nodes of the network image (the single-bank image on the models that have one), as
    // compiled: document positions and the values the image holds.
    const NetworkNodes& compiledNodes() const { return m_compiledNodes; }

    const TPar_Block& parameters() const { return m_parameters; }
    const KeyTable& keys() const { return m_keys; }
    const ImageBuffer& Bank1_Buf() const { return m_Bank1_Buf; }
    const ImageBuffer& Bank2_Buf() const { return m_Bank2_Buf; }
    const ImageBuffer& Bank_Buf() const { return m_Bank_Buf; }
    const ImageBuffer& Bank1_ESP32_Buf() const { return m_Bank1_ESP32_Buf; }
    const ImageBuffer& Bank2_ESP32_Buf() const { return m_Bank2_ESP32_Buf; }

    // Whether the model (with its variant) gets the single-bank image instead of the network set.
    static bool usesSingleBank(int deviceType, int deviceVariant);

    // Where the ESP32 network image lives in flash, and where inside its bank it starts.
    static constexpr std::uint32_t esp32BaseAddress = 3211264;  // 0x310000
    static constexpr std::size_t esp32ImageStart = 1024;

private:
    void Build_Network_Set(const ProjectDocuments& docs);
    void Build_Single_Image(const ProjectDocuments& docs);
    void Build_Dual_Image(const ProjectDocuments& docs);
    void noteDocuments(const ProjectDocuments& docs);
    bool isDualProcessor() const;
    bool usesSingleBank() const;

    int m_deviceType;
    int m_deviceVariant;
    ImageBuffer m_Bank2_Buf{"bank 2", 200000};
    ImageBuffer m_Bank1_Buf{"bank 1", 200000};
    ImageBuffer m_Bank_Buf{"the single bank", 200000};
    ImageBuffer m_Bank1_ESP32_Buf{"the ESP32 bank 1", 131072};
    ImageBuffer m_Bank2_ESP32_Buf{"the ESP32 bank 2", 131072};
    TPar_Block m_parameters;
    KeyTable m_keys;
    LeftOutList m_leftOut;
    NetworkNodes m_compiledNodes;
};

}  // namespace cardenor::image
