#include <gtest/gtest.h>

#include <stdexcept>

#include "base/AppState.h"
#include "base/DeviceCapabilities.h"
#include "base/DeviceCatalog.h"

using namespace cardenor;

TEST(DeviceCatalog, RowsPerType) {
    struct Case {
        int type;
        const char* code;
        const char* version;
        const char* title;
        bool scan, link, internet;
        int scanCode, wireless;
    } cases[] = {
        {1, "SW83220", "2.407", "Tarvix - Configurator SW83220 - M-Bus / Modbus TCP ", true, true, true, 1, 0},
        {1001, "SW83220", "2.407", "Brontix - Configurator SW83220 - M-Bus / Modbus TCP ", false, false, false, 0, 0},
        {2, "SW83210", "3.215", "Tarvix - Configurator SW83210 - M-Bus / Modbus ", true, true, true, 0, 0},
        {3, "SW83240", "2.012", "Tarvix - Configurator SW83240 - M-Bus Multi-Master / Modbus ", true, true, true, 9, 0},
        {4, "SW83230", "3.000", "Tarvix - Configurator SW83230 - Modbus  Slave /  M-Bus Master ", false, true, true, 5,
         0},
        {5, "SW83250", "3.000", "Tarvix - Configurator SW83250 - M-Bus / Modbus ", false, true, true, 0, 0},
        {6, "SW83260", "1.522", "Tarvix - Configurator SW83260 - wM-Bus / M-Bus / Modbus Slave ", true, true, true, 13,
         1},
        {7, "SW83270", "1.523", "Tarvix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave ", true, true, true,
         14, 1},
        {1007, "SW83270", "1.523", "Brontix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave ", true, false,
         false, 0, 1},
    };
    ASSERT_EQ(deviceCatalog().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto& row = deviceModel(c.type);
        EXPECT_EQ(row.SW_Code, c.code);
        EXPECT_EQ(row.version, c.version);
        EXPECT_EQ(row.Title_Text, c.title);
        EXPECT_EQ(row.scanDecodeButton, c.scan);
        EXPECT_EQ(row.webLink, c.link);
        EXPECT_EQ(row.internetOptions, c.internet);
        EXPECT_EQ(Scan_Device_Code(c.type), c.scanCode);
        EXPECT_EQ(Is_Wireless_Model(c.type), c.wireless);
        const AppState state(c.type);
        EXPECT_EQ(state.Title_Text, c.title);
        EXPECT_EQ(state.SW_Desc, row.SW_Desc);
    }
    EXPECT_EQ(deviceModel(4).SW_Desc, "Modbus  Slave /  M-Bus Master - Converter");
}

TEST(DeviceCatalog, UpdatePathPerTypeAndVariant) {
    for (int type : {4, 5}) EXPECT_FALSE(usesEthernetUpdate(type, 1)) << type;
    for (int type : {6, 7, 1007}) EXPECT_TRUE(usesEthernetUpdate(type, 0)) << type;
    for (int type : {1, 1001, 2, 3}) {
        EXPECT_TRUE(usesEthernetUpdate(type, 1)) << type;
        EXPECT_FALSE(usesEthernetUpdate(type, 0)) << type;
        EXPECT_FALSE(usesEthernetUpdate(type, 2)) << type;
        EXPECT_EQ(deviceModel(type).variants.size(), 2u);
    }
}

TEST(DeviceCatalog, OnlyTheNineTypesAreValid) {
    for (int type : {0, 8, 1000, 1002, 1008, -7}) {
        EXPECT_FALSE(isValidDeviceType(type));
        EXPECT_THROW(deviceModel(type), std::invalid_argument);
    }
}

// What each model has, as the documents, the image compiler and the windows read it.
TEST(DeviceCatalog, CapabilitiesPerType) {
    struct Case {
        int type;
        bool wiredPortAlways, wirelessMBus, pollsFixedCyclic, passivePolling, ethernetByVariant, modbusTcp,
            tcpSlaveInterface, serialSlaveInNetwork, requestTypeInNetwork, exceptionUntilFirstRead, dhcp, dualProcessor,
            nodeFieldsAlways;
    } cases[] = {
        // type  wired  radio  cyclic passive byVar  tcp    tcpIf  serNet reqNet except dhcp   dual   nodeF
        {1, true, false, false, false, false, true, true, false, true, true, true, true, false},
        {1001, true, false, false, false, false, true, false, false, false, false, true, true, false},
        {2, true, false, false, true, true, false, false, true, true, false, false, false, true},
        {3, true, false, false, true, true, false, false, true, true, false, false, false, true},
        {4, false, false, false, false, false, false, false, false, false, false, false, false, false},
        {5, false, false, false, false, false, false, false, false, false, false, false, false, false},
        {6, false, true, true, false, false, false, false, true, false, false, false, false, true},
        {7, false, true, true, false, false, true, true, false, false, false, false, false, true},
        {1007, false, true, true, false, false, true, true, false, false, false, false, false, true},
    };
    ASSERT_EQ(deviceCatalog().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(isValidDeviceType(c.type));
        const DeviceCapabilities& can = deviceCapabilities(c.type);
        EXPECT_EQ(can.wiredPortAlways, c.wiredPortAlways);
        EXPECT_EQ(can.wirelessMBus, c.wirelessMBus);
        EXPECT_EQ(can.pollsFixedCyclic, c.pollsFixedCyclic);
        EXPECT_EQ(can.passivePolling, c.passivePolling);
        EXPECT_EQ(can.ethernetByVariant, c.ethernetByVariant);
        EXPECT_EQ(can.modbusTcp, c.modbusTcp);
        EXPECT_EQ(can.tcpSlaveInterface, c.tcpSlaveInterface);
        EXPECT_EQ(can.serialSlaveInNetwork, c.serialSlaveInNetwork);
        EXPECT_EQ(can.requestTypeInNetwork, c.requestTypeInNetwork);
        EXPECT_EQ(can.exceptionUntilFirstRead, c.exceptionUntilFirstRead);
        EXPECT_EQ(can.dhcp, c.dhcp);
        EXPECT_EQ(can.dualProcessor, c.dualProcessor);
        EXPECT_EQ(can.nodeFieldsAlways, c.nodeFieldsAlways);
        // The wireless models are the ones the main window hands to Scan & Decode as wireless.
        EXPECT_EQ(can.wirelessMBus, Is_Wireless_Model(c.type) == 1);
    }
}

TEST(DeviceCatalog, UnknownTypeHasNoCapabilities) {
    for (const int type : {0, 8, 1002, -1}) {
        SCOPED_TRACE(type);
        const DeviceCapabilities& can = deviceCapabilities(type);
        EXPECT_FALSE(can.wiredPortAlways || can.wirelessMBus || can.pollsFixedCyclic || can.passivePolling ||
                     can.ethernetByVariant || can.modbusTcp || can.tcpSlaveInterface || can.serialSlaveInNetwork ||
                     can.requestTypeInNetwork || can.exceptionUntilFirstRead || can.dhcp || can.dualProcessor ||
                     can.nodeFieldsAlways);
    }
}
