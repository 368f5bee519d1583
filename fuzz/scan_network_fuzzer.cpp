// Any bytes as the current M_Bus.xml that a scan's network is added to: the generation either
// refuses with a reason and no document, or gives a document that parses again, holds what was
// there, and has the new nodes as the last children of its root. The last byte also picks the
// options (scan device code, per-node start registers, node registers, BCD conversion).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "common/XmlText.h"
#include "mbusprotocol/RecordParser.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/ScanNetworkGeneration.h"

namespace {

using namespace cardenor::scan;

const std::vector<std::uint8_t> kFrame{0x68, 0x1C, 0x1C, 0x68, 0x08, 0x05, 0x72, 0x78, 0x56, 0x34, 0x12, 0x24,
                                       0x40, 0x01, 0x07, 0x55, 0x00, 0x00, 0x00, 0x04, 0x13, 0x15, 0xCD, 0x5B,
                                       0x07, 0x00, 0x13, 0x0D, 0x78, 0x02, 0x41, 0x42, 0x00, 0x16};

std::vector<TSlave_MBus> wiredMeters() {
    std::vector<TSlave_MBus> meters;
    std::vector<std::uint8_t> frame = kFrame;
    std::uint8_t sum = 0;
    for (std::size_t i = 4; i + 2 < frame.size(); ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
    frame[frame.size() - 2] = sum;
    frame.back() = 0x16;
    WiredTelegramDecoder decoder;
    if (!decoder.decode(frame, meters)) std::abort();
    meters.push_back(meters.front());
    meters.back().List_Var.at(0).Enable = false;
    return meters;
}

std::vector<TSlave_wMBus> wirelessMeters() {
    TSlave_wMBus meter;
    meter.ALA_Address = 0xFFFFFFFB;
    meter.ALA_Manu_str = "A&B";
    meter.Enable_Key = true;
    const std::array<std::uint8_t, 14> records{0x2F, 0x04, 0x13, 0x15, 0xCD, 0x5B, 0x07,
                                               0x2F, 0x02, 0xFD, 0x17, 0x00, 0x00, 0x2F};
    RecordParser(mtWireless).parse(records, meter.List_Var);
    return {meter, TSlave_wMBus{}};
}

std::size_t rootChildren(const pugi::xml_document& doc) {
    const auto root = cardenor::firstElement(doc);
    return root ? static_cast<std::size_t>(std::distance(root.begin(), root.end())) : 0;
}

void check(const ScanNetworkResult& result, const std::string& text, std::string_view current) {
    if (!result.written()) {
        if (result.status != ScanNetworkResult::Status::Failed || result.error.empty() || !text.empty()) std::abort();
        return;
    }
    pugi::xml_document before, after;
    const unsigned flags =
        pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi;
    if (!before.load_buffer(current.data(), current.size(), flags)) std::abort();
    if (!after.load_buffer(text.data(), text.size(), flags)) std::abort();
    if (rootChildren(after) != rootChildren(before) + static_cast<std::size_t>(result.Nodes_Written)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto wired = wiredMeters();
    static const auto radio = wirelessMeters();
    if (size == 0) return 0;
    static constexpr std::array<int, 6> kCodes{0, 1, 5, 9, 13, 14};
    const std::uint8_t pick = data[size - 1];
    TSaveConfXML in;
    in.Append = 1;
    in.XML_Code_Dev = kCodes[pick % kCodes.size()];
    in.StartModnode = (pick >> 3) & 1;
    in.SMN_Array = {100, 59990};
    in.En_NodeState = (pick >> 4) & 1;
    in.En_IdeNum = (pick >> 5) & 1;
    in.Node_ID_Type = (pick >> 6) & 1;
    in.Mod_Start = 1;
    in.File_Name = "M_Bus.xml";
    const bool bcd = (pick >> 7) & 1;
    const std::string_view current(reinterpret_cast<const char*>(data), size);

    std::string text;
    check(wiredNetworkText(in, bcd, wired, 7, current, text), text, current);
    text.clear();
    check(wirelessNetworkText(in, bcd, radio, 7, current, text), text, current);
    return 0;
}
