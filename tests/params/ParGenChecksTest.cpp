// Controllo_Dati: the checks of every type over the field texts, first failure only.
#include <gtest/gtest.h>

#include "i18n/MessageTable.h"
#include "params/ParGenChecks.h"

using cardenor::Controllo_Dati;
using cardenor::ParGenFields;

namespace {

struct ParGenChecksTest : ::testing::Test {
    cardenor::MessageTable messages;
    // The message index of the first failing check, 0 when all pass.
    int check(const ParGenFields& f, int type) {
        const auto failure = Controllo_Dati(f, type, messages);
        if (failure) {
            EXPECT_EQ(failure->text, messages[failure->index]);
        }
        return failure ? failure->index : 0;
    }
    ParGenFields defaults(int type) { return cardenor::parGenDefaults(type); }
};

}  // namespace

TEST_F(ParGenChecksTest, DefaultsPassForEveryType) {
    for (const int type : {1, 1001, 2, 3, 4, 5, 6, 7, 1007}) {
        ParGenFields f = defaults(type);
        EXPECT_EQ(check(f, type), 0) << type;
        f.Sel_Dev = 1;
        f.Sel_Dev_MBus_Present = 1;
        EXPECT_EQ(check(f, type), 0) << type;
    }
}

TEST_F(ParGenChecksTest, MessageTextIsTheTablesText) {
    ParGenFields f = defaults(7);
    f.TCP_Port = "10000";
    const auto failure = Controllo_Dati(f, 7, messages);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->index, 122);
    EXPECT_EQ(failure->text, "Error Modbus TCP Slave!! PORT must be between 0 and 65535 and different from 0 or 10000");
    messages.set(122, "Porta sbagliata");
    EXPECT_EQ(Controllo_Dati(f, 7, messages)->text, "Porta sbagliata");
}

TEST_F(ParGenChecksTest, Type7Port) {
    ParGenFields f = defaults(7);
    for (const char* bad : {"0", "10000", "65536", "-1", "", "502 ", "abc"}) {
        f.TCP_Port = bad;
        EXPECT_EQ(check(f, 7), 122) << bad;
    }
    for (const char* good : {"1", "65535", "9999", "10001", " 502", "0x1F6", "$FFFF"}) {
        f.TCP_Port = good;
        EXPECT_EQ(check(f, 7), 0) << good;
    }
}

TEST_F(ParGenChecksTest, AddressOctetsInOrderWithTheirMessages) {
    for (const int type : {1, 1001, 7, 1007}) {
        ParGenFields f = defaults(type);
        f.IP_3 = "256";
        f.SM_1 = "-1";
        EXPECT_EQ(check(f, type), 112) << type;
        f.IP_3 = "255";
        EXPECT_EQ(check(f, type), 114);
        f.SM_1 = "0";
        f.GA_2 = "300";
        EXPECT_EQ(check(f, type), 0) << "gateway not ticked";
        f.Gat_Enable = true;
        EXPECT_EQ(check(f, type), 119);
        f.GA_2 = "0";
        f.GA_4 = "x";
        EXPECT_EQ(check(f, type), 121);
    }
    ParGenFields f = defaults(6);
    f.IP_1 = "300";
    EXPECT_EQ(check(f, 6), 286);
    f.IP_1 = "1";
    f.SM_4 = "300";
    EXPECT_EQ(check(f, 6), 293);
    f.SM_4 = "0";
    f.GA_1 = "300";
    EXPECT_EQ(check(f, 6), 0);
    f.Gat_Enable = true;
    EXPECT_EQ(check(f, 6), 294);
}

TEST_F(ParGenChecksTest, Type1AddressesCheckedAlsoWithDhcp) {
    ParGenFields f = defaults(1);
    f.Sel_Dev = 1;
    f.Eth_Conn_DHCP_Cable = true;
    f.IP_4 = "";
    EXPECT_EQ(check(f, 1), 113);
}

TEST_F(ParGenChecksTest, Type1ConnectionTimeOutOnlyWithVariant1) {
    ParGenFields f = defaults(1);
    f.TCP_Conn_TimeOut = "1";
    EXPECT_EQ(check(f, 1), 0);
    f.Sel_Dev = 1;
    EXPECT_EQ(check(f, 1), 123);
    f.TCP_Conn_TimeOut = "1441";
    EXPECT_EQ(check(f, 1), 123);
    f.TCP_Conn_TimeOut = "1440";
    EXPECT_EQ(check(f, 1), 0);
    f.TCP_Conn_TimeOut = "2";
    EXPECT_EQ(check(f, 1), 0);
}

TEST_F(ParGenChecksTest, Type7ConnectionTimeOutIsChecked) {
    // Left to the implementer: the shown and written field is checked for types 7 and 1007.
    for (const int type : {7, 1007}) {
        ParGenFields f = defaults(type);
        f.TCP_Conn_TimeOut = "1";
        EXPECT_EQ(check(f, type), 123);
        f.TCP_Conn_TimeOut = "1440";
        EXPECT_EQ(check(f, type), 0);
        f.TCP_Conn_TimeOut = "1441";
        f.TCP_Port = "0";
        EXPECT_EQ(check(f, type), 122) << "port comes first";
    }
}

TEST_F(ParGenChecksTest, Type1DelayUpTo864000) {
    ParGenFields f = defaults(1);
    f.Meter_Req_Delay = "864000";
    EXPECT_EQ(check(f, 1), 0);
    f.Meter_Req_Delay = "864001";
    EXPECT_EQ(check(f, 1), 124);
    f.Meter_Req_Delay = "-1";
    EXPECT_EQ(check(f, 1), 124);
}

TEST_F(ParGenChecksTest, Types2To5DelayUpTo65535) {
    for (const int type : {2, 3, 4, 5}) {
        ParGenFields f = defaults(type);
        f.Meter_Req_Delay = "65535";
        EXPECT_EQ(check(f, type), 0);
        f.Meter_Req_Delay = "65536";
        EXPECT_EQ(check(f, type), 124);
    }
}

TEST_F(ParGenChecksTest, Types6And7DelayOnlyWithWiredMBusPresent) {
    for (const int type : {6, 7, 1007}) {
        ParGenFields f = defaults(type);
        f.Meter_Req_Delay = "65536";
        EXPECT_EQ(check(f, type), 0) << type;
        f.Sel_Dev_MBus_Present = 1;
        EXPECT_EQ(check(f, type), 124) << type;
        f.Meter_Req_Delay = "65535";
        EXPECT_EQ(check(f, type), 0) << type;
    }
}

TEST_F(ParGenChecksTest, NodeState) {
    for (const int type : {1, 1001, 6, 7, 1007}) {
        ParGenFields f = defaults(type);
        EXPECT_EQ(f.Node_State, "0xFF");
        EXPECT_EQ(check(f, type), 0);
        f.Node_State = "256";
        EXPECT_EQ(check(f, type), 125) << type;
        f.Node_State = "255";
        EXPECT_EQ(check(f, type), 0);
    }
    for (const int type : {2, 3, 4, 5}) {  // not validated for these types
        ParGenFields f = defaults(type);
        f.Node_State = "999";
        EXPECT_EQ(check(f, type), 0) << type;
    }
}

TEST_F(ParGenChecksTest, ExtentionTimeOut) {
    for (const int type : {1, 1001, 2, 3, 4, 5, 6, 7, 1007}) {
        ParGenFields f = defaults(type);
        f.Meter_Extention_TimeOut = "5000";
        EXPECT_EQ(check(f, type), 0);
        f.Meter_Extention_TimeOut = "5001";
        EXPECT_EQ(check(f, type), 394) << type;
    }
}

TEST_F(ParGenChecksTest, TwoStopBitsOnlyWithNoParity) {
    for (const int type : {2, 3, 4, 5, 6}) {
        ParGenFields f = defaults(type);
        f.Mod_StopBit = 1;
        f.Mod_Par = 0;
        EXPECT_EQ(check(f, type), 0);
        f.Mod_Par = 1;  // EVEN
        EXPECT_EQ(check(f, type), 351) << type;
        f.Mod_Par = 2;  // ODD
        EXPECT_EQ(check(f, type), 351) << type;
    }
    ParGenFields f = defaults(2);
    f.Mod_StopBit = 1;
    f.Mod_Par = 1;
    f.Meter_Req_Delay = "70000";
    EXPECT_EQ(check(f, 2), 124) << "delay comes first";
}

TEST_F(ParGenChecksTest, Types2And3EthernetOnlyWithVariant1) {
    for (const int type : {2, 3}) {
        ParGenFields f = defaults(type);
        f.IP_2 = "256";
        EXPECT_EQ(check(f, type), 0);
        f.Sel_Dev = 1;
        EXPECT_EQ(check(f, type), 356);
        f.IP_2 = "0";
        f.SM_3 = "256";
        EXPECT_EQ(check(f, type), 361);
        f.SM_3 = "0";
        f.GA_1 = "256";
        EXPECT_EQ(check(f, type), 0);
        f.Gat_Enable = true;
        EXPECT_EQ(check(f, type), 363);
    }
    for (const int type : {4, 5}) {
        ParGenFields f = defaults(type);
        f.Sel_Dev = 1;
        f.IP_1 = "999";
        EXPECT_EQ(check(f, type), 0) << type;
    }
}

TEST_F(ParGenChecksTest, Type6ModbusId) {
    ParGenFields f = defaults(6);
    for (const char* bad : {"0", "248", "", "1.0"}) {
        f.Mod_Id = bad;
        EXPECT_EQ(check(f, 6), 285) << bad;
    }
    f.Mod_Id = "247";
    EXPECT_EQ(check(f, 6), 0);
    for (const int type : {2, 3, 4, 5}) {
        ParGenFields g = defaults(type);
        g.Mod_Id = "0";
        EXPECT_EQ(check(g, type), 0) << type;
    }
}

TEST_F(ParGenChecksTest, Type6Order) {
    ParGenFields f = defaults(6);
    f.IP_1 = "300";
    f.Meter_Extention_TimeOut = "6000";
    f.Node_State = "300";
    f.Sel_Dev_MBus_Present = 1;
    f.Meter_Req_Delay = "70000";
    f.Mod_StopBit = 1;
    f.Mod_Par = 1;
    f.Mod_Id = "0";
    EXPECT_EQ(check(f, 6), 285);
    f.Mod_Id = "1";
    EXPECT_EQ(check(f, 6), 351);
    f.Mod_Par = 0;
    EXPECT_EQ(check(f, 6), 124);
    f.Meter_Req_Delay = "1";
    EXPECT_EQ(check(f, 6), 125);
    f.Node_State = "1";
    EXPECT_EQ(check(f, 6), 394);
    f.Meter_Extention_TimeOut = "1";
    EXPECT_EQ(check(f, 6), 286);
}

TEST_F(ParGenChecksTest, Type1Order) {
    ParGenFields f = defaults(1);
    f.Sel_Dev = 1;
    f.Meter_Extention_TimeOut = "x";
    f.Node_State = "x";
    f.Meter_Req_Delay = "x";
    f.TCP_Conn_TimeOut = "x";
    f.TCP_Port = "x";
    f.GA_1 = "x";
    f.Gat_Enable = true;
    EXPECT_EQ(check(f, 1), 118);
    f.GA_1 = "1";
    EXPECT_EQ(check(f, 1), 122);
    f.TCP_Port = "1";
    EXPECT_EQ(check(f, 1), 123);
    f.TCP_Conn_TimeOut = "2";
    EXPECT_EQ(check(f, 1), 124);
    f.Meter_Req_Delay = "2";
    EXPECT_EQ(check(f, 1), 125);
    f.Node_State = "2";
    EXPECT_EQ(check(f, 1), 394);
}

TEST_F(ParGenChecksTest, NumbersAreRead32Bit) {
    ParGenFields f = defaults(7);
    f.TCP_Port = "-$FFFFFFFF";  // wraps to 1 as a 32-bit number text
    EXPECT_EQ(check(f, 7), 0);
    f.TCP_Port = "4294967798";  // does not fit: not a number
    EXPECT_EQ(check(f, 7), 122);
}

TEST_F(ParGenChecksTest, UnknownTypeHasNoChecks) {
    ParGenFields f;
    f.IP_1 = "x";
    EXPECT_FALSE(Controllo_Dati(f, 99, messages));
}
