#include "modbus/ReadBlock.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>

#include "i18n/MessageTable.h"
#include "network/NetworkCodeTables.h"

namespace cardenor::modbus {

namespace {

// The unit of a type entry: the text in its last parentheses, "Energy (Wh)" gives "Wh".
std::string unitOf(std::string_view type) {
    const auto open = type.rfind('(');
    const auto close = type.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return std::string(type.substr(open + 1, close - open - 1));
}

std::string entryText(std::span<const std::string_view> entries, int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) return std::to_string(index);
    return std::string(entries[static_cast<std::size_t>(index)]);
}

ReadBlock blockOf(const MessageTable& m, const std::vector<TNodo>& nodes, const RegisterClaim& claim) {
    ReadBlock block;
    block.claim = claim;
    block.first = claim.first;
    block.count = std::max(claim.width, claim.last - claim.first + 1);
    const auto& node = nodes[claim.node];
    block.node = std::to_string(claim.node + 1) + " " + node.Description;
    block.what = registerUseText(m, claim.use);
    switch (claim.use) {
        case RegisterUse::NodeState:
        case RegisterUse::Rssi:
        case RegisterUse::AccessNumber:
            block.kind = BlockKind::Unsigned;
            return block;
        case RegisterUse::IdentNumber:
            block.kind = BlockKind::IdentNumber;
            block.identAsInteger = node.BCDtoINT_IN == 1;
            return block;
        default:
            break;
    }
    const auto& v = node.Var_List[static_cast<std::size_t>(claim.variable)];
    block.variable = std::to_string(claim.variable + 1) + " " + v.Description;
    block.what = entryText(codes::Type_Of_Data, v.Type_Of_Data);
    block.unit = v.Type_Of_Data == codes::kTypeVifAscii ? v.VIF_ASCII : unitOf(block.what);
    if (claim.use == RegisterUse::Scale) {
        block.kind = BlockKind::Scale;
        block.what = registerUseText(m, claim.use);
        block.unit.clear();
        return block;
    }
    if (claim.use == RegisterUse::TimePoint) {
        block.kind = BlockKind::TimePoint;
        block.unit.clear();
        return block;
    }
    if (v.Type_Of_Data == codes::kTypeTimePoint && v.TP_Mod_Regs) {
        block.published = false;  // the converter publishes it at its time-point block
        return block;
    }
    if (v.Conv_Float || (v.Dimension == 6 && !v.Force_Int32)) {
        block.kind = BlockKind::Float;
    } else if (v.Dimension == codes::kDimVariableLength && !v.Force_Int32) {
        block.kind = BlockKind::Text;
    } else {
        block.kind = BlockKind::Integer;
        if (v.Modbus_Scale > 0) block.scaleRegister = v.Modbus_Scale;
    }
    return block;
}

std::uint64_t combined(std::span<const std::uint16_t> words, WordOrder order) {
    std::uint64_t value = 0;
    const std::size_t n = std::min<std::size_t>(words.size(), 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t w = order == WordOrder::HighFirst ? words[i] : words[n - 1 - i];
        value = (value << 16) | w;
    }
    return value;
}

}  // namespace

std::vector<ReadBlock> readBlocks(const std::vector<TNodo>& nodes, int deviceType) {
    const MessageTable messages;
    auto claims = registerClaims(nodes, deviceType);
    std::stable_sort(claims.begin(), claims.end(),
                     [](const RegisterClaim& a, const RegisterClaim& b) { return a.first < b.first; });
    std::vector<ReadBlock> blocks;
    blocks.reserve(claims.size());
    for (const auto& claim : claims) blocks.push_back(blockOf(messages, nodes, claim));
    return blocks;
}

std::string rawText(std::span<const std::uint16_t> words) {
    std::string out;
    char hex[8];
    for (const auto w : words) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(w));
        if (!out.empty()) out += ' ';
        out += hex;
    }
    return out;
}

std::int64_t signedValue(std::span<const std::uint16_t> words, WordOrder order) {
    const std::size_t n = std::min<std::size_t>(words.size(), 4);
    if (n == 0) return 0;
    const std::uint64_t value = combined(words, order);
    const unsigned bits = static_cast<unsigned>(16 * n);
    if (bits == 64) return static_cast<std::int64_t>(value);
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

std::string decimalText(std::int64_t mantissa, int exponent) {
    const bool negative = mantissa < 0;
    // The magnitude as unsigned, so that the smallest 64-bit number has one too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
    std::string digits = std::to_string(magnitude);
    exponent = std::clamp(exponent, -40, 40);
    if (magnitude != 0 && exponent > 0) digits.append(static_cast<std::size_t>(exponent), '0');
    if (exponent < 0) {
        const auto places = static_cast<std::size_t>(-exponent);
        if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
        digits.insert(digits.size() - places, 1, '.');
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    return (negative && digits != "0" ? "-" : "") + digits;
}

std::string valueText(const ReadBlock& block, std::span<const std::uint16_t> words, WordOrder order, const int* scale) {
    if (words.empty()) return {};
    switch (block.kind) {
        case BlockKind::Integer:
            return decimalText(signedValue(words, order), scale ? *scale : 0);
        case BlockKind::Scale:
            return std::to_string(static_cast<std::int16_t>(words[0]));
        case BlockKind::Unsigned:
            return std::to_string(words[0]);
        case BlockKind::Float: {
            if (words.size() < 2) return {};
            const auto bits = static_cast<std::uint32_t>(combined(words.first(2), order));
            const float value = std::bit_cast<float>(bits);
            char text[48];
            const auto end = std::to_chars(text, text + sizeof text, value).ptr;
            return std::string(text, end);
        }
        case BlockKind::IdentNumber: {
            if (words.size() < 2) return {};
            const auto value = static_cast<std::uint32_t>(combined(words.first(2), order));
            if (block.identAsInteger) return std::to_string(value);
            // The BCD digits as they are: the identification as printed on the meter.
            char text[16];
            std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
            return text;
        }
        case BlockKind::TimePoint: {
            if (words.size() < 6) return {};
            char text[48];
            std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{words[0]}, unsigned{words[1]},
                          unsigned{words[2]}, unsigned{words[3]}, unsigned{words[4]}, unsigned{words[5]});
            return text;
        }
        case BlockKind::Text: {
            std::string out;
            for (const auto w : words) {
                for (const int shift : {8, 0}) {
                    const auto c = static_cast<unsigned char>((w >> shift) & 0xFF);
                    if (c == 0) continue;
                    if (c < 0x20 || c >= 0x7F) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                        out += escaped;
                    } else {
                        out += static_cast<char>(c);
                    }
                }
            }
            return out;
        }
    }
    return {};
}

}  // namespace cardenor::modbus
