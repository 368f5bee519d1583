#include "image/SingleImageWriter.h"

#include <string>

#include "common/ParGenElements.h"
#include "image/CodeTables.h"
#include "image/ImageBuildError.h"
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

std::uint8_t SingleImageWriter::serialPortSelection() const {
    const ParGenValues pg(m_docs.parGenRoot(), m_leftOut);
    if (m_deviceType == 4) {
        // Which of the two serial ports carries the M-Bus and which the Modbus slave.
        const std::int32_t mbus = pg.required(pargen::MBUS_Ser);
        const std::int32_t modbus = pg.required(pargen::Mod_Ser);
        if (modbus == 1 && mbus == 0) return 0;
        if (modbus == 0 && mbus == 1) return 1;
        if (modbus == 0 && mbus == 0) return 2;
        return 0;
    }
    if (m_deviceType == 5) return 1;
    return low8(pg.required(pargen::Mod_Ser));
}

std::size_t SingleImageWriter::Build_Single_Image(ImageBuffer& buffer) {
    buffer.put32(0, headerSize);

    NodeReadRules rules;
    rules.enableTest = NodeReadRules::EnableTest::TextIsNotZero;
    rules.accessNumber = false;
    NetworkNodes read;
    if (m_docs.hasMBus()) read = NodeReader::read(m_docs.mbusRoot(), rules, m_leftOut);
    auto& nodes = read.wired;
    const std::size_t variables = RecordAddresses::checkLimits(nodes);

    RecordAddresses::assign(nodes, headerSize, nodeRecordSize, variableRecordSize);

    // A time point in registers: TP_Mod_Regs on a "Time Point" variable, or on any variable
    // of a node whose variables are located "By Position".
    ValueMemoryLayout memory;
    for (auto& node : nodes) {
        for (auto& v : node.Vars) {
            const bool timePoint =
                (v.Options & TVariabile::OptTimePointRegs) &&
                (v.Type_Of_Data == TVariabile::TypeTimePoint || node.Var_Type == TNodo::VarListByPosition);
            v.slot = SlotLayout::of(v.Dimension, v.Length, v.Options, timePoint, 6);
        }
        memory.place(node, true);
    }

    ImageCursor out(buffer, headerSize);
    for (const auto& node : nodes) {
        ImageRecords::nodeHead(out, node);
        out.u8(node.Cut_After);
        out.u16(node.Mamu_Spec_Data);
        out.u8(node.MSD_Length);
        out.u8(node.MSD_Offset);
        out.u16(node.Address_Arr_Calcolato);
    }
    RecordAddresses::writeVariablesAndMap(buffer, out, nodes, 0, true);

    if (m_docs.hasParGen()) {
        const ParGenValues pg(m_docs.parGenRoot(), m_leftOut);
        out.u8(serialPortSelection());
        out.u8(low8(pg.required(pargen::Mod_Baud)));
        out.u8(low8(pg.required(pargen::Mod_Par)));
        out.u8(low8(pg.required(pargen::Mod_Id)));
        const std::int32_t protocol = pg.required(pargen::Mod_Protocol);
        const int code = protocolCode(protocol);
        if (code < 0)
            throw ImageBuildError("ParGen.xml: the element \"Mod_Protocol\" holds " + std::to_string(protocol) +
                                  ", which is not one of the converter's protocols (0 to 4).");
        out.u8(static_cast<std::uint32_t>(code));
        out.u8(low8(pg.required(pargen::Meter_Baud)));
        out.u8(low8(pg.required(pargen::Meter_Par)));
        out.u8(low8(pg.required(pargen::Meter_Req_Type)));
        out.u16(static_cast<std::uint32_t>(pg.required(pargen::Meter_Req_Delay)));
        out.u8(static_cast<std::uint32_t>(nodes.size()));
        out.u16(static_cast<std::uint32_t>(variables));
    }
    m_compiled = std::move(read);
    return out.position();
}

}  // namespace cardenor::image
