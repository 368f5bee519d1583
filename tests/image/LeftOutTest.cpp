// What a build compiles without: the list that Update Device shows before the updater and that
// cardenor-cli prints as warnings. The bank bytes are those of the same build without the list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ProjectFolder.h"
#include "ProjectText.h"
#include "i18n/MessageTable.h"
#include "image/LeftOutText.h"
#include "image/ProjectImageBuild.h"

namespace cardenor::image::test {
namespace {

std::vector<std::string> lines(const ImageBuilder& b) { return leftOutLines(MessageTable(), b.leftOut()); }

std::vector<BankFile> banks(const ImageBuilder& b) { return b.bankFiles(); }
bool sameBytes(const std::vector<BankFile>& a, const std::vector<BankFile>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].bytes != b[i].bytes) return false;
    return true;
}

TEST(LeftOut, CompleteProjectLeavesNothingOut) {
    for (const int type : {1, 2, 4, 7}) {
        const auto b = compile(type, 1, ParGen().str(), network({wiredNode(5, "Heat").add(variable())}));
        EXPECT_TRUE(b->leftOut().empty()) << type << ": " << lines(*b).front();
    }
}

TEST(LeftOut, WithoutParGenTheWiredMetersOfType7AreLeftOut) {
    const auto mbus = network({wiredNode(5, "Heat meter").add(variable()), wiredNode(6, "Spare")});
    const auto b = compile(7, 0, std::nullopt, mbus);
    EXPECT_EQ(lines(*b), (std::vector<std::string>{
                             "ParGen.xml is missing: the converter gets the default communication parameters.",
                             "Node 1 \"Heat meter\" is left out: it is a wired meter, and without ParGen.xml the "
                             "wired M-Bus port counts as absent.",
                             "Node 2 \"Spare\" is left out: it is a wired meter, and without ParGen.xml the wired "
                             "M-Bus port counts as absent."}));
    // The banks are those of a network without the wired nodes.
    EXPECT_TRUE(sameBytes(banks(*b), banks(*compile(7, 0, std::nullopt, network({})))));
}

TEST(LeftOut, WiredPortNotPresent) {
    const auto b = compile(7, 0, ParGen().set("Sel_Dev_MBus_Present", "0").str(),
                           network({wiredNode(5, "Heat").add(variable()), wirelessNode("12345678").add(variable())}));
    EXPECT_EQ(lines(*b), (std::vector<std::string>{"Node 1 \"Heat\" is left out: it is a wired meter, and \"M-Bus "
                                                   "on Wire\" is \"Not Present\" in Set Communication."}));
    // Types 2 and 3 always have their wired port.
    EXPECT_TRUE(compile(2, 1, ParGen().set("Sel_Dev_MBus_Present", "0").str(), network({wiredNode(5).add(variable())}))
                    ->leftOut()
                    .empty());
}

TEST(LeftOut, EnabledNodeWithoutEnabledVariable) {
    const auto b = compile(7, 0, ParGen().str(),
                           network({wiredNode(5, "Empty"), wiredNode(6, "Off").add(variable().set("Enable", "0")),
                                    wiredNode(7, "Disabled").set("Node_Enable", "0")}));
    EXPECT_EQ(lines(*b), (std::vector<std::string>{"Node 1 \"Empty\" is left out: none of its variables is enabled.",
                                                   "Node 2 \"Off\" is left out: none of its variables is enabled."}));
}

TEST(LeftOut, WirelessMeterOnAModelWithoutRadio) {
    const auto mbus = network({wirelessNode("12345678", "Water").add(variable())});
    const std::string expected =
        "Node 1 \"Water\" is a wireless meter, but this converter has no wireless M-Bus radio: it will not be read.";
    for (const auto& [type, variant] : {std::pair{2, 1}, std::pair{2, 0}, std::pair{4, 0}, std::pair{1, 1}}) {
        const auto b = compile(type, variant, ParGen().str(), mbus);
        // The dual-processor model reads the network twice: the node is listed once.
        EXPECT_EQ(lines(*b), std::vector<std::string>{expected}) << type << "/" << variant;
    }
    EXPECT_TRUE(compile(7, 0, ParGen().str(), mbus)->leftOut().empty());
}

TEST(LeftOut, ParGenValuesThatAreNotNumbersAndTheirDefaults) {
    const auto b = compile(7, 0,
                           ParGen()
                               .set("TCP_Conn_TimeOut", "two")
                               .set("wMBus_Mode", "T")
                               .set("Node_State", "")
                               .set("Use_Fix_C_Field_Value", "7x")
                               .set("Meter_Extention_TimeOut", "1 000")
                               .str(),
                           network({}));
    EXPECT_EQ(lines(*b),
              (std::vector<std::string>{
                  "ParGen.xml: the value of \"TCP_Conn_TimeOut\" (\"two\") is not a number; the converter gets the "
                  "default 2 instead.",
                  "ParGen.xml: the value of \"Node_State\" (\"\") is not a number; the converter gets the default 255 "
                  "instead.",
                  "ParGen.xml: the value of \"Use_Fix_C_Field_Value\" (\"7x\") is not a number; the converter gets the "
                  "default 0 instead.",
                  "ParGen.xml: the value of \"wMBus_Mode\" (\"T\") is not a number; the converter gets the default 0 "
                  "instead.",
                  "ParGen.xml: the value of \"Meter_Extention_TimeOut\" (\"1 000\") is not a number; the converter "
                  "gets the default 0 instead."}));
    // A value that is not there at all is not reported: older documents lack newer values.
    EXPECT_TRUE(compile(7, 0, ParGen().remove("TCP_Conn_TimeOut").str(), network({}))->leftOut().empty());
}

TEST(LeftOut, SerialSlaveValuesAndTheDeviceVariant) {
    const auto b = compile(2, 1, ParGen().set("Mod_Baud", "fast").set("Mod_StopBit", "two").set("Sel_Dev", "1x").str(),
                           network({}));
    EXPECT_EQ(lines(*b),
              (std::vector<std::string>{
                  "ParGen.xml: the value of \"Sel_Dev\" (\"1x\") is not a number; the converter gets the default 0 "
                  "instead.",
                  "ParGen.xml: the value of \"Mod_Baud\" (\"fast\") is not a number; the converter gets the default 7 "
                  "instead.",
                  "ParGen.xml: the value of \"Mod_StopBit\" (\"two\") is not a number; the converter gets the default "
                  "0 instead."}));
}

TEST(LeftOut, QuestionListsEachThingThenAsks) {
    const auto b = compile(7, 0, std::nullopt, network({wiredNode(5, "Heat").add(variable())}));
    EXPECT_EQ(leftOutQuestion(MessageTable(), b->leftOut()),
              "Update Device: the converter will not get everything this configuration holds:\n"
              "- ParGen.xml is missing: the converter gets the default communication parameters.\n"
              "- Node 1 \"Heat\" is left out: it is a wired meter, and without ParGen.xml the wired M-Bus port counts "
              "as absent.\n\nDo you want to go on with the update anyway?");
}

TEST(LeftOut, ProjectBuildCarriesTheList) {
    ProjectFolder project;
    project.write("M_Bus.xml", network({wiredNode(5, "Heat").add(variable())}));
    const auto result = buildProjectImages(7, 0, project.path(), project.bin());
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.leftOut.size(), 2u);
    EXPECT_EQ(result.leftOut[0].kind, LeftOut::Kind::ParGenMissing);
    EXPECT_EQ(result.leftOut[1].kind, LeftOut::Kind::WiredNodeWithoutPort);
    EXPECT_EQ(result.leftOut[1].nodeNumber, 1u);
    EXPECT_EQ(result.leftOut[1].name, "Heat");
}

TEST(ProjectDocumentsKind, FolderOrPipeWhereADocumentBelongsIsNamed) {
    ProjectFolder project;
    std::filesystem::create_directories(project.path() / "ParGen.xml");
    auto compiled = compileProjectImages(7, 0, project.path());
    EXPECT_FALSE(compiled.ok);
    EXPECT_NE(compiled.error.find("ParGen.xml is a folder, not a file"), std::string::npos) << compiled.error;

    std::filesystem::remove(project.path() / "ParGen.xml");
    ASSERT_EQ(::mkfifo((project.path() / "M_Bus.xml").c_str(), 0600), 0);
    compiled = compileProjectImages(7, 0, project.path());  // answers at once: the pipe is not opened
    EXPECT_FALSE(compiled.ok);
    EXPECT_NE(compiled.error.find("M_Bus.xml is not a regular file"), std::string::npos) << compiled.error;
}

}  // namespace
}  // namespace cardenor::image::test
