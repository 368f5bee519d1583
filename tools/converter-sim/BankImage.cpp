#include "converter-sim/BankImage.h"

#include <fstream>
#include <map>

namespace cardenor::sim {

namespace {

constexpr std::size_t kHeader = 21;
constexpr std::size_t kNodeRecord = 31;
constexpr std::size_t kVariableRecord = 31;
constexpr std::size_t kMapEntry = 14;
constexpr std::size_t kGeneralSection = 31;
constexpr std::size_t kMaxBankFile = 1u << 20;
constexpr std::size_t kFloatWordsOrder = 739;  // in the parameter block of bank1.bin
constexpr std::size_t kKeyCount = 564;         // in the parameter block of bank1.bin
constexpr std::size_t kKeyTable = 2048;        // after the parameter block and its byte sum
constexpr std::size_t kKeyEntry = 32;
constexpr std::size_t kKeyCapacity = 32;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    bool fits(std::size_t at, std::size_t n) const { return at <= m_bytes.size() && n <= m_bytes.size() - at; }
    std::uint8_t u8(std::size_t at) const { return m_bytes[at]; }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(m_bytes[at] | (m_bytes[at + 1] << 8)); }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
};

std::string hexAt(std::size_t at) { return "byte " + std::to_string(at); }

BankImageParse fail(std::string error) { return {std::nullopt, std::move(error)}; }

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": " + (std::filesystem::exists(file, ec) ? "not a regular file" : "no such file");
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxBankFile) {
        error = file.string() + ": " + (ec ? ec.message() : "larger than " + std::to_string(kMaxBankFile) + " bytes");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

BankImageParse parseNetworkImage(std::span<const std::uint8_t> bytes) {
    const Reader r(bytes);
    if (!r.fits(0, kHeader))
        return fail("the image is shorter than its header (" + std::to_string(bytes.size()) + " bytes)");
    if (r.u8(0) != 64) return fail("the image does not start with 64");
    const std::size_t wiredTable = r.u32(1), wiredMap = r.u32(5), general = r.u32(9), wirelessTable = r.u32(13),
                      wirelessMap = r.u32(17);
    if (wiredTable != kHeader || wirelessTable < wiredTable || (wirelessTable - wiredTable) % kNodeRecord ||
        wiredMap < wirelessTable || wirelessMap < wiredMap || general < wirelessMap ||
        (wirelessMap - wiredMap) % kMapEntry || (general - wirelessMap) % kMapEntry || !r.fits(0, general))
        return fail("the header's table addresses do not fit the image");

    BankImage image;
    // The wireless node table ends where the first variable record starts.
    std::size_t variablesStart = wiredMap;
    auto readNode = [&](std::size_t at, bool wireless) -> std::optional<std::string> {
        ImageNode node;
        node.wireless = wireless;
        node.idType = r.u8(at);
        for (std::size_t i = 0; i < 4; ++i) node.address[i] = r.u8(at + 1 + i);
        const std::size_t count = r.u16(at + 5);
        const std::size_t first = r.u32(at + 7);
        node.nodeState = r.u16(at + 13);
        node.identNumber = r.u16(at + 15);
        node.bcdToInt = r.u8(at + 17);
        node.varType = r.u8(at + 19);
        node.rssi = r.u16(at + 27);
        node.accessNumber = r.u16(at + 29);
        if (first < wirelessTable || !r.fits(first, count * kVariableRecord) ||
            first + count * kVariableRecord > wiredMap)
            return "the node record at " + hexAt(at) + " points at variables outside the variable table";
        variablesStart = std::min(variablesStart, first);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t v = first + k * kVariableRecord;
            ImageVariable var;
            var.type = r.u8(v);
            var.function = r.u8(v + 1);
            var.dataCode = r.u8(v + 2);
            var.reg = r.u16(v + 3);
            var.dataSlot = r.u16(v + 5);
            var.scale = r.u16(v + 7);
            var.unit = r.u8(v + 11);
            var.storage = r.u32(v + 12);
            var.tariff = r.u32(v + 16);
            var.vife = r.u8(v + 20);
            var.length = r.u8(v + 21);
            var.options = r.u8(v + 27);
            var.position = r.u16(v + 28);
            var.postOperation = r.u8(v + 30);
            node.variables.push_back(var);
        }
        image.nodes.push_back(std::move(node));
        return std::nullopt;
    };
    for (std::size_t at = wiredTable; at < wirelessTable; at += kNodeRecord)
        if (auto error = readNode(at, false)) return fail(*error);
    for (std::size_t at = wirelessTable; at + kNodeRecord <= variablesStart; at += kNodeRecord)
        if (auto error = readNode(at, true)) return fail(*error);

    // The register maps tie each data slot to its registers.
    std::map<std::uint16_t, ImageVariable*> bySlot;
    for (auto& node : image.nodes)
        for (auto& var : node.variables) bySlot[var.dataSlot] = &var;
    for (std::size_t at = wiredMap; at < general; at += kMapEntry) {
        const auto slot = r.u16(at + 3);
        const auto it = bySlot.find(slot);
        if (it == bySlot.end())
            return fail("the register map entry at " + hexAt(at) + " names no variable's data slot");
        it->second->registers = r.u8(at + 2);
        it->second->timePoint = r.u8(at + 13) == 1;
        it->second->reg = r.u16(at);
    }
    if (r.fits(general, kGeneralSection)) image.nodeStateValue = r.u8(general + 23);
    return {std::move(image), {}};
}

ParameterBankParse parseParameterBank(std::span<const std::uint8_t> bytes) {
    const Reader r(bytes);
    ParameterBank bank;
    if (r.fits(kFloatWordsOrder, 1)) bank.floatHighWordFirst = r.u8(kFloatWordsOrder) == 1;
    if (!r.fits(kKeyCount, 1)) return {std::move(bank), {}};
    const std::size_t count = r.u8(kKeyCount);
    if (count > kKeyCapacity)
        return {std::nullopt, "the key count (" + std::to_string(count) + ") exceeds the key table's " +
                                  std::to_string(kKeyCapacity) + " entries"};
    if (!r.fits(kKeyTable, count * kKeyEntry))
        return {std::nullopt, "the key table of " + std::to_string(count) + " entries does not fit the " +
                                  std::to_string(bytes.size()) + " bytes"};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kKeyTable + i * kKeyEntry;
        ImageKey key;
        key.meter.manufacturer = r.u16(at);
        key.meter.address = r.u32(at + 2);
        key.meter.version = r.u8(at + 6);
        key.meter.deviceType = r.u8(at + 7);
        for (std::size_t b = 0; b < key.key.size(); ++b) key.key[b] = r.u8(at + 8 + b);
        key.enabled = r.u8(at + 24) == 1;
        bank.keys.push_back(key);
    }
    return {std::move(bank), {}};
}

BankImageParse loadBanks(const std::filesystem::path& dir) {
    std::string error;
    const auto bank2 = readFile(dir / "bank2.bin", error);
    if (!bank2) return fail(error);
    auto parse = parseNetworkImage(*bank2);
    if (!parse.image) {
        parse.error = (dir / "bank2.bin").string() + ": " + parse.error;
        return parse;
    }
    std::error_code ec;
    if (std::filesystem::exists(dir / "bank1.bin", ec)) {
        const auto bank1 = readFile(dir / "bank1.bin", error);
        if (!bank1) return fail(error);
        const auto parameters = parseParameterBank(*bank1);
        if (!parameters.bank) return fail((dir / "bank1.bin").string() + ": " + parameters.error);
        parse.image->floatHighWordFirst = parameters.bank->floatHighWordFirst;
        parse.image->keys = parameters.bank->keys;
    }
    return parse;
}

}  // namespace cardenor::sim
