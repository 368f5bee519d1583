#include "image/ImageBuilder.h"

#include <string>

#include "base/DeviceCapabilities.h"
#include "base/DeviceCatalog.h"
#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "image/DualImageWriter.h"
#include "image/ImageBuildError.h"
#include "image/NetworkImageWriter.h"
#include "image/ParGenValues.h"
#include "image/SingleImageWriter.h"

namespace cardenor::image {

ImageBuilder::ImageBuilder(int deviceType, int deviceVariant)
    : m_deviceType(deviceType), m_deviceVariant(deviceVariant) {}

bool ImageBuilder::isDualProcessor() const { return deviceCapabilities(m_deviceType).dualProcessor; }

bool ImageBuilder::usesSingleBank(int deviceType, int deviceVariant) {
    // The serial-only models, and the models whose Ethernet port comes with variant 1 in any other variant.
    if (isValidDeviceType(deviceType) && deviceModel(deviceType).updatePath == UpdatePath::Serial) return true;
    return deviceCapabilities(deviceType).ethernetByVariant && deviceVariant != 1;
}

bool ImageBuilder::usesSingleBank() const { return usesSingleBank(m_deviceType, m_deviceVariant); }

void ImageBuilder::Build_Images(const ProjectDocuments& docs) {
    if (!isValidDeviceType(m_deviceType))
        throw ImageBuildError("Unknown converter model " + std::to_string(m_deviceType) + ".");
    for (auto* buffer : {&m_Bank2_Buf, &m_Bank1_Buf, &m_Bank_Buf, &m_Bank1_ESP32_Buf, &m_Bank2_ESP32_Buf})
        buffer->reset();
    m_leftOut = {};
    m_compiledNodes = {};
    noteDocuments(docs);
    if (isDualProcessor()) {
        Build_Dual_Image(docs);
        Build_Network_Set(docs);
    } else if (usesSingleBank()) {
        Build_Single_Image(docs);
    } else {
        Build_Network_Set(docs);
    }
}

void ImageBuilder::noteDocuments(const ProjectDocuments& docs) {
    if (!docs.hasParGen()) {
        m_leftOut.add({LeftOut::Kind::ParGenMissing, 0, "ParGen.xml", {}, {}});
        return;
    }
    // The device variant comes from "Sel_Dev" as a plain decimal number; any other text selects
    // variant 0 and so the other image layout and updater.
    if (deviceModel(m_deviceType).variants.empty()) return;
    const auto text = ParGenValues(docs.parGenRoot()).text(pargen::Sel_Dev);
    if (!text) return;
    const bool decimal = !text->empty() && text->find_first_of("$xX") == std::string_view::npos && parseInt32(*text);
    if (!decimal) m_leftOut.add({LeftOut::Kind::ParGenNotANumber, 0, pargen::Sel_Dev, std::string(*text), "0"});
}

void ImageBuilder::Build_Network_Set(const ProjectDocuments& docs) {
    m_parameters.Set_Default_Parameters();
    m_keys.Clear_Key_Table();
    NetworkImageWriter writer(m_deviceType, docs, m_parameters, m_keys);
    writer.setLeftOutList(&m_leftOut);
    m_Bank2_Buf.setUsedLength(writer.Write_Network_Image(0, 0, m_Bank2_Buf));
    m_Bank1_Buf.setUsedLength(m_parameters.Write_Parameter_Block(0, m_Bank1_Buf));
    m_Bank1_Buf.setUsedLength(m_keys.Write_Key_Table(m_Bank1_Buf.usedLength(), m_Bank1_Buf));
    // The dual-processor model's network image may take no wired node where its bank.bin does:
    // the nodes of bank.bin are then the ones the converter reads.
    const auto& compiled = writer.compiledNodes();
    if (!isDualProcessor() || !compiled.wired.empty() || !compiled.wireless.empty()) m_compiledNodes = compiled;
    if (!isDualProcessor()) return;

    // The ESP32 processor of the dual-processor model gets its own pass: the key table fills
    // the first 1024 bytes of its bank 2 and the network image follows, with addresses counted
    // from the bank's flash address; its parameter block says where that image starts.
    m_parameters.Set_Default_Parameters();
    m_keys.Clear_Key_Table();
    m_Bank1_ESP32_Buf.setUsedLength(0);
    m_Bank2_ESP32_Buf.setUsedLength(esp32ImageStart);
    m_parameters.set32(TPar_Block::Network_Image_Address,
                       esp32BaseAddress + static_cast<std::uint32_t>(esp32ImageStart));
    m_Bank2_ESP32_Buf.setUsedLength(writer.Write_Network_Image(esp32BaseAddress, esp32ImageStart, m_Bank2_ESP32_Buf));
    m_keys.Write_Key_Table(0, m_Bank2_ESP32_Buf);
    m_Bank1_ESP32_Buf.setUsedLength(m_parameters.Write_Parameter_Block(0, m_Bank1_ESP32_Buf));
}

void ImageBuilder::Build_Single_Image(const ProjectDocuments& docs) {
    SingleImageWriter writer(m_deviceType, docs);
    writer.setLeftOutList(&m_leftOut);
    m_Bank2_Buf.setUsedLength(writer.Build_Single_Image(m_Bank2_Buf));
    m_compiledNodes = writer.compiledNodes();
}

void ImageBuilder::Build_Dual_Image(const ProjectDocuments& docs) {
    // The Ethernet variant of the model gets the Ethernet layout, every other variant the
    // serial one.
    DualImageWriter writer(m_deviceType, docs);
    writer.setLeftOutList(&m_leftOut);
    m_Bank_Buf.setUsedLength(m_deviceVariant == 1 ? writer.Build_Dual_Image_Eth(m_Bank_Buf)
                                                  : writer.Build_Dual_Image_Ser(m_Bank_Buf));
    m_compiledNodes = writer.compiledNodes();
}

std::vector<BankFile> ImageBuilder::bankFiles() const {
    if (isDualProcessor())
        return {{"bank1.bin", m_Bank1_Buf.usedBytes()},
                {"bank2.bin", m_Bank2_Buf.usedBytes()},
                {"bank.bin", m_Bank_Buf.usedBytes()},
                {"bank1_ESP32.bin", m_Bank1_ESP32_Buf.usedBytes()},
                {"bank2_ESP32.bin", m_Bank2_ESP32_Buf.usedBytes()}};
    if (usesSingleBank()) return {{"bank.bin", m_Bank2_Buf.usedBytes()}};
    if (isValidDeviceType(m_deviceType))
        return {{"bank1.bin", m_Bank1_Buf.usedBytes()}, {"bank2.bin", m_Bank2_Buf.usedBytes()}};
    return {};
}

}  // namespace cardenor::image
