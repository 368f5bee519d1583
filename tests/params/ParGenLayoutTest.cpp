// Groups and rows per type, variant and wired M-Bus.
#include <gtest/gtest.h>

#include "params/ParGenLayout.h"

using cardenor::ParGenGroup;
using cardenor::parGenLayout;
using cardenor::ParGenRow;
using G = ParGenGroup;
using R = ParGenRow;

namespace {

std::vector<G> groups(int type, int variant, bool present) {
    std::vector<G> out;
    for (const auto& g : parGenLayout(type, variant, present)) out.push_back(g.group);
    return out;
}

std::vector<R> rows(int type, int variant, bool present, G group) {
    for (const auto& g : parGenLayout(type, variant, present))
        if (g.group == group) return g.rows;
    return {};
}

int caption(int type, int variant, bool present, G group) {
    for (const auto& g : parGenLayout(type, variant, present))
        if (g.group == group) return g.captionIndex;
    return -2;
}

}  // namespace

TEST(ParGenLayout, Type1ByVariant) {
    for (const int type : {1, 1001}) {
        EXPECT_EQ(groups(type, 0, false), (std::vector<G>{G::Select_Device, G::Modbus_TCP_Slave, G::MBus}));
        EXPECT_EQ(groups(type, 1, false),
                  (std::vector<G>{G::Select_Device, G::Ethernet_Connection, G::Modbus_TCP_Slave, G::MBus}));
        EXPECT_EQ(rows(type, 0, false, G::Modbus_TCP_Slave),
                  (std::vector<R>{R::IP_Address, R::Subnet_Mask, R::Gateway, R::Port}));
        EXPECT_EQ(rows(type, 1, false, G::Modbus_TCP_Slave),
                  (std::vector<R>{R::IP_Address, R::Subnet_Mask, R::Gateway, R::Port, R::Conn_TimeOut, R::Reset_24h}));
        EXPECT_EQ(rows(type, 0, false, G::MBus),
                  (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay, R::MBus_NodeState,
                                  R::MBus_Fix_CField, R::MBus_Exception, R::MBus_FloatOrder, R::MBus_ExtTimeOut}));
        EXPECT_EQ(caption(type, 0, false, G::Modbus_TCP_Slave), 95);
        EXPECT_EQ(caption(type, 1, false, G::Ethernet_Connection), 395);
    }
}

TEST(ParGenLayout, Types2And3ByVariant) {
    for (const int type : {2, 3}) {
        EXPECT_EQ(groups(type, 0, false), (std::vector<G>{G::Select_Device, G::Modbus_Slave, G::MBus}));
        EXPECT_EQ(groups(type, 1, false),
                  (std::vector<G>{G::Select_Device, G::Modbus_Slave, G::MBus, G::Modbus_TCP_Slave}));
        EXPECT_EQ(rows(type, 0, false, G::Modbus_Slave), (std::vector<R>{R::Mod_Serial, R::Mod_Baud, R::Mod_Parity,
                                                                         R::Mod_StopBits, R::Mod_Id, R::Mod_Protocol}));
        EXPECT_EQ(rows(type, 0, false, G::MBus),
                  (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay}));
        EXPECT_EQ(rows(type, 1, false, G::Modbus_TCP_Slave),
                  (std::vector<R>{R::IP_Address, R::Subnet_Mask, R::Gateway, R::Reset_24h}));
        EXPECT_EQ(caption(type, 1, false, G::Modbus_TCP_Slave), 354);
    }
    EXPECT_EQ(rows(2, 1, false, G::MBus),
              (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay, R::MBus_NodeState,
                              R::MBus_Fix_CField, R::MBus_FloatOrder, R::MBus_ExtTimeOut}));
    EXPECT_EQ(rows(3, 1, false, G::MBus),
              (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay, R::MBus_NodeState}));
}

TEST(ParGenLayout, Types4And5) {
    EXPECT_EQ(groups(4, 0, false), (std::vector<G>{G::Modbus_Slave, G::MBus}));
    EXPECT_EQ(rows(4, 0, false, G::MBus),
              (std::vector<R>{R::MBus_Serial, R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay}));
    EXPECT_EQ(rows(4, 0, false, G::Modbus_Slave).size(), 6u);
    EXPECT_EQ(groups(5, 0, false), (std::vector<G>{G::Modbus_Slave, G::MBus}));
    // No Serial row; Stop Bits shown in its own row (left to the implementer).
    EXPECT_EQ(rows(5, 0, false, G::Modbus_Slave),
              (std::vector<R>{R::Mod_Baud, R::Mod_Parity, R::Mod_StopBits, R::Mod_Id, R::Mod_Protocol}));
    EXPECT_EQ(rows(5, 0, false, G::MBus), (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay}));
    // The variant does not matter to types without one.
    EXPECT_EQ(groups(4, 1, true), groups(4, 0, false));
}

TEST(ParGenLayout, Type6ByWiredMBus) {
    const std::vector<G> all = {G::Sel_Dev_Wire_Present, G::Modbus_Slave, G::wMBus, G::MBus, G::Modbus_TCP_Slave};
    EXPECT_EQ(groups(6, 0, false), all);
    EXPECT_EQ(groups(6, 0, true), all);
    EXPECT_EQ(rows(6, 0, false, G::Modbus_Slave),
              (std::vector<R>{R::Mod_Serial, R::Mod_Baud, R::Mod_Parity, R::Mod_StopBits, R::Mod_Id}));
    EXPECT_EQ(rows(6, 0, false, G::MBus), (std::vector<R>{R::MBus_NodeState, R::MBus_FloatOrder, R::MBus_ExtTimeOut}));
    EXPECT_EQ(rows(6, 0, true, G::MBus), (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay,
                                                         R::MBus_NodeState, R::MBus_FloatOrder, R::MBus_ExtTimeOut}));
    EXPECT_EQ(rows(6, 0, true, G::Modbus_TCP_Slave),
              (std::vector<R>{R::IP_Address, R::Subnet_Mask, R::Gateway, R::Reset_24h}));
    EXPECT_EQ(caption(6, 0, true, G::Modbus_TCP_Slave), 273);
    EXPECT_EQ(caption(6, 0, true, G::Sel_Dev_Wire_Present), -1);
}

TEST(ParGenLayout, Type7ByWiredMBus) {
    for (const int type : {7, 1007}) {
        const std::vector<G> all = {G::Sel_Dev_Wire_Present, G::Modbus_TCP_Slave, G::wMBus, G::MBus};
        EXPECT_EQ(groups(type, 0, false), all);
        EXPECT_EQ(rows(type, 0, false, G::Modbus_TCP_Slave),
                  (std::vector<R>{R::IP_Address, R::Subnet_Mask, R::Gateway, R::Port, R::Conn_TimeOut, R::Reset_24h}));
        EXPECT_EQ(rows(type, 0, false, G::MBus),
                  (std::vector<R>{R::MBus_NodeState, R::MBus_FloatOrder, R::MBus_ExtTimeOut}));
        EXPECT_EQ(rows(type, 0, true, G::MBus),
                  (std::vector<R>{R::MBus_Baud, R::MBus_Parity, R::MBus_Polls, R::MBus_Delay, R::MBus_NodeState,
                                  R::MBus_FloatOrder, R::MBus_ExtTimeOut}));
        EXPECT_EQ(rows(type, 0, true, G::wMBus), (std::vector<R>{R::wMBus_Mode, R::wMBus_Channel}));
    }
}

TEST(ParGenLayout, ChoiceEntries) {
    EXPECT_EQ(cardenor::radioChannelEntries().size(), 9u);
    EXPECT_EQ(cardenor::protocolEntries().back(), "ASCII");
    EXPECT_EQ(cardenor::selectDeviceEntries(3).at(1), "HD83240-B2 With Ethernet Port");
    EXPECT_EQ(cardenor::selectDeviceEntries(7).at(0), "HD83220M");  // other types load type 1's entries
    EXPECT_EQ(cardenor::selectDeviceEntries(2).at(1), "HD83210-B2");
}
