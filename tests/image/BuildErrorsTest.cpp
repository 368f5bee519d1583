// Projects the compiler refuses: required values missing or not numbers, unreadable
// documents, and networks beyond what the image format holds. Each error names what is wrong.
#include <gtest/gtest.h>

#include "ProjectFolder.h"
#include "ProjectText.h"
#include "image/BcdConversion.h"
#include "image/ImageBuildError.h"
#include "image/ProjectImageBuild.h"

namespace cardenor::image::test {
namespace {

struct ErrorCase {
    const char* name;
    int type;
    int variant;
    std::optional<std::string> parGen;
    std::optional<std::string> mbus;
    std::vector<std::string> mentions;  // texts the message must contain
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class RefusedBuild : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RefusedBuild, NamesTheCause) {
    const auto& c = GetParam();
    try {
        compile(c.type, c.variant, c.parGen, c.mbus);
        FAIL() << "the build did not fail";
    } catch (const ImageBuildError& e) {
        for (const auto& text : c.mentions) EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        EXPECT_LT(std::string(e.what()).size(), 400u);  // a value is never quoted whole
    }
}

std::string oneVariable(const Xml& v) { return network({wiredNode(5, "Heat meter").add(v)}); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBuild,
    ::testing::Values(
        ErrorCase{
            "IpMissing", 7, 0, ParGen().remove("IP_3").str(), std::nullopt, {"ParGen.xml", "\"IP_3\"", "missing"}},
        ErrorCase{"MaskNotANumber", 7, 0, ParGen().set("SM_2", "255.").str(), std::nullopt, {"\"SM_2\"", "\"255.\""}},
        ErrorCase{"GatewayMissing", 6, 0, ParGen().remove("GA_4").str(), std::nullopt, {"\"GA_4\""}},
        ErrorCase{"GatEnableWord", 7, 0, ParGen().set("Gat_Enable", "true").str(), std::nullopt, {"\"Gat_Enable\""}},
        ErrorCase{"TcpPortMissing", 7, 0, ParGen().remove("TCP_Port").str(), std::nullopt, {"\"TCP_Port\""}},
        ErrorCase{"MeterBaudEmpty", 7, 0, ParGen().set("Meter_Baud", "").str(), std::nullopt, {"\"Meter_Baud\""}},
        ErrorCase{"MeterParMissing", 6, 0, ParGen().remove("Meter_Par").str(), std::nullopt, {"\"Meter_Par\""}},
        ErrorCase{
            "RequestTypeType2", 2, 1, ParGen().remove("Meter_Req_Type").str(), std::nullopt, {"\"Meter_Req_Type\""}},
        ErrorCase{
            "DelayMissing", 7, 0, ParGen().remove("Meter_Req_Delay").str(), std::nullopt, {"\"Meter_Req_Delay\""}},
        ErrorCase{"ModBaudMissing", 6, 0, ParGen().remove("Mod_Baud").str(), std::nullopt, {"\"Mod_Baud\""}},
        ErrorCase{"ModParMissing", 2, 1, ParGen().remove("Mod_Par").str(), std::nullopt, {"\"Mod_Par\""}},
        ErrorCase{"ModIdMissing", 3, 1, ParGen().remove("Mod_Id").str(), std::nullopt, {"\"Mod_Id\""}},
        ErrorCase{"ModRegMissing",
                  2,
                  1,
                  std::nullopt,
                  oneVariable(variable("Energy").remove("ModReg")),
                  {"M_Bus.xml", "node 1 \"Heat meter\"", "variable 1 \"Energy\"", "\"ModReg\"", "missing"}},
        ErrorCase{"ModScaleMissing",
                  2,
                  1,
                  std::nullopt,
                  oneVariable(variable("Energy").remove("ModScale")),
                  {"\"ModScale\""}},
        ErrorCase{"TypeNotANumber",
                  2,
                  1,
                  std::nullopt,
                  oneVariable(variable("Energy").set("Type", "energy")),
                  {"\"Type\"", "\"energy\""}},
        ErrorCase{
            "FunFieldMissing", 2, 1, std::nullopt, oneVariable(variable().remove("Fun_Field")), {"\"Fun_Field\""}},
        ErrorCase{"DimTrailingBlank", 2, 1, std::nullopt, oneVariable(variable().set("Dim", "2 ")), {"\"Dim\""}},
        ErrorCase{"SecondNodeNamed",
                  2,
                  1,
                  std::nullopt,
                  network({wiredNode(1, "First").add(variable()),
                           wiredNode(2, "Second").add(variable()).add(variable("Bad").remove("Dim"))}),
                  {"node 2 \"Second\"", "variable 2 \"Bad\""}},
        ErrorCase{
            "MBusNotXml", 7, 0, ParGen().str(), std::string("<M-Bus_Network><Nodo>"), {"M_Bus.xml", "not a readable"}},
        ErrorCase{"ParGenNotXml", 7, 0, std::string("IP_1=192"), std::nullopt, {"ParGen.xml"}},
        ErrorCase{"UnitTextBeyondLatin1",
                  2,
                  1,
                  std::nullopt,
                  oneVariable(variable("Cost").set("Type", "21").set("VIF_ASCII", "\xE2\x82\xAC")),
                  {"variable 1 \"Cost\"", "unit text"}},
        ErrorCase{"UnitTextTooLong",
                  2,
                  1,
                  std::nullopt,
                  oneVariable(variable("Long").set("Type", "21").set("VIF_ASCII", std::string(256, 'x'))),
                  {"256 characters", "255"}},
        ErrorCase{"UnknownModel", 8, 0, std::nullopt, std::nullopt, {"model 8"}},
        // A huge value is quoted short, with its length.
        ErrorCase{"HugeValueQuotedShort",
                  7,
                  0,
                  ParGen().set("IP_1", std::string(1000000, '9') + "x").str(),
                  std::nullopt,
                  {"\"IP_1\"", "(1000001 characters)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildLimits, UnitTextOf255CharactersFits) {
    const auto b =
        compile(2, 1, std::nullopt, oneVariable(variable().set("Type", "21").set("VIF_ASCII", std::string(255, 'x'))));
    EXPECT_EQ(b->Bank2_Buf().at(52 + 22), 255);
}

TEST(BuildLimits, MoreThan255WiredNodesAreRefused) {
    Xml root("M-Bus_Network");
    for (int i = 0; i < 256; ++i) root.add(wiredNode(i % 250).add(variable()));
    EXPECT_THROW(compile(2, 1, std::nullopt, root.str()), ImageBuildError);
    Xml fits("M-Bus_Network");
    for (int i = 0; i < 255; ++i) fits.add(wiredNode(i % 250).add(variable()));
    const auto b = compile(2, 1, ParGen().str(), fits.str());
    EXPECT_EQ(b->Bank2_Buf().at(le32(b->Bank2_Buf(), 9) + 20), 255);
}

TEST(BuildLimits, ValueMemoryBeyond16BitsIsRefused) {
    // "Variable Length" 255: 255 + 2 bytes per variable; 255 variables use 65535 bytes, so the
    // last status slot sits at 65533. One more variable starts beyond the 16-bit offsets.
    auto node = [](int count) {
        Xml n = wiredNode(5, "Big");
        for (int i = 0; i < count; ++i) n.add(variable().set("Dim", "7").set("Length", "255"));
        return network({n});
    };
    const auto b = compile(2, 1, std::nullopt, node(255));
    const std::size_t lastVar = 52 + 31 * 254;
    EXPECT_EQ(le16(b->Bank2_Buf(), lastVar + 5), 254u * 257);
    EXPECT_EQ(le16(b->Bank2_Buf(), lastVar + 9), 254u * 257 + 255);
    try {
        compile(2, 1, std::nullopt, node(256));
        FAIL() << "the value memory overflowed silently";
    } catch (const ImageBuildError& e) {
        EXPECT_NE(std::string(e.what()).find("node 1 \"Big\""), std::string::npos) << e.what();
    }
}

TEST(BuildLimits, ImageBeyondTheBankIsRefused) {
    // 4500 variables need 4500 x (31 + 14) = 202500 bytes, more than bank 2's 200000.
    Xml n = wiredNode(5);
    for (int i = 0; i < 4500; ++i) n.add(variable());
    try {
        compile(2, 1, std::nullopt, network({n}));
        FAIL() << "an image larger than its bank was built";
    } catch (const ImageBuildError& e) {
        EXPECT_NE(std::string(e.what()).find("200000 bytes"), std::string::npos) << e.what();
    }
}

TEST(BuildErrors, NoBankFileIsTouchedWhenTheBuildFails) {
    ProjectFolder project;
    std::filesystem::create_directories(project.bin());
    project.write("bin/bank1.bin", "old bank 1");
    project.write("bin/bank2.bin", "old bank 2");
    project.write("ParGen.xml", ParGen().str());
    project.write("M_Bus.xml", oneVariable(variable().remove("ModReg")));

    const auto result = buildProjectImages(7, 0, project.path(), project.bin());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("\"ModReg\""), std::string::npos) << result.error;
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(ProjectFolder::read(project.bin() / "bank1.bin"), "old bank 1");
    EXPECT_EQ(ProjectFolder::read(project.bin() / "bank2.bin"), "old bank 2");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.bin()), {}), 2);
}

TEST(BcdConversion, EightDigits) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases{
        {0, 0}, {5, 0x5}, {12345678, 0x12345678}, {99999999, 0x99999999}, {100000000, 0}, {4294967295u, 0x94967295},
    };
    for (const auto& [value, bcd] : cases) EXPECT_EQ(To_BCD8(value), bcd) << value;
}

}  // namespace
}  // namespace cardenor::image::test
