#include "network/NodePanel.h"

#include "common/NumberText.h"
#include "network/NetworkDocumentReader.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {
std::int32_t number(const std::string& text) { return parseInt32(text).value_or(0); }
std::uint8_t byteOf(const std::string& text) { return static_cast<std::uint8_t>(number(text)); }
}  // namespace

bool NodePanel::isWireless(int deviceType) const { return hasWirelessMBus(deviceType) && MBus_Type == 0; }

NodePanel NodePanel::fromNode(const TNodo& n, int deviceType) {
    NodePanel p;
    p.Enable = n.Enable == 1;
    p.Description = n.Description;
    p.MBus_Type = isWirelessNode(n, deviceType) ? 0 : 1;
    p.Node_ID_Type = n.Node_ID_Type == 1 ? 1 : 0;
    p.Node_Pri = std::to_string(n.Node_Pri);
    p.Node_Sec = std::to_string(n.Node_Sec);
    p.Node_State = std::to_string(n.Node_State);
    p.Ident_Num = std::to_string(n.Ident_Num);
    p.BCDtoINT_IN = n.BCDtoINT_IN == 1;
    p.Swap_Ident = n.Swap_Ident;
    p.Send_SNK = n.Send_SNK == 1;
    p.Reset_App = n.Reset_App == 1;
    p.Var_List_Type = n.Var_List_Type;
    p.Cut_After = n.Cut_After;
    p.Manufacturer_Spec = std::to_string(n.Manufacturer_Spec);
    p.MSD_Length = std::to_string(n.MSD_Length);
    p.MSD_Offset = std::to_string(n.MSD_Offset);
    p.Access_Number = std::to_string(n.Access_Number);
    p.wMBus_ManID = n.wMBus_ManID;
    p.wMBus_Add = n.wMBus_Add;
    p.wMBus_Ver = n.wMBus_Ver;
    p.wMBus_DevType = n.wMBus_DevType;
    p.wMBus_En_Key = n.wMBus_En_Key == 1;
    p.wMBus_Key = n.wMBus_Key;
    p.wMBus_NodeState = p.Node_State;
    p.wMBus_Ident = p.Ident_Num;
    p.wMBus_RSSI = std::to_string(n.RSSI);
    p.wMBus_Access_Number = p.Access_Number;
    p.wMBus_Conv_BCD = p.BCDtoINT_IN;
    p.wMBus_Swap_Ident = p.Swap_Ident;
    p.wMBus_VarList = p.Var_List_Type;
    return p;
}

NodePanel NodePanel::defaults(int deviceType) { return fromNode(NetworkDocumentReader::defaultNode(), deviceType); }

TNodo NodePanel::toNode(int deviceType) const {
    TNodo n;
    n.Enable = Enable ? 1 : 0;
    n.Description = Description;
    n.Node_Pri = number(Node_Pri);
    n.Node_Sec = number(Node_Sec);
    n.Send_SNK = Send_SNK ? 1 : 0;
    n.Reset_App = Reset_App ? 1 : 0;
    n.Node_State = number(Node_State);
    n.Ident_Num = number(Ident_Num);
    n.BCDtoINT_IN = BCDtoINT_IN ? 1 : 0;
    n.Swap_Ident = Swap_Ident;
    n.Node_ID_Type = Node_ID_Type == 1 ? 1 : 0;
    n.Var_List_Type = static_cast<std::uint8_t>(Var_List_Type);
    n.Cut_After = static_cast<std::uint8_t>(Cut_After);
    n.Manufacturer_Spec = number(Manufacturer_Spec);
    n.MSD_Length = byteOf(MSD_Length);
    n.MSD_Offset = byteOf(MSD_Offset);
    n.Access_Number = number(Access_Number);
    if (!hasWirelessMBus(deviceType)) {
        n.MBus_Type = 1;
        return n;
    }
    n.MBus_Type = MBus_Type == 0 ? 0 : 1;
    n.wMBus_ManID = wMBus_ManID;
    n.wMBus_Add = wMBus_Add;
    n.wMBus_Ver = wMBus_Ver;
    n.wMBus_DevType = wMBus_DevType;
    n.wMBus_En_Key = wMBus_En_Key ? 1 : 0;
    n.wMBus_Key = wMBus_Key;
    if (n.MBus_Type == 0) {
        n.Node_State = number(wMBus_NodeState);
        n.Ident_Num = number(wMBus_Ident);
        n.RSSI = number(wMBus_RSSI);
        n.BCDtoINT_IN = wMBus_Conv_BCD ? 1 : 0;
        n.Swap_Ident = wMBus_Swap_Ident;
        n.Var_List_Type = static_cast<std::uint8_t>(wMBus_VarList);
        n.Access_Number = number(wMBus_Access_Number);
    }
    return n;
}

}  // namespace cardenor
