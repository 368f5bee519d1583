#include "image/DualImageWriter.h"

#include <array>

#include "base/DeviceCapabilities.h"
#include "common/ParGenElements.h"
#include "image/CodeTables.h"
#include "image/ImageCursor.h"
#include "image/ImageRecords.h"
#include "image/NodeReader.h"
#include "image/ParGenValues.h"
#include "image/RecordAddresses.h"
#include "image/ValueMemoryLayout.h"

namespace cardenor::image {

namespace {

std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

std::size_t DualImageWriter::Build_Dual_Image_Eth(ImageBuffer& buffer) { return build(buffer, true); }

std::size_t DualImageWriter::Build_Dual_Image_Ser(ImageBuffer& buffer) { return build(buffer, false); }

std::size_t DualImageWriter::build(ImageBuffer& buffer, bool ethernet) {
    std::size_t header = 0;
    if (ethernet) {
        m_block.setDefaults();
        buffer.put8(parameterArea, startMark);
        m_block.set16(TDual_Block::Start_Mark, startMark);
        header = parameterArea + 1;
    }
    const std::size_t nodeRecordSize = ethernet ? 29 : 20;
    const std::size_t variableRecordSize = 30;
    const std::uint8_t timePointSize = ethernet ? 6 : 5;
    buffer.put32(header, static_cast<std::uint32_t>(header + 12));

    NodeReadRules rules;
    rules.enableTest = NodeReadRules::EnableTest::IntegerIsOne;
    rules.accessNumber = ethernet;
    rules.manufacturerData = ethernet;
    rules.postOperation = ethernet;
    NetworkNodes read;
    if (m_docs.hasMBus()) read = NodeReader::read(m_docs.mbusRoot(), rules, m_leftOut);
    auto& nodes = read.wired;
    const std::size_t variables = RecordAddresses::checkLimits(nodes);

    RecordAddresses::assign(nodes, header + 12, nodeRecordSize, variableRecordSize);

    ValueMemoryLayout memory;
    for (auto& node : nodes) {
        for (auto& v : node.Vars) {
            const bool timePoint =
                v.Type_Of_Data == TVariabile::TypeTimePoint && (v.Options & TVariabile::OptTimePointRegs);
            v.slot = SlotLayout::of(v.Dimension, v.Length, v.Options, timePoint, timePointSize);
        }
        memory.place(node, ethernet);
    }

    ImageCursor out(buffer, header + 12);
    for (const auto& node : nodes) {
        ImageRecords::nodeHead(out, node);
        if (!ethernet) continue;
        out.u8(node.Cut_After);
        out.u16(node.Mamu_Spec_Data);
        out.u8(node.MSD_Length);
        out.u8(node.MSD_Offset);
        out.u16(node.Address_Arr_Calcolato);
        out.u16(node.Access_Number);
    }
    RecordAddresses::writeVariablesAndMap(buffer, out, nodes, header, ethernet);

    if (m_docs.hasParGen()) {
        const ParGenValues pg(m_docs.parGenRoot(), m_leftOut);
        static constexpr std::array<const char*, 12> kAddress{pargen::IP_1, pargen::IP_2, pargen::IP_3, pargen::IP_4,
                                                              pargen::SM_1, pargen::SM_2, pargen::SM_3, pargen::SM_4,
                                                              pargen::GA_1, pargen::GA_2, pargen::GA_3, pargen::GA_4};
        std::array<std::uint8_t, 12> address{};
        for (std::size_t i = 0; i < address.size(); ++i) address[i] = low8(pg.required(kAddress[i]));
        const std::int32_t gatEnable = pg.required(pargen::Gat_Enable);
        const std::int32_t port = pg.required(pargen::TCP_Port);
        const std::int32_t timeout = pg.numberOr(pargen::TCP_Conn_TimeOut, 2);
        const std::int32_t meterBaud = pg.required(pargen::Meter_Baud);
        const std::int32_t meterPar = pg.required(pargen::Meter_Par);
        const std::int32_t requestType = pg.required(pargen::Meter_Req_Type);
        const std::int32_t delay = pg.required(pargen::Meter_Req_Delay);

        out.bytes(address.data(), address.size());
        out.u8(low8(gatEnable));
        out.u16(static_cast<std::uint32_t>(port));
        out.u8(low8(meterBaud));
        out.u8(low8(meterPar));
        out.u8(low8(requestType));
        out.u16(static_cast<std::uint32_t>(delay));
        out.u8(static_cast<std::uint32_t>(nodes.size()));
        out.u16(static_cast<std::uint32_t>(variables));
        out.u8(low8(pg.numberOr(pargen::Node_State, 255)));

        if (ethernet) {
            auto& b = m_block;
            const std::uint32_t baud = meterBaudRate(meterBaud);
            const auto parity = static_cast<std::uint32_t>(meterPar > 0 ? meterPar + 1 : meterPar);
            b.set32(TDual_Block::Meter_Baud, baud);
            b.set32(TDual_Block::Meter_Baud_2, baud);
            b.set16(TDual_Block::Meter_Parity, parity);
            b.set16(TDual_Block::Meter_Parity_2, parity);
            for (std::size_t i = 0; i < 4; ++i) {
                b.set8(TDual_Block::IP_Address + i, address[i]);
                b.set8(TDual_Block::Subnet_Mask + i, address[4 + i]);
                b.set8(TDual_Block::Gateway + i, gatEnable == 0 ? 255 : address[8 + i]);
            }
            b.set16(TDual_Block::TCP_Port, static_cast<std::uint32_t>(port));
            b.set16(TDual_Block::TCP_Port_2, static_cast<std::uint32_t>(port));
            b.set32(TDual_Block::TCP_Timeout_ms, static_cast<std::uint32_t>(timeout) * 60000u);
            std::uint32_t fixC = pg.textIs(pargen::Enable_Use_Fix_C_Field, "1") ? 128 : 0;
            const auto fixValue = pg.text(pargen::Use_Fix_C_Field_Value);
            pg.noteIfNotANumber(pargen::Use_Fix_C_Field_Value, "0");
            fixC += (!pg.number(pargen::Use_Fix_C_Field_Value) || *fixValue == "0") ? 91 : 123;
            b.set32(TDual_Block::Fix_C_Field, fixC);
            if (deviceCapabilities(m_deviceType).exceptionUntilFirstRead && requestType == 0 &&
                pg.textIs(pargen::Reply_Exception_Until_First_Read, "1"))
                b.set8(TDual_Block::Exception_Until_First_Read, 1);
        }
    }

    if (ethernet) {
        buffer.putBytes(0, m_block.bytes().data(), TDual_Block::size);
        buffer.putZeros(TDual_Block::size, parameterArea - 4 - TDual_Block::size);
        buffer.put32(parameterArea - 4, m_block.byteSum());
    }
    m_compiled = std::move(read);
    return out.position();
}

}  // namespace cardenor::image
