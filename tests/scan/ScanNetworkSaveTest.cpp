// Saving the network generated from a scan: a new file, adding to the current one, and files
// that cannot be read or written, which always leave the file on disk as it was.
#include <gtest/gtest.h>

#include "ScanNetworkTestSupport.h"
#include "common/AtomicFile.h"
#include "network/NetworkDocument.h"

namespace cardenor::scan {
namespace {

using test::Generated;
using test::meterWithRecords;
using test::newDocument;
using test::readText;
using test::TempFolder;
using test::wirelessMeter;

class ScanNetworkSave : public ::testing::Test {
protected:
    void TearDown() override { setAtomicWriteFailureAfterForTesting(-1); }

    TSaveConfXML options(int start = 1, int append = 0) const {
        auto in = newDocument(14, start);
        in.Append = append;
        in.File_Name = m_folder.file("M_Bus.xml");
        return in;
    }
    std::string saved() const { return readText(m_folder.file("M_Bus.xml")); }

    TempFolder m_folder;
    const std::vector<TSlave_MBus> m_meters{meterWithRecords("04 13 15 CD 5B 07  02 FD 17 00 00", 3),
                                            meterWithRecords("0C 13 78 56 34 12", 4)};
};

TEST_F(ScanNetworkSave, WritesANewDocument) {
    const auto result = Save_XML_Conf_Wired(options(), false, m_meters, 7);
    ASSERT_TRUE(result.written()) << result.error;
    EXPECT_EQ(result.Nodes_Written, 2);
    EXPECT_EQ(result.Variables_Written, 3);

    std::string expected;
    ASSERT_TRUE(wiredNetworkText(options(), false, m_meters, 7, {}, expected).written());
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"M_Bus.xml"});
}

TEST_F(ScanNetworkSave, WithoutAppendReplacesTheCurrentDocument) {
    m_folder.write("M_Bus.xml", "<M-Bus_Network><Nodo Descrizione=\"old\"/></M-Bus_Network>");
    ASSERT_TRUE(Save_XML_Conf_Wired(options(), false, m_meters, 7).written());
    const auto read = ReadNetworkDocument(m_folder.file("M_Bus.xml"), 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 2u);
    EXPECT_EQ(read.nodes[0].Node_Pri, 3);
}

TEST_F(ScanNetworkSave, AppendsAfterTheNodesTheEditorSaved) {
    // Two nodes as the network editor writes them, registers 1 to 20.
    TNodo heat;
    heat.Enable = 1;
    heat.Description = "Heat meter";
    heat.Node_Pri = 1;
    heat.Node_Sec = 1;
    heat.MBus_Type = 1;
    heat.Node_State = 1;
    heat.Ident_Num = 2;
    TVariabile energy;
    energy.Enable = true;
    energy.Description = "Energy";
    energy.Dimension = 2;
    energy.Modbus_Register = 10;
    energy.Position = 1;
    heat.Var_List = {energy};
    TNodo radio = heat;
    radio.Description = "Radio";
    radio.MBus_Type = 0;
    radio.wMBus_Add = "305419896";
    radio.Node_State = 3;
    radio.Ident_Num = 4;
    radio.Var_List[0].Modbus_Register = 20;
    const std::vector<TNodo> before{heat, radio};
    ASSERT_EQ(WriteNetworkDocument(m_folder.file("M_Bus.xml"), before, 7), "");

    const auto result = Save_XML_Conf_Wired(options(500, 1), false, m_meters, 7);
    ASSERT_TRUE(result.written()) << result.error;
    EXPECT_EQ(result.Next_Register, 505);

    const auto read = ReadNetworkDocument(m_folder.file("M_Bus.xml"), 7);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.nodes.size(), 4u);
    EXPECT_EQ(read.nodes[0], before[0]);
    EXPECT_EQ(read.nodes[1], before[1]);
    EXPECT_EQ(read.nodes[2].Node_Pri, 3);
    EXPECT_EQ(read.nodes[2].Var_List.at(0).Modbus_Register, 500);
    EXPECT_EQ(read.nodes[2].Var_List.at(1).Modbus_Register, 502);
    EXPECT_EQ(read.nodes[3].Var_List.at(0).Modbus_Register, 503);

    // A wireless reception added after the wired scan goes on from where it stopped.
    const auto radioResult = Save_XML_Conf_Wireless(options(static_cast<int>(result.Next_Register), 1), false,
                                                    {wirelessMeter("04 13 15 CD 5B 07", 0x12345678)}, 7);
    ASSERT_TRUE(radioResult.written()) << radioResult.error;
    const auto again = ReadNetworkDocument(m_folder.file("M_Bus.xml"), 7);
    ASSERT_TRUE(again.ok()) << again.error;
    ASSERT_EQ(again.nodes.size(), 5u);
    EXPECT_EQ(again.nodes[4].MBus_Type, 0);
    EXPECT_EQ(again.nodes[4].wMBus_Add, "305419896");
    EXPECT_EQ(again.nodes[4].Var_List.at(0).Modbus_Register, 505);
}

TEST_F(ScanNetworkSave, AMalformedDocumentIsNotAddedToAndStaysAsItWas) {
    const std::string broken = "<M-Bus_Network><Nodo Descrizione=\"a\"></M-Bus_Network>";
    m_folder.write("M_Bus.xml", broken);
    const auto result = Save_XML_Conf_Wired(options(500, 1), false, m_meters, 7);
    EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
    EXPECT_NE(result.error.find("Cannot add to M_Bus.xml"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("not a well-formed XML document"), std::string::npos) << result.error;
    EXPECT_EQ(result.Nodes_Written, 0);
    EXPECT_EQ(saved(), broken);
    EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"M_Bus.xml"});
}

TEST_F(ScanNetworkSave, AppendingToAMissingDocumentWritesNothing) {
    const auto result = Save_XML_Conf_Wired(options(500, 1), false, m_meters, 7);
    EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
    EXPECT_EQ(result.error, "Cannot add to M_Bus.xml: the file does not exist.");
    EXPECT_TRUE(m_folder.entries().empty());
}

TEST_F(ScanNetworkSave, AFullDiskLeavesTheCurrentDocument) {
    const std::string current = "<M-Bus_Network/><!--SW_VERSION = 1.523-->";
    for (const int append : {0, 1}) {
        m_folder.write("M_Bus.xml", current);
        setAtomicWriteFailureAfterForTesting(40);
        const auto result = Save_XML_Conf_Wired(options(1, append), false, m_meters, 7);
        EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
        EXPECT_NE(result.error.find("The network was not saved"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("No space left on device"), std::string::npos) << result.error;
        EXPECT_EQ(saved(), current);
        EXPECT_EQ(m_folder.entries(), std::vector<std::string>{"M_Bus.xml"});  // no temporary file left
    }
    setAtomicWriteFailureAfterForTesting(-1);
    EXPECT_TRUE(Save_XML_Conf_Wired(options(1, 1), false, m_meters, 7).written());
}

TEST_F(ScanNetworkSave, AFolderThatIsGoneIsReported) {
    auto in = options();
    in.File_Name = m_folder.path() / "missing" / "M_Bus.xml";
    const auto result = Save_XML_Conf_Wireless(in, false, {wirelessMeter("02 FD 17 00 00", 1)}, 7);
    EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(m_folder.entries().empty());
}

TEST_F(ScanNetworkSave, AnEmptyScanWritesNothing) {
    EXPECT_EQ(Save_XML_Conf_Wired(options(), false, {}, 7).status, ScanNetworkResult::Status::NothingToWrite);
    EXPECT_EQ(Save_XML_Conf_Wireless(options(1, 1), false, {}, 7).status, ScanNetworkResult::Status::NothingToWrite);
    EXPECT_TRUE(m_folder.entries().empty());
    m_folder.write("M_Bus.xml", "kept");
    EXPECT_FALSE(Save_XML_Conf_Wired(options(), false, {}, 7).written());
    EXPECT_EQ(saved(), "kept");
}

TEST_F(ScanNetworkSave, RefusedRegistersLeaveTheCurrentDocument) {
    m_folder.write("M_Bus.xml", "<M-Bus_Network/>");
    const auto result = Save_XML_Conf_Wired(options(59999, 1), false, m_meters, 7);
    EXPECT_EQ(result.status, ScanNetworkResult::Status::Failed);
    EXPECT_EQ(saved(), "<M-Bus_Network/>");
}

}  // namespace
}  // namespace cardenor::scan
