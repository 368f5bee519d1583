#include "image/NetworkImageWriter.h"

#include <array>

#include "base/DeviceCapabilities.h"
#include "common/ParGenElements.h"
#include "image/CodeTables.h"
#include "image/FormatLimits.h"
#include "image/ImageBuildError.h"
#include "image/ImageCursor.h"
#include "image/ImageRecords.h"
#include "image/NodeReader.h"
#include "image/ParGenValues.h"
#include "image/ValueMemoryLayout.h"

namespace cardenor::image {

namespace {

std::size_t variableCount(const std::vector<TNodo>& nodes) {
    std::size_t n = 0;
    for (const auto& node : nodes) n += node.Vars.size();
    return n;
}

std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

bool NetworkImageWriter::wirePortPresent() const {
    // Types 1, 2 and 3 always have their wired M-Bus port; so has the second brand's edition
    // of type 1, whose network holds only wired nodes.
    if (deviceCapabilities(m_deviceType).wiredPortAlways) return true;
    if (!m_docs.hasParGen()) return false;
    return ParGenValues(m_docs.parGenRoot(), m_leftOut).numberOr(pargen::Sel_Dev_MBus_Present, 0) == 1;
}

std::size_t NetworkImageWriter::Write_Network_Image(std::uint32_t baseAddress, std::size_t start, ImageBuffer& buffer) {
    const auto address = [baseAddress](std::uint64_t pos) { return static_cast<std::uint32_t>(baseAddress + pos); };

    m_parameters.set8(TPar_Block::Key_Count, 0);
    buffer.put8(start, startMark);
    buffer.put32(start + 1, address(start + headerSize));

    NodeReadRules rules;
    rules.nodeTypes = true;
    rules.wiredNodes = wirePortPresent();
    rules.radio = deviceCapabilities(m_deviceType).wirelessMBus;
    NetworkNodes nodes;
    if (m_docs.hasMBus()) nodes = NodeReader::read(m_docs.mbusRoot(), rules, m_leftOut);

    FormatLimits::checkNodeCount(nodes.wired.size(), "wired nodes");
    if (nodes.wireless.size() > KeyTable::capacity)
        throw ImageBuildError("The network has " + std::to_string(nodes.wireless.size()) +
                              " enabled wireless nodes; the converter's key table holds at most " +
                              std::to_string(KeyTable::capacity) + ".");
    for (std::size_t i = 0; i < nodes.keys.size(); ++i) m_keys.setEntry(i, nodes.keys[i]);
    m_parameters.set8(TPar_Block::Key_Count, static_cast<std::uint32_t>(nodes.keys.size()));
    FormatLimits::checkMapEntries(variableCount(nodes.wired), "wired register map");
    FormatLimits::checkMapEntries(variableCount(nodes.wireless), "wireless register map");

    // Image addresses: node tables, then the variable records node by node, then unit texts.
    std::uint64_t a = std::uint64_t{baseAddress} + start + headerSize + nodeRecordSize * nodes.wired.size();
    buffer.put32(start + 13, static_cast<std::uint32_t>(a));
    a += nodeRecordSize * nodes.wireless.size();
    for (auto* list : {&nodes.wired, &nodes.wireless})
        for (auto& node : *list) {
            FormatLimits::checkVariableCount(node.Vars.size(), node.label);
            node.Add = static_cast<std::uint32_t>(a);
            a += variableRecordSize * node.Vars.size();
        }
    for (auto* list : {&nodes.wired, &nodes.wireless})
        for (auto& node : *list)
            for (auto& v : node.Vars) {
                v.Address_VIF_ASCII = static_cast<std::uint32_t>(a);
                a += v.Len_VIF_ASCII;
            }

    // Value memory: a time point in registers takes 6 bytes.
    ValueMemoryLayout memory;
    for (auto* list : {&nodes.wired, &nodes.wireless})
        for (auto& node : *list) {
            for (auto& v : node.Vars) {
                const bool timePoint =
                    v.Type_Of_Data == TVariabile::TypeTimePoint && (v.Options & TVariabile::OptTimePointRegs);
                v.slot = SlotLayout::of(v.Dimension, v.Length, v.Options, timePoint, 6);
            }
            memory.place(node, true);
        }

    ImageCursor out(buffer, start + headerSize);
    for (const auto* list : {&nodes.wired, &nodes.wireless})
        for (const auto& node : *list) {
            ImageRecords::nodeHead(out, node);
            out.u8(node.Cut_After);
            out.u16(node.Mamu_Spec_Data);
            out.u8(node.MSD_Length);
            out.u8(node.MSD_Offset);
            out.u16(node.Address_Arr_Calcolato);
            out.u16(node.RSSI);
            out.u16(node.Access_Number);
        }
    for (const auto* list : {&nodes.wired, &nodes.wireless})
        for (const auto& node : *list)
            for (const auto& v : node.Vars) {
                ImageRecords::variableHead(out, v);
                out.u16(v.Position);
                out.u8(v.Post_Ope);
            }
    ImageRecords::unitTexts(out, nodes.wired);
    ImageRecords::unitTexts(out, nodes.wireless);

    buffer.put32(start + 5, address(out.position()));
    for (const auto& node : nodes.wired)
        for (const auto& v : node.Vars) ImageRecords::mapEntry(out, node, v, true);
    buffer.put32(start + 17, address(out.position()));
    for (const auto& node : nodes.wireless)
        for (const auto& v : node.Vars) ImageRecords::mapEntry(out, node, v, true);
    buffer.put32(start + 9, address(out.position()));

    if (m_docs.hasParGen()) writeGeneralParameters(out, nodes);
    m_compiled = std::move(nodes);
    return out.position();
}

void NetworkImageWriter::writeGeneralParameters(ImageCursor& out, const NetworkNodes& nodes) {
    const ParGenValues pg(m_docs.parGenRoot(), m_leftOut);
    const DeviceCapabilities& can = deviceCapabilities(m_deviceType);
    auto& par = m_parameters;

    // Ethernet addressing. The section keeps the gateway as stored; the record holds
    // 255.255.255.255 when no gateway is in use.
    const auto& kIp = pargen::kIpAddress;
    const auto& kSm = pargen::kSubnetMask;
    const auto& kGa = pargen::kGateway;
    std::array<std::uint8_t, 4> ip{}, sm{}, ga{};
    for (std::size_t i = 0; i < 4; ++i) ip[i] = low8(pg.required(kIp[i]));
    for (std::size_t i = 0; i < 4; ++i) sm[i] = low8(pg.required(kSm[i]));
    for (std::size_t i = 0; i < 4; ++i) ga[i] = low8(pg.required(kGa[i]));
    const std::int32_t gatEnable = pg.required(pargen::Gat_Enable);
    out.bytes(ip.data(), 4);
    out.bytes(sm.data(), 4);
    out.bytes(ga.data(), 4);
    out.u8(low8(gatEnable));
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t gateway = gatEnable == 0 ? 255 : ga[i];
        par.set8(TPar_Block::IP_Address + i, ip[i]);
        par.set8(TPar_Block::IP_Address_Copy + i, ip[i]);
        par.set8(TPar_Block::Subnet_Mask + i, sm[i]);
        par.set8(TPar_Block::Subnet_Mask_Copy + i, sm[i]);
        par.set8(TPar_Block::Gateway + i, gateway);
        par.set8(TPar_Block::Gateway_Copy + i, gateway);
    }

    // Modbus TCP.
    std::uint32_t port = 502;
    if (can.modbusTcp) {
        port = static_cast<std::uint32_t>(pg.required(pargen::TCP_Port));
        const auto minutes = static_cast<std::uint32_t>(pg.numberOr(pargen::TCP_Conn_TimeOut, 2));
        par.set32(TPar_Block::TCP_Timeout_ms, minutes * 60000u);
    }
    out.u16(port);
    par.set16(TPar_Block::TCP_Port, port);
    par.set16(TPar_Block::TCP_Port_2, port);

    // The wired meter bus.
    const std::int32_t meterBaud = pg.required(pargen::Meter_Baud);
    out.u8(low8(meterBaud));
    par.setPortBaud(TPar_Block::MeterPort, meterBaudRate(meterBaud));
    const std::int32_t meterPar = pg.required(pargen::Meter_Par);
    out.u8(low8(meterPar));
    par.setPortParity(TPar_Block::MeterPort, parityCode(meterPar));

    if (can.requestTypeInNetwork) {
        const std::int32_t requestType = pg.required(pargen::Meter_Req_Type);
        out.u8(low8(requestType));
        if (can.exceptionUntilFirstRead && requestType == 0 && pg.textIs(pargen::Reply_Exception_Until_First_Read, "1"))
            par.set8(TPar_Block::Exception_Until_First_Read, 1);
    } else {
        out.u8(0);
    }

    const std::int32_t delay = pg.required(pargen::Meter_Req_Delay);
    out.u16(static_cast<std::uint32_t>(delay));
    out.u8(static_cast<std::uint32_t>(nodes.wired.size()));
    out.u16(static_cast<std::uint32_t>(variableCount(nodes.wired)));
    out.u8(low8(pg.numberOr(pargen::Node_State, 255)));

    std::uint32_t fixC = pg.textIs(pargen::Enable_Use_Fix_C_Field, "1") ? 128 : 0;
    const auto fixValue = pg.text(pargen::Use_Fix_C_Field_Value);
    pg.noteIfNotANumber(pargen::Use_Fix_C_Field_Value, "0");
    fixC += (!pg.number(pargen::Use_Fix_C_Field_Value) || *fixValue == "0") ? 91 : 123;
    par.set32(TPar_Block::Fix_C_Field, fixC);

    out.u8(static_cast<std::uint32_t>(nodes.wireless.size()));
    out.u16(static_cast<std::uint32_t>(variableCount(nodes.wireless)));
    out.u32(static_cast<std::uint32_t>(delay));

    // The Modbus serial slave.
    if (can.serialSlaveInNetwork) {
        par.setPortBaud(TPar_Block::ModbusPort, modbusBaudRate(pg.requiredElement(pargen::Mod_Baud, 7)));
        par.setPortParity(TPar_Block::ModbusPort, parityCode(pg.requiredElement(pargen::Mod_Par, 0)));
        par.set32(TPar_Block::Mod_Id, low8(pg.requiredElement(pargen::Mod_Id, 1)));
        const auto stopBit = pg.number(pargen::Mod_StopBit);
        pg.noteIfNotANumber(pargen::Mod_StopBit, "0");
        std::int64_t stopBits = stopBit ? std::int64_t{*stopBit} + 1 : 1;
        if (stopBits > 2) stopBits = 1;
        par.setPortStopBits(TPar_Block::ModbusPort, static_cast<std::uint32_t>(stopBits));
        par.set8(TPar_Block::Slave_Interface, 4);
    }

    // Wireless M-Bus receiver and general options.
    par.set8(TPar_Block::Radio_Mode, radioModeCode(pg.numberOr(pargen::wMBus_Mode, -1, "0")));
    par.set8(TPar_Block::Radio_Channel, low8(pg.numberOr(pargen::wMBus_Radio_Channel, 0)));
    par.set8(TPar_Block::Float_Words_Order, low8(pg.numberOr(pargen::MBus_Convert_Float_Option_Words_Order, 0)));
    par.set32(TPar_Block::Meter_Ext_Timeout,
              static_cast<std::uint32_t>(pg.numberOr(pargen::Meter_Extention_TimeOut, 0)));
    par.set8(TPar_Block::Reset_24H, pg.textIs(pargen::Reset_24H, "1") ? 1 : 0);

    if (can.tcpSlaveInterface) par.set8(TPar_Block::Slave_Interface, 2);
    par.setPortBaud(TPar_Block::FixedPort, 19200);
    par.setPortParity(TPar_Block::FixedPort, 0);
    par.setPortStopBits(TPar_Block::FixedPort, 1);
    par.setPortDataBits(TPar_Block::FixedPort, 8);
    par.set8(TPar_Block::Radio_Settings + 0, 3);
    par.set8(TPar_Block::Radio_Settings + 1, 5);
    par.set8(TPar_Block::Radio_Settings + 2, 5);

    if (can.dhcp) par.set16(TPar_Block::DHCP, pg.textIs(pargen::Eth_Conn_DHCP_Cable, "1") ? 1 : 0);
}

}  // namespace cardenor::image
