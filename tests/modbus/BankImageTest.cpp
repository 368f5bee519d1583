// The simulator's reader of network images, from a byte table and from images the compiler builds.
#include "converter-sim/BankImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ModbusTestSupport.h"
#include "image/ProjectImageBuild.h"
#include "network/NetworkDocument.h"
#include "params/ParGenDocument.h"

namespace cardenor::sim {
namespace {

// One wired node (primary 5, state register 1, identification 2, by position) with an energy at
// register 10 (32 bits, scale 12), and one wireless node (address 12345678) with a time point in
// registers 40..45. Image addresses from 0.
const std::vector<std::uint8_t> kImage = {
    // header: 64, wired table 21, wired map 145, general 173, wireless table 52, wireless map 159
    64, 21, 0, 0, 0, 145, 0, 0, 0, 173, 0, 0, 0, 52, 0, 0, 0, 159, 0, 0, 0,
    // wired node @21: ID type 0, address 0 0 0 5, 1 variable at 83, SND_NKE, reset, state 1, ident 2,
    // BCD 1, swap 0, by position, cut 4, MSD 0 0 0, value offset 0, RSSI 0, access number 3
    0, 0, 0, 0, 5, 1, 0, 83, 0, 0, 0, 0, 0, 1, 0, 2, 0, 1, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0,
    // wireless node @52: address 12 34 56 78, 1 variable at 114, state 30, ident 31, RSSI 32
    0, 0x12, 0x34, 0x56, 0x78, 1, 0, 114, 0, 0, 0, 0, 0, 30, 0, 31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 32, 0, 0, 0,
    // variable @83: type 0, function 0, data 4, register 10, data slot 0, scale 12, status 4, unit 1,
    // storage 2, tariff 3, VIFE 0, length 0, unit text 0 at 145, options 0, position 7, post 1
    0, 0, 4, 10, 0, 0, 0, 12, 0, 4, 0, 1, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 145, 0, 0, 0, 0, 7, 0, 1,
    // variable @114: time point, data 4, register 40, data slot 6, no scale, status 12, options 8
    20, 0, 4, 40, 0, 6, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 145, 0, 0, 0, 8, 1, 0, 0,
    // wired map @145: register 10, 2 registers, slot 0, node 0 0 0 5, scale 12, status 4, flag 0
    10, 0, 2, 0, 0, 0, 0, 0, 5, 12, 0, 4, 0, 0,
    // wireless map @159: register 40, 6 registers, slot 6, node 12 34 56 78, scale 0, status 12, flag 1
    40, 0, 6, 6, 0, 0x12, 0x34, 0x56, 0x78, 0, 0, 12, 0, 1,
    // general @173: addresses, port 502, baud, parity, request type, delay, counts, node state 200, ...
    192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1, 0, 0xF6, 1, 3, 1, 0, 100, 0, 1, 1, 0, 200, 1, 1, 0, 100, 0, 0,
    0};

TEST(BankImage, ReadsNodesVariablesAndTheirRegistersFromTheByteTable) {
    ASSERT_EQ(kImage.size(), 204u);
    const auto parse = parseNetworkImage(kImage);
    ASSERT_TRUE(parse.image) << parse.error;
    const auto& image = *parse.image;
    EXPECT_EQ(image.nodeStateValue, 200);
    ASSERT_EQ(image.nodes.size(), 2u);
    const auto& wired = image.nodes[0];
    EXPECT_FALSE(wired.wireless);
    EXPECT_EQ(wired.address, (std::array<std::uint8_t, 4>{0, 0, 0, 5}));
    EXPECT_EQ(wired.nodeState, 1);
    EXPECT_EQ(wired.identNumber, 2);
    EXPECT_EQ(wired.bcdToInt, 1);
    EXPECT_EQ(wired.varType, 1);
    EXPECT_EQ(wired.accessNumber, 3);
    ASSERT_EQ(wired.variables.size(), 1u);
    const auto& energy = wired.variables[0];
    EXPECT_EQ(energy.dataCode, 4);
    EXPECT_EQ(energy.reg, 10);
    EXPECT_EQ(energy.scale, 12);
    EXPECT_EQ(energy.unit, 1);
    EXPECT_EQ(energy.storage, 2u);
    EXPECT_EQ(energy.tariff, 3u);
    EXPECT_EQ(energy.position, 7);
    EXPECT_EQ(energy.postOperation, 1);
    EXPECT_EQ(energy.registers, 2);
    EXPECT_FALSE(energy.timePoint);
    const auto& radio = image.nodes[1];
    EXPECT_TRUE(radio.wireless);
    EXPECT_EQ(radio.address, (std::array<std::uint8_t, 4>{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(radio.rssi, 32);
    ASSERT_EQ(radio.variables.size(), 1u);
    EXPECT_EQ(radio.variables[0].reg, 40);
    EXPECT_EQ(radio.variables[0].registers, 6);
    EXPECT_TRUE(radio.variables[0].timePoint);
}

struct Damage {
    const char* name;
    std::size_t at;
    std::uint8_t value;
    const char* error;
};

class BankImageDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(BankImageDamage, IsRefusedWithTheReason) {
    auto bytes = kImage;
    bytes[GetParam().at] = GetParam().value;
    const auto parse = parseNetworkImage(bytes);
    EXPECT_FALSE(parse.image);
    EXPECT_NE(parse.error.find(GetParam().error), std::string::npos) << parse.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BankImageDamage,
                         ::testing::Values(Damage{"NotAnImage", 0, 63, "does not start with 64"},
                                           Damage{"MapBeyondTheEnd", 8, 1, "do not fit the image"},
                                           Damage{"TablesOutOfOrder", 13, 20, "do not fit the image"},
                                           Damage{"VariablesOutsideTheTable", 28, 200, "outside the variable table"},
                                           Damage{"TooManyVariables", 26, 9, "outside the variable table"},
                                           Damage{"MapEntryOfNoVariable", 148, 99, "names no variable's data slot"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BankImage, AnImageCutBeforeItsMapsEndIsRefusedAndWithoutGeneralSectionKeepsTheDefault) {
    for (std::size_t n = 0; n < kImage.size(); ++n) {
        const std::vector<std::uint8_t> cut(kImage.begin(), kImage.begin() + static_cast<std::ptrdiff_t>(n));
        const auto parse = parseNetworkImage(cut);
        if (n < 173) {
            EXPECT_FALSE(parse.image) << n;
            EXPECT_FALSE(parse.error.empty()) << n;
        } else {  // the general section is written only with a parameters document
            ASSERT_TRUE(parse.image) << n;
            EXPECT_EQ(parse.image->nodeStateValue, 0xFF) << n;
            EXPECT_EQ(parse.image->nodes.size(), 2u) << n;
        }
    }
}

TEST(BankImage, ReadsBackWhatTheCompilerBuilds) {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("cardenor-banks-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    auto node = test::modbusNode("Boiler", 7);
    node.Node_State = 3;
    auto energy = test::modbusVariable("Energy", 0, 2, 100);
    energy.Modbus_Scale = 102;
    auto flow = test::modbusVariable("Flow", 8, 3, 110);
    flow.Conv_Float = true;
    node.Var_List = {energy, flow};
    ASSERT_EQ(WriteNetworkDocument(dir / "M_Bus.xml", {node}, 7), "");
    ParGenFields fields;
    fields.Sel_Dev_MBus_Present = 1;
    fields.Node_State = "7";
    ASSERT_EQ(saveParGen(dir / "ParGen.xml", fields, 7), "");
    const auto built = image::buildProjectImages(7, 0, dir, dir / "bin");
    ASSERT_TRUE(built.ok) << built.error;
    const auto parse = loadBanks(dir / "bin");
    ASSERT_TRUE(parse.image) << parse.error;
    ASSERT_EQ(parse.image->nodes.size(), 1u);
    const auto& vars = parse.image->nodes[0].variables;
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(parse.image->nodes[0].address[3], 7);
    EXPECT_EQ(parse.image->nodeStateValue, 7);
    EXPECT_FALSE(parse.image->floatHighWordFirst);
    EXPECT_EQ(parse.image->nodes[0].nodeState, 3);
    EXPECT_EQ(vars[0].reg, 100);
    EXPECT_EQ(vars[0].registers, 2);
    EXPECT_EQ(vars[0].scale, 102);
    EXPECT_EQ(vars[1].reg, 110);
    EXPECT_EQ(vars[1].registers, 2);  // a 64-bit value converted to float
    EXPECT_EQ(vars[1].options & 1, 1);
    std::filesystem::remove_all(dir);
}

// A parameter bank: float words high first (byte 739), two keys counted (byte 564), the key table
// after the parameter block and its byte sum (from 2048), 32 bytes an entry.
std::vector<std::uint8_t> parameterBank(std::uint8_t keyCount, std::size_t size) {
    std::vector<std::uint8_t> bank(size, 0);
    bank[739] = 1;
    bank[564] = keyCount;
    const std::vector<std::uint8_t> entries = {
        // manufacturer 2C2D, identification 12345678, version 1, device type 7, key 00 11 .. FF, in use
        0x2D, 0x2C, 0x78, 0x56, 0x34, 0x12, 0x01, 0x07, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,  //
        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0,                       //
        // manufacturer 0x4024, identification 00000001, version 2, device type 4, key 01 .. 10, not in use
        0x24, 0x40, 0x01, 0x00, 0x00, 0x00, 0x02, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  //
        0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < entries.size() && 2048 + i < bank.size(); ++i) bank[2048 + i] = entries[i];
    return bank;
}

TEST(BankImage, ReadsTheKeyTableOfTheParameterBankFromTheByteTable) {
    const auto parse = parseParameterBank(parameterBank(2, 2048 + 1024));
    ASSERT_TRUE(parse.bank) << parse.error;
    EXPECT_TRUE(parse.bank->floatHighWordFirst);
    ASSERT_EQ(parse.bank->keys.size(), 2u);
    const auto& first = parse.bank->keys[0];
    EXPECT_EQ(first.meter, (scan::WirelessAddress{0x2C2D, 0x12345678, 1, 7}));
    EXPECT_EQ(first.key, (scan::Aes128::Key{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                                            0xCC, 0xDD, 0xEE, 0xFF}));
    EXPECT_TRUE(first.enabled);
    const auto& second = parse.bank->keys[1];
    EXPECT_EQ(second.meter, (scan::WirelessAddress{0x4024, 1, 2, 4}));
    EXPECT_EQ(second.key[15], 0x10);
    EXPECT_FALSE(second.enabled);
    // Only the counted entries are read.
    const auto one = parseParameterBank(parameterBank(1, 2048 + 1024));
    ASSERT_TRUE(one.bank) << one.error;
    EXPECT_EQ(one.bank->keys.size(), 1u);
}

TEST(BankImage, AKeyTableBeyondItsCapacityOrCutShortIsRefused) {
    const auto tooMany = parseParameterBank(parameterBank(33, 2048 + 33 * 32));
    EXPECT_FALSE(tooMany.bank);
    EXPECT_NE(tooMany.error.find("exceeds"), std::string::npos) << tooMany.error;
    const auto cut = parseParameterBank(parameterBank(2, 2048 + 63));
    EXPECT_FALSE(cut.bank);
    EXPECT_NE(cut.error.find("does not fit"), std::string::npos) << cut.error;
    // A bank that ends before the key count keeps the defaults.
    const auto shortBank = parseParameterBank(std::vector<std::uint8_t>(100, 0));
    ASSERT_TRUE(shortBank.bank) << shortBank.error;
    EXPECT_TRUE(shortBank.bank->keys.empty());
    EXPECT_FALSE(shortBank.bank->floatHighWordFirst);
}

TEST(BankImage, AFolderWithoutImageOrWithAHugeFileIsRefused) {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("cardenor-banks-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    auto parse = loadBanks(dir);
    EXPECT_FALSE(parse.image);
    EXPECT_NE(parse.error.find("bank2.bin: no such file"), std::string::npos) << parse.error;
    std::filesystem::create_directory(dir / "bank2.bin");
    parse = loadBanks(dir);
    EXPECT_NE(parse.error.find("not a regular file"), std::string::npos) << parse.error;
    std::filesystem::remove(dir / "bank2.bin");
    std::filesystem::resize_file((std::ofstream(dir / "bank2.bin"), dir / "bank2.bin"), 2u << 20);
    parse = loadBanks(dir);
    EXPECT_NE(parse.error.find("larger than"), std::string::npos) << parse.error;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cardenor::sim
