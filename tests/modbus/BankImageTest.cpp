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
