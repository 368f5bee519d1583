// The installer's whole loop on this machine: the demo line scanned through the simulated
// converter, the network saved from the scan, the bank files built, the simulator's Modbus slave
// started with them, and the registers read back: every value read equals the reading the scan
// decoded, for the wired meters and the wireless ones (encrypted ones with their keys).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "base/DeviceCatalog.h"
#include "converter-sim/BankImage.h"
#include "converter-sim/ConverterRegisters.h"
#include "converter-sim/ConverterSim.h"
#include "converter-sim/ModbusSlave.h"
#include "converter-sim/SimLineFile.h"
#include "image/ProjectImageBuild.h"
#include "modbus/MapReader.h"
#include "network/NetworkDocument.h"
#include "params/ParGenDocument.h"
#include "scan/ScanNetworkGeneration.h"
#include "scan/TMBusScanDecode.h"

namespace cardenor::modbus {
namespace {

namespace fs = std::filesystem;
constexpr int kType = 7;

scan::ScanTiming fastTiming() {
    scan::ScanTiming timing;
    timing.busyTick = timing.idleTick = std::chrono::milliseconds(1);
    timing.primarySleep = timing.secondarySleep = std::chrono::milliseconds(0);
    timing.commandTimeout = 300;
    timing.wireShortBits = timing.wireReadoutBits = 0;
    timing.wireMargin = 300;
    return timing;
}

class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("cardenor-loop-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const fs::path& path() const { return m_dir; }

private:
    fs::path m_dir;
};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A number as the decoder shows it, without trailing zeros after the point: "12.30" is "12.3".
std::string canonicalNumber(std::string text) {
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    const bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    while (digits.size() > 1 && digits[0] == '0' && digits[1] != '.') digits.erase(0, 1);
    if (digits == "0") return "0";
    return (negative ? "-" : "") + digits;
}

bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    bool digit = false, point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0) continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        digit = true;
    }
    return digit;
}

// "dd/mm/yy hh:mm" (or "dd/mm/yy") as the registers show it: "20yy-mm-dd hh:mm:00".
std::string registerDate(const std::string& scanText) {
    if (scanText.size() < 8 || scanText[2] != '/' || scanText[5] != '/') return "not a date: " + scanText;
    std::string out = "20" + scanText.substr(6, 2) + "-" + scanText.substr(3, 2) + "-" + scanText.substr(0, 2);
    if (scanText.size() >= 14) return out + " " + scanText.substr(9, 5) + ":00";
    return out + " 00:00:00";
}

TEST(ReadBackLoop, EveryValueReadBackEqualsTheReadingTheScanDecoded) {
    // The demo line behind the simulated converter, scanned by primary address.
    auto parse = sim::loadSimLine(fs::path(CARDENOR_SOURCE_DIR) / "data" / "sim" / "demo-line.json");
    ASSERT_TRUE(parse.line) << parse.error;
    sim::SimLine line = *parse.line;
    line.radioRate = 40;  // the radio meters' telegrams, faster than a user would read them
    sim::ConverterSim converter(line);
    ASSERT_EQ(converter.start("127.0.0.1", 0), "");
    scan::ScanTransport transport;
    transport.converterPort = converter.port();
    transport.localAddress = "127.0.0.1";
    scan::TMBusScanDecode worker(transport, fastTiming());
    worker.setRunEvent(true);
    ASSERT_TRUE(worker.Start_Scan(scan::saPrimaryAddress, scan::shEthernet, "127.0.0.1", 2400, 1, false, false, 3,
                                  false, 0, false, -1, [](int, int, int, int) {}));
    ASSERT_TRUE(worker.waitForRunEnd(std::chrono::seconds(120)));
    const auto slaves = worker.slaveList();
    ASSERT_EQ(slaves.size(), 5u);  // six meters, one never answers

    // Save Conf.: each node from its own start register, with its state and identification.
    ScratchDir project;
    scan::TSaveConfXML save;
    save.XML_Code_Dev = Scan_Device_Code(kType);
    save.StartModnode = 1;
    save.En_NodeState = save.En_IdeNum = true;
    for (std::size_t k = 0; k < slaves.size(); ++k) save.SMN_Array.push_back(1 + 300 * static_cast<int>(k));
    save.File_Name = project.path() / "M_Bus.xml";
    ASSERT_EQ(scan::Save_XML_Conf_Wired(save, false, slaves, kType).status, scan::ScanNetworkResult::Status::Written);

    // Then the wireless meters, with the keys of the encrypted ones, added to the same network.
    for (const auto& meter : line.radioMeters)
        if (meter.security != sim::RadioSecurity::Plain)
            worker.wirelessSlaveList().presetKey({meter.address.manufacturer, meter.address.address, meter.key});
    ASSERT_TRUE(worker.Start_Scan_Wireless(scan::shEthernet, "127.0.0.1", converter.port(), 1, 0, false,
                                           [](int, const scan::TSlave_wMBus&) {}, false, {"127.0.0.1", 0}));
    auto heardAll = [&] {
        const auto meters = worker.wirelessSlaveList().meters();
        return meters.size() == line.radioMeters.size() &&
               std::all_of(meters.begin(), meters.end(), [](const auto& m) { return !m.List_Var.empty(); });
    };
    for (int i = 0; i < 2000 && !heardAll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    worker.Stop_Scan();
    ASSERT_TRUE(worker.waitForRunEnd(std::chrono::seconds(20)));
    ASSERT_TRUE(heardAll());
    const auto radio = worker.wirelessSlaveList().meters();
    scan::TSaveConfXML saveRadio = save;
    saveRadio.Append = 1;
    saveRadio.SMN_Array.clear();
    // The wireless generation steps one register after a node's identification number, which takes
    // two: its second register would be the first variable's. The wireless nodes go without one.
    saveRadio.En_IdeNum = false;
    for (std::size_t k = 0; k < radio.size(); ++k)
        saveRadio.SMN_Array.push_back(1 + 300 * static_cast<int>(slaves.size() + k));
    ASSERT_EQ(scan::Save_XML_Conf_Wireless(saveRadio, false, radio, kType).status,
              scan::ScanNetworkResult::Status::Written);

    // The installer gives every value a scale register and every time point its six registers.
    auto network = ReadNetworkDocument(save.File_Name, kType);
    ASSERT_TRUE(network.ok()) << network.error;
    int scale = 2001, timePoint = 3001;
    for (auto& node : network.nodes)
        for (auto& v : node.Var_List) {
            v.Modbus_Scale = scale++;
            if (v.Type_Of_Data == 20) {
                v.TP_Mod_Regs = true;
                v.TP_Mod_Year = timePoint;
                timePoint += 6;
            }
        }
    ASSERT_EQ(WriteNetworkDocument(save.File_Name, network.nodes, kType), "");
    ParGenFields fields;
    fields.Sel_Dev_MBus_Present = 1;  // the wired M-Bus is connected
    fields.MBus_Convert_Float_Option_Words_Order = 1;
    ASSERT_EQ(saveParGen(project.path() / "ParGen.xml", fields, kType), "");

    // The configuration shipped for trying the loop without the windows is this one
    // (CARDENOR_WRITE_DEMO_PROJECT=1 writes it again).
    const auto shipped = fs::path(CARDENOR_SOURCE_DIR) / "data" / "sim" / "demo-project";
    for (const char* name : {"M_Bus.xml", "ParGen.xml"}) {
        if (std::getenv("CARDENOR_WRITE_DEMO_PROJECT")) {
            fs::create_directories(shipped);
            fs::copy_file(project.path() / name, shipped / name, fs::copy_options::overwrite_existing);
        }
        EXPECT_EQ(readText(project.path() / name), readText(shipped / name)) << name;
    }

    // Update Device: the bank files.
    const auto built = image::buildProjectImages(kType, 0, project.path(), project.path() / "bin");
    ASSERT_TRUE(built.ok) << built.error;

    // The simulator plays the converter configured with them.
    const auto banks = sim::loadBanks(project.path() / "bin");
    ASSERT_TRUE(banks.image) << banks.error;
    ASSERT_EQ(banks.image->nodes.size(), 8u);  // five wired meters, three wireless
    EXPECT_TRUE(banks.image->floatHighWordFirst);
    const auto published = sim::converterRegisters(*banks.image, line);
    EXPECT_TRUE(published.notes.empty()) << published.notes.front();
    sim::ModbusSlave slave;
    for (const auto& [reg, word] : published.words) slave.set(reg, word);
    ASSERT_EQ(slave.startTcp(), "");

    // Read back.
    ModbusLink link;
    ModbusTarget target;
    target.host = "127.0.0.1";
    target.port = slave.port();
    ASSERT_TRUE(link.open(target).ok());
    const auto blocks = readBlocks(network.nodes, kType);
    const auto reading = readMap(link, blocks, WordOrder::HighFirst);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE(!reading.blocks[i].asked || reading.blocks[i].read)
            << blocks[i].node << " / " << blocks[i].variable << " at " << blocks[i].first << ": "
            << errorText(reading.blocks[i].error);
    ASSERT_TRUE(reading.complete());
    EXPECT_EQ(reading.requests, plannedRequests(blocks));

    std::size_t compared = 0, comparedWireless = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& b = blocks[i];
        const auto& r = reading.blocks[i];
        if (!r.asked) continue;
        // The records each node's variables were saved from: a wired meter's all, a wireless
        // meter's real ones.
        const bool wireless = b.claim.node >= slaves.size();
        std::vector<scan::TVariable_MBus> records;
        std::string ident;
        if (wireless) {
            const auto& meter = radio.at(b.claim.node - slaves.size());
            for (const auto& v : meter.List_Var)
                if (v.Real_Wireless_Var) records.push_back(v);
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(meter.ALA_Address));
            ident = hex;
        } else {
            records = slaves[b.claim.node].List_Var;
            ident = slaves[b.claim.node].Secondary_Addresss;
        }
        const std::string where = b.node + " / " + b.variable + " / " + b.what + " at " + std::to_string(b.first);
        switch (b.claim.use) {
            case RegisterUse::NodeState:
                EXPECT_EQ(r.value, "0") << where;
                continue;
            case RegisterUse::IdentNumber:
                EXPECT_EQ(r.value, ident) << where;
                ++compared;
                continue;
            case RegisterUse::Scale:
                continue;
            default:
                break;
        }
        const auto& record = records.at(static_cast<std::size_t>(b.claim.variable));
        if (record.Value_Invalid) continue;
        if (b.claim.use == RegisterUse::TimePoint) {
            EXPECT_EQ(r.value, registerDate(record.ValueStr)) << where;
        } else if (isNumber(record.ValueStr)) {
            EXPECT_EQ(r.value, canonicalNumber(record.ValueStr)) << where << " raw " << r.raw;
        } else {
            ADD_FAILURE() << where << ": the scan showed \"" << record.ValueStr << "\", read back \"" << r.value
                          << "\"";
        }
        ++compared;
        if (wireless) ++comparedWireless;
    }
    EXPECT_GT(compared, 40u);
    EXPECT_GT(comparedWireless, 3u);
}

}  // namespace
}  // namespace cardenor::modbus
