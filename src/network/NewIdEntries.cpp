#include "network/NewIdEntries.h"

#include "common/NumberText.h"
#include "network/NetworkCodeTables.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {

std::int32_t number(const std::string& text) { return parseInt32(text).value_or(0); }

PasteBlock blockOf(const TVariabile& v) {
    PasteBlock b;
    b.Modbus_Register = std::to_string(v.Modbus_Register);
    b.Modbus_Scale = std::to_string(v.Modbus_Scale);
    b.TP_Mod_Year = std::to_string(v.TP_Mod_Year);
    b.Description = v.Description;
    b.usesTimePoint = v.Type_Of_Data == codes::kTypeTimePoint && v.TP_Mod_Regs;
    b.Enable = v.Enable;
    return b;
}

TVariabile withRegisters(const TVariabile& copy, const PasteBlock& block) {
    TVariabile v = copy;
    v.Modbus_Register = number(block.Modbus_Register);
    v.Modbus_Scale = number(block.Modbus_Scale);
    v.TP_Mod_Year = number(block.TP_Mod_Year);
    return v;
}

}  // namespace

NewIdEntries NewIdEntries::forVariable(const TVariabile& copy) {
    NewIdEntries e;
    e.Form_Type = 2;
    e.blocks.push_back(blockOf(copy));
    return e;
}

NewIdEntries NewIdEntries::forNode(const TNodo& copy, int deviceType) {
    NewIdEntries e;
    const bool wireless = isWirelessNode(copy, deviceType);
    e.Form_Type = wireless ? 3 : 1;
    e.Node_ID_Type = copy.Node_ID_Type == 1 ? 1 : 0;
    e.Node_Pri = std::to_string(copy.Node_Pri);
    e.Node_Sec = std::to_string(copy.Node_Sec);
    e.wMBus_Add = copy.wMBus_Add;
    e.Node_State = std::to_string(copy.Node_State);
    e.Ident_Num = std::to_string(copy.Ident_Num);
    e.RSSI = std::to_string(copy.RSSI);
    for (const auto& v : copy.Var_List) e.blocks.push_back(blockOf(v));
    e.nodeDescription = copy.Description;
    e.nodeEnabled = copy.Enable == 1;
    return e;
}

TVariabile NewIdEntries::pastedVariable(const TVariabile& copy) const {
    return blocks.empty() ? copy : withRegisters(copy, blocks.front());
}

TNodo NewIdEntries::pastedNode(const TNodo& copy, int deviceType) const {
    TNodo n = copy;  // Enable, Description, SND_NKE, reset, BCD, swap, list type, cut, MSD, access number
    n.Var_List.clear();
    n.Node_State = number(Node_State);
    n.Ident_Num = number(Ident_Num);
    n.Node_ID_Type = Node_ID_Type == 1 ? 1 : 0;
    const bool wireless = isWirelessNode(copy, deviceType);
    if (!wireless) {
        n.Node_Pri = number(Node_Pri);
        n.Node_Sec = number(Node_Sec);
    }
    if (hasWirelessMBus(deviceType)) {
        n.RSSI = number(RSSI);
        if (wireless) n.wMBus_Add = wMBus_Add;
    } else {
        n.MBus_Type = 1;
    }
    for (std::size_t i = 0; i < copy.Var_List.size(); ++i)
        n.Var_List.push_back(i < blocks.size() ? withRegisters(copy.Var_List[i], blocks[i]) : copy.Var_List[i]);
    return n;
}

std::string NewIdEntries::pastedNodeLabel(const TNodo& copy) const {
    if (Form_Type == 3) return wirelessNodeLabel(wMBus_Add, copy.Description);
    return wiredNodeLabel(Node_ID_Type == 1 ? Node_Sec : Node_Pri, copy.Description);
}

}  // namespace cardenor
