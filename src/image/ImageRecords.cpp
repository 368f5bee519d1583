#include "image/ImageRecords.h"

#include "image/BcdConversion.h"

namespace cardenor::image {

void ImageRecords::nodeAddress(ImageCursor& out, const TNodo& node) {
    if (node.wireless) {
        out.be32(node.ID);
    } else if (node.ID_Type == 0) {
        out.be32(node.ID & 0xFFu);
    } else {
        out.be32(To_BCD8(node.ID));
    }
}

void ImageRecords::nodeHead(ImageCursor& out, const TNodo& node) {
    out.u8(node.ID_Type);
    nodeAddress(out, node);
    out.u16(static_cast<std::uint32_t>(node.Vars.size()));
    out.u32(node.Add);
    out.u8(node.SND_NKE);
    out.u8(node.Reset_App);
    out.u16(node.Node_State);
    out.u16(node.Ident_Num);
    out.u8(node.BCDtoINT_IN);
    out.u8(node.Swap_IN);
    out.u8(node.Var_Type);
}

std::uint16_t ImageRecords::registerOf(const TVariabile& v) {
    return v.slot.timePoint ? v.TP_Mod_Year : v.Modbus_Register;
}

std::uint16_t ImageRecords::scaleOf(const TVariabile& v) {
    return (v.Options & TVariabile::OptConvFloat) ? 0 : v.Modbus_Scale;
}

void ImageRecords::variableHead(ImageCursor& out, const TVariabile& v) {
    out.u8(v.Type_Of_Data);
    out.u8(v.Function_Field);
    out.u8(v.slot.dataCode);
    out.u16(registerOf(v));
    out.u16(v.dataOffset);
    out.u16(scaleOf(v));
    out.u16(v.statusOffset);
    out.u8(v.Unita);
    out.u32(v.Storage_Num);
    out.u32(v.Tarif);
    out.u8(v.VIFE);
    out.u8(v.Length);
    out.u8(v.Len_VIF_ASCII);
    out.u32(v.Address_VIF_ASCII);
    out.u8(v.Options);
}

void ImageRecords::mapEntry(ImageCursor& out, const TNodo& node, const TVariabile& v, bool withFlag) {
    out.u16(registerOf(v));
    out.u8(v.slot.registers);
    out.u16(v.dataOffset);
    nodeAddress(out, node);
    out.u16(scaleOf(v));
    out.u16(v.statusOffset);
    if (withFlag) out.u8(v.slot.timePoint ? 1 : 0);
}

void ImageRecords::unitTexts(ImageCursor& out, const std::vector<TNodo>& nodes) {
    for (const auto& node : nodes)
        for (const auto& v : node.Vars)
            for (auto c = v.VIF_ASCII.rbegin(); c != v.VIF_ASCII.rend(); ++c) out.u8(static_cast<std::uint8_t>(*c));
}

}  // namespace cardenor::image
