// The wireless key table in "bank1.bin" and its limit of 32 entries.
#include <gtest/gtest.h>

#include "ProjectText.h"
#include "image/ImageBuildError.h"

namespace cardenor::image::test {
namespace {

constexpr std::size_t kTable = 2048;

Xml keyedNode(const std::string& address, const std::string& enable) {
    auto node = wirelessNode(address).set("wMBus_ManID", "0x1234").set("wMBus_Ver", "2").set("wMBus_DevType", "0x107");
    node.set("wMBus_En_Key", enable);
    for (int i = 1; i <= 16; ++i) node.set("wMBus_Key_" + std::to_string(i), "0x" + std::to_string(10 + i));
    return node.add(variable());
}

TEST(KeyTable, EntryLayoutWithKeyInUse) {
    const auto b = compile(7, 0, ParGen().str(), network({keyedNode("0xA1B2C3D4", "1")}));
    const auto& bank1 = b->Bank1_Buf();
    EXPECT_EQ(le16(bank1, kTable + 0), 0x1234u);
    EXPECT_EQ(le32(bank1, kTable + 2), 0xA1B2C3D4u);
    EXPECT_EQ(bank1.at(kTable + 6), 2);
    EXPECT_EQ(bank1.at(kTable + 7), 0x07);  // low byte of the device type
    // "0x11" to "0x26", taken as hexadecimal texts.
    const std::uint8_t key[16] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                  0x19, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bank1.at(kTable + 8 + i), key[i]) << "key byte " << i;
    EXPECT_EQ(bank1.at(kTable + 24), 1);
    for (int i = 25; i < 64; ++i) EXPECT_EQ(bank1.at(kTable + i), 0) << "byte " << i;
}

TEST(KeyTable, KeyNotInUseGivesZeroKeyBytes) {
    const auto b = compile(7, 0, ParGen().str(), network({keyedNode("5", "0")}));
    const auto& bank1 = b->Bank1_Buf();
    EXPECT_EQ(le32(bank1, kTable + 2), 5u);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(bank1.at(kTable + 8 + i), 0) << "byte " << 8 + i;
}

TEST(KeyTable, ThirtyTwoWirelessNodesFillTheTable) {
    Xml root("M-Bus_Network");
    for (int i = 1; i <= 32; ++i) root.add(wirelessNode(std::to_string(1000 + i)).add(variable()));
    const auto b = compile(7, 0, ParGen().str(), root.str());
    const auto& bank1 = b->Bank1_Buf();
    EXPECT_EQ(bank1.at(TPar_Block::Key_Count), 32);
    EXPECT_EQ(bank1.usedLength(), 3072u);
    EXPECT_EQ(le32(bank1, kTable + 31 * 32 + 2), 1032u);  // entry 31 ends at byte 1023 of the table
}

TEST(KeyTable, ThirtyThreeWirelessNodesAreRefused) {
    Xml root("M-Bus_Network");
    for (int i = 1; i <= 33; ++i) root.add(wirelessNode(std::to_string(i)).add(variable()));
    try {
        compile(7, 0, ParGen().str(), root.str());
        FAIL() << "33 wireless nodes were compiled";
    } catch (const ImageBuildError& e) {
        EXPECT_NE(std::string(e.what()).find("33 enabled wireless nodes"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("32"), std::string::npos) << e.what();
    }
}

TEST(KeyTable, AKeyInUseMustBeComplete) {
    auto node = keyedNode("5", "1");
    node.remove("wMBus_Key_5");
    try {
        compile(7, 0, ParGen().str(), network({node}));
        FAIL() << "an incomplete key was compiled";
    } catch (const ImageBuildError& e) {
        EXPECT_NE(std::string(e.what()).find("wMBus_Key_5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("radio"), std::string::npos) << e.what();
    }
}

TEST(KeyTable, SecondBuildStartsFromAnEmptyTable) {
    ProjectDocuments many, none;
    many.loadText(ParGen().str(), network({keyedNode("5", "1"), keyedNode("6", "1")}));
    none.loadText(ParGen().str(), network({}));
    ImageBuilder builder(7, 0);
    builder.Build_Images(many);
    ASSERT_EQ(builder.Bank1_Buf().at(TPar_Block::Key_Count), 2);
    builder.Build_Images(none);
    EXPECT_EQ(builder.Bank1_Buf().at(TPar_Block::Key_Count), 0);
    for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(builder.Bank1_Buf().at(kTable + i), 0) << "table byte " << i;
}

}  // namespace
}  // namespace cardenor::image::test
