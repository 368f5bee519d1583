#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "ScanTestSupport.h"
#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/ScanNetworkGeneration.h"

namespace cardenor::scan::test {

// A 12-byte fixed header: identification number 12345678, manufacturer "PAD" (2024), version 1,
// medium 7 (water), access number 0x55, status 0, no signature.
inline constexpr const char* kPadHeader = "78 56 34 12 24 40 01 07 55 00 00 00";

// A wired meter as the scan leaves it: its telegrams decoded in turn into one meter.
inline TSlave_MBus decodedMeter(std::initializer_list<std::vector<std::uint8_t>> telegrams) {
    std::vector<TSlave_MBus> slaves;
    WiredTelegramDecoder decoder;
    for (const auto& frame : telegrams)
        if (!decoder.decode(frame, slaves, slaves.empty() ? -1 : 0)) throw std::invalid_argument("not a long frame");
    return slaves.at(0);
}

// A meter answering at `address` with the records given in hexadecimal.
inline TSlave_MBus meterWithRecords(std::string_view records, std::uint8_t address = 5) {
    return decodedMeter({longFrame(kPadHeader, records, address)});
}

inline TSlave_MBus corpusMeter(std::string_view name) { return decodedMeter({corpusFrame("wired", name)}); }

// A wireless meter whose last readable telegram carried these (decrypted) records. Idle
// fillers (2F) leave placeholders, as during reception.
inline TSlave_wMBus wirelessMeter(std::string_view records, std::int32_t address, std::string manufacturer = "KAM",
                                  std::uint16_t manufacturerCode = 0x2C2D) {
    TSlave_wMBus meter;
    meter.ALA_Manufacturer = manufacturerCode;
    meter.ALA_Manu_str = std::move(manufacturer);
    meter.ALA_Address = address;
    meter.ALA_Version = 0x1B;
    meter.ALA_DeviceType = 0x16;
    meter.LLA_Manufacturer = meter.ALA_Manufacturer;
    meter.LLA_Address = address;
    RecordParser parser(mtWireless);
    const auto bytes = hexBytes(records);
    parser.parse(bytes, meter.List_Var);
    return meter;
}

// Options of a generation into a new document from register `start`, for a model with that scan
// device code.
inline TSaveConfXML newDocument(int code, int start = 1) {
    TSaveConfXML in;
    in.XML_Code_Dev = code;
    in.Mod_Start = start;
    in.Cut_After = 3;
    in.File_Name = "M_Bus.xml";
    return in;
}

// The same with per-node start registers.
inline TSaveConfXML perNode(int code, std::vector<int> starts, bool nodeState, bool identNumber) {
    TSaveConfXML in = newDocument(code);
    in.StartModnode = 1;
    in.SMN_Array = std::move(starts);
    in.En_NodeState = nodeState;
    in.En_IdeNum = identNumber;
    return in;
}

// A generated document, parsed for inspection.
class Generated {
public:
    explicit Generated(std::string text) : m_text(std::move(text)) {
        if (!m_doc.load_string(m_text.c_str(), pugi::parse_default | pugi::parse_comments))
            throw std::invalid_argument("not XML: " + m_text);
    }
    const std::string& text() const { return m_text; }
    pugi::xml_node root() const { return m_doc.document_element(); }
    std::vector<pugi::xml_node> nodes() const {
        std::vector<pugi::xml_node> out;
        for (auto n : root().children()) out.push_back(n);
        return out;
    }
    pugi::xml_node node(std::size_t k) const { return nodes().at(k); }
    static std::vector<pugi::xml_node> variables(pugi::xml_node node) {
        std::vector<pugi::xml_node> out;
        for (auto v : node.children()) out.push_back(v);
        return out;
    }
    // The attribute names in document order.
    static std::vector<std::string> names(pugi::xml_node element) {
        std::vector<std::string> out;
        for (auto a : element.attributes()) out.emplace_back(a.name());
        return out;
    }
    // One attribute of every variable of a node, as numbers.
    static std::vector<long long> column(pugi::xml_node node, const char* attribute) {
        std::vector<long long> out;
        for (auto v : node.children()) out.push_back(v.attribute(attribute).as_llong(-999999));
        return out;
    }

private:
    std::string m_text;
    pugi::xml_document m_doc;
};

// Generates from wired meters in memory; fails the test when nothing is written.
inline std::pair<ScanNetworkResult, std::string> wired(const TSaveConfXML& in, const std::vector<TSlave_MBus>& meters,
                                                       bool checkBCD = false, int deviceType = 7,
                                                       std::string_view current = {}) {
    std::string text;
    auto result = wiredNetworkText(in, checkBCD, meters, deviceType, current, text);
    return {std::move(result), std::move(text)};
}

inline std::pair<ScanNetworkResult, std::string> wireless(const TSaveConfXML& in,
                                                          const std::vector<TSlave_wMBus>& meters,
                                                          bool checkBCD = false, int deviceType = 7,
                                                          std::string_view current = {}) {
    std::string text;
    auto result = wirelessNetworkText(in, checkBCD, meters, deviceType, current, text);
    return {std::move(result), std::move(text)};
}

}  // namespace cardenor::scan::test

namespace cardenor::scan::test {

// A temporary folder, removed when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() /
                ("cardenor-scan-network-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_dir; }
    std::filesystem::path file(const std::string& name) const { return m_dir / name; }
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    // Names of the entries of the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_dir;
};

}  // namespace cardenor::scan::test
