#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "scan/MeterJson.h"
#include "scan/ReadingsCsv.h"

namespace cardenor::scan {
namespace {

TVariable_MBus record(std::string description, std::string value, int storage, int tariff) {
    TVariable_MBus var;
    var.DIF = "$0C";
    var.VIF = 0x13;
    var.totdati = "78563412";
    var.Desc_Type_Data = std::move(description);
    var.ValueStr = std::move(value);
    var.FunctionFieldStr = "Instantaneous value";
    var.storage_number = storage;
    var.tarif = tariff;
    return var;
}

TSlave_MBus wiredMeter() {
    TSlave_MBus slave;
    slave.Primary_Addresss = 5;
    slave.Secondary_Addresss = "12345678";
    slave.Manufacture = 0x5068;
    slave.descManufacture = "TCH";
    slave.Version = 2;
    slave.Medium = 7;
    slave.List_Var = {record("Volume m3", "12.345", 0, 0), record("Volume m3", "10.000", 1, 2)};
    return slave;
}

TEST(ReadingsCsv, OneLinePerRecordAfterTheHeader) {
    const std::string csv = readingsCsv(wiredReadingRows({wiredMeter()}, "2026-12-13 10:00:00"));
    EXPECT_EQ(csv,
              "Time,Primary address,Identification,Manufacturer,Version,Medium,Description,Value,Unit,Function,"
              "Storage number,Tariff\r\n"
              "2026-12-13 10:00:00,5,12345678,TCH,2,7 (water),Volume m3,12.345,,Instantaneous value,0,0\r\n"
              "2026-12-13 10:00:00,5,12345678,TCH,2,7 (water),Volume m3,10.000,,Instantaneous value,1,2\r\n");
}

TEST(ReadingsCsv, FieldsThatWouldSplitALineAreQuoted) {
    struct Case {
        std::string unit;
        std::string field;
    };
    const Case cases[] = {
        {"m3", "m3"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const Case& c : cases) {
        ReadingRow row;
        row.unit = c.unit;
        const std::string csv = readingsCsv({row});
        const std::string line = csv.substr(csv.find("\r\n") + 2);
        EXPECT_EQ(line, ",,,,,,,," + c.field + ",,,\r\n") << c.unit;
    }
}

TEST(ReadingsCsv, WirelessRowsTakeTheTimeHeardAndSkipIdleFillers) {
    TSlave_wMBus meter;
    meter.ALA_Address = 0x00123456;
    meter.ALA_Manu_str = "TST";
    meter.ALA_Version = 1;
    meter.ALA_DeviceType = 8;
    meter.DateTime = std::chrono::system_clock::time_point(std::chrono::seconds(60));
    TVariable_MBus filler;
    filler.Real_Wireless_Var = false;
    TVariable_MBus plain = record("Vif in following String", "45.67", 0, 0);
    plain.VIF_ASCII = "%RH";
    meter.List_Var = {filler, plain};
    const auto rows = wirelessReadingRows({meter}, [](std::chrono::system_clock::time_point t) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].time, "60");
    EXPECT_EQ(rows[0].primaryAddress, "");
    EXPECT_EQ(rows[0].identification, "00123456");
    EXPECT_EQ(rows[0].manufacturer, "TST");
    EXPECT_EQ(rows[0].medium, "8 (heat cost allocator)");
    EXPECT_EQ(rows[0].value, "45.67");
    EXPECT_EQ(rows[0].unit, "%RH");
}

TEST(ReadingsCsv, TabTextKeepsOneLinePerRow) {
    ReadingRow row;
    row.time = "t";
    row.description = "a\tb\nc";
    EXPECT_EQ(readingTabText(row), "t\t\t\t\t\t\ta b c\t\t\t\t\t");
}

TEST(MeterJson, WiredMetersAsTheScanCommandPrintsThem) {
    TSlave_MBus slave = wiredMeter();
    slave.List_Var.resize(1);
    MeterReadOut readOut;
    readOut.telegrams.resize(2);
    readOut.moreAnnounced = true;
    EXPECT_EQ(wiredMetersJson({slave}, {readOut}),
              "[\n{\"header\": {\"Primary_Addresss\": 5, \"Secondary_Addresss\": \"12345678\", \"Manufacture\": "
              "20584, \"descManufacture\": \"TCH\", \"Version\": 2, \"Medium\": 7}, \"telegrams\": 2, "
              "\"moreAnnounced\": true, \"cutShort\": false, \"records\": [{\"DIF\": \"$0C\", \"DIFE\": \"\", "
              "\"VIF\": 19, \"VIFE\": \"\", \"totdati\": \"78563412\", \"dimension\": 0, \"function_fild\": 0, "
              "\"storage_number\": 0, \"tarif\": 0, \"device\": 0, \"type_data\": 0, \"Type_Data_Vife\": 0, "
              "\"Desc_Type_Data\": \"Volume m3\", \"ValueStr\": \"12.345\", \"FunctionFieldStr\": \"Instantaneous "
              "value\", \"DataFieldStr\": \"\", \"Is_BCD\": false, \"Real_Wireless_Var\": true, \"VIF_ASCII\": \"\", "
              "\"nbyte\": 0}]}\n]\n");
    EXPECT_EQ(wiredMetersJson({}, {}), "[]\n");
}

TEST(MeterJson, WirelessMetersOneObjectALine) {
    TSlave_wMBus a;
    a.ALA_Address = 1;
    a.RSSI = -70;
    TSlave_wMBus b = a;
    b.ALA_Address = 2;
    b.Cripted = true;
    b.Cripted_Reason = WirelessUnreadable::NoKey;
    const std::string json = wirelessMetersJson({a, b});
    ASSERT_EQ(json.front(), '[');
    EXPECT_NE(json.find("\"ALA_Id\": \"00000001\""), std::string::npos);
    EXPECT_NE(json.find("\"RSSI\": -70"), std::string::npos);
    EXPECT_NE(json.find("\"reason\": "), std::string::npos);
    EXPECT_EQ(json.find("\"reason\": "), json.rfind("\"reason\": "));  // only the unreadable meter
    EXPECT_EQ(json.substr(json.size() - 4), "}\n]\n");
    EXPECT_EQ(json.find("\n{", json.find("\n{", 0) + 1), json.find(",\n{") + 1);  // the second meter's line
}

}  // namespace
}  // namespace cardenor::scan
