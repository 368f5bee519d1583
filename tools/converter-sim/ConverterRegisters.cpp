#include "converter-sim/ConverterRegisters.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "common/HexText.h"
#include "converter-sim/RadioReception.h"
#include "mbusprotocol/WiredTelegramDecoder.h"

namespace cardenor::sim {

namespace {

constexpr std::uint8_t kOptionFloat = 1;
constexpr std::uint8_t kOptionInt32 = 2;
constexpr std::uint8_t kTypeTimePoint = 20;

struct Reading {
    std::vector<scan::TVariable_MBus> records;
    bool answered = false;
    std::uint8_t accessNumber = 0;
    std::uint8_t signal = 0;
    std::string unreadable;  // why a meter heard gives no values ("no key", ...)
};

// A number shown by the decoder ("-123.45") as digits and a power of ten.
struct Decimal {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

std::optional<Decimal> decimalOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::string digits;
    int exponent = 0;
    bool point = false;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) i = 1;
    if (i >= text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (point) --exponent;
        } else {
            return std::nullopt;
        }
    }
    if (digits.empty()) return std::nullopt;
    // Leading zeros go; digits beyond 18 are dropped from the right (the exponent keeps the size).
    const auto nonZero = digits.find_first_not_of('0');
    digits = nonZero == std::string::npos ? "0" : digits.substr(nonZero);
    while (digits.size() > 18) {
        digits.pop_back();
        ++exponent;
    }
    Decimal d;
    std::from_chars(digits.data(), digits.data() + digits.size(), d.mantissa);
    if (negative) d.mantissa = -d.mantissa;
    d.exponent = exponent;
    return d;
}

// The power of ten of a post operation: ": 10" is -1, " * 100" is 2.
int postExponent(std::uint8_t post) {
    if (post >= 1 && post <= 6) return -post;
    if (post >= 7 && post <= 15) return post - 6;
    if (post >= 16 && post <= 18) return -(post - 9);
    return 0;
}

std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n && p < std::numeric_limits<std::int64_t>::max() / 10; ++i) p *= 10;
    return p;
}

std::int64_t scaled(std::int64_t value, int exponent) {
    if (exponent >= 0) {
        const std::int64_t p = pow10(exponent);
        if (value > std::numeric_limits<std::int64_t>::max() / p) return std::numeric_limits<std::int64_t>::max();
        if (value < std::numeric_limits<std::int64_t>::min() / p) return std::numeric_limits<std::int64_t>::min();
        return value * p;
    }
    return exponent < -18 ? 0 : value / pow10(-exponent);
}

std::vector<std::uint16_t> integerWords(std::int64_t value, int registers, bool highFirst) {
    registers = std::clamp(registers, 1, 4);
    if (registers < 4) {
        const std::int64_t limit = (std::int64_t{1} << (16 * registers - 1));
        value = std::clamp(value, -limit, limit - 1);
    }
    std::vector<std::uint16_t> words(static_cast<std::size_t>(registers));
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < registers; ++i) {  // least significant first
        words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(bits & 0xFFFF);
        bits >>= 16;
    }
    if (highFirst) std::reverse(words.begin(), words.end());
    return words;
}

std::vector<std::uint16_t> floatWords(double value, bool highFirst) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    std::vector<std::uint16_t> words{static_cast<std::uint16_t>(bits & 0xFFFF), static_cast<std::uint16_t>(bits >> 16)};
    if (highFirst) std::reverse(words.begin(), words.end());
    return words;
}

// Year (2000 + two digits), month, day, hour, minute, second of a type G, F or I record.
std::optional<std::vector<std::uint16_t>> timePointWords(const scan::TVariable_MBus& record) {
    std::vector<std::uint8_t> b;
    if (!parseHexText(record.totdati, b).empty()) return std::nullopt;
    auto date = [&](std::uint8_t lo, std::uint8_t hi) {
        const int year = ((lo & 0xE0) >> 5) | ((hi & 0xF0) >> 1);
        return std::vector<std::uint16_t>{static_cast<std::uint16_t>(2000 + year),
                                          static_cast<std::uint16_t>(hi & 0x0F), static_cast<std::uint16_t>(lo & 0x1F)};
    };
    std::vector<std::uint16_t> words;
    if (record.dimension == 2 && b.size() >= 2) {
        words = date(b[0], b[1]);
        words.insert(words.end(), {0, 0, 0});
    } else if (record.dimension == 4 && b.size() >= 4) {
        words = date(b[2], b[3]);
        words.insert(words.end(),
                     {static_cast<std::uint16_t>(b[1] & 0x1F), static_cast<std::uint16_t>(b[0] & 0x3F), 0});
    } else if (record.dimension == 6 && b.size() >= 6) {
        words = date(b[3], b[4]);
        words.insert(words.end(), {static_cast<std::uint16_t>(b[2] & 0x1F), static_cast<std::uint16_t>(b[1] & 0x3F),
                                   static_cast<std::uint16_t>(b[0] & 0x3F)});
    } else {
        return std::nullopt;
    }
    return words;
}

// The variable's record: by position, or the first record of its type, function, storage number,
// tariff, subunit and VIFE that no earlier variable of the node has taken (`taken`).
const scan::TVariable_MBus* recordOf(const ImageNode& node, const ImageVariable& var, const Reading& reading,
                                     std::vector<bool>& taken) {
    if (node.varType == 1) {
        const std::size_t index = var.position >= 1 ? var.position - 1u : 0u;
        return index < reading.records.size() ? &reading.records[index] : nullptr;
    }
    taken.resize(reading.records.size(), false);
    for (std::size_t i = 0; i < reading.records.size(); ++i) {
        const auto& r = reading.records[i];
        if (!taken[i] && r.Real_Wireless_Var && r.type_data == var.type && r.function_fild == var.function &&
            r.storage_number == var.storage && r.tarif == var.tariff && r.device == var.unit &&
            r.Type_Data_Vife == var.vife) {
            taken[i] = true;
            return &r;
        }
    }
    return nullptr;
}

std::optional<Reading> readMeter(const ImageNode& node, const SimLine& line, const std::vector<ImageKey>& keys) {
    Reading reading;
    if (node.wireless) {
        const std::uint32_t address = (std::uint32_t{node.address[0]} << 24) | (std::uint32_t{node.address[1]} << 16) |
                                      (std::uint32_t{node.address[2]} << 8) | node.address[3];
        for (const auto& meter : line.radioMeters) {
            if (static_cast<std::uint32_t>(meter.address.address) != address) continue;
            // The converter has the telegram it received and the keys of its key table: idle fillers
            // leave placeholders that count for positions and never match a type.
            auto received = receiveTelegram(radioFrame(meter, 0), keys);
            reading.answered = received.readable;
            reading.unreadable = std::move(received.reason);
            reading.records = std::move(received.records);
            reading.accessNumber = received.accessNumber;
            reading.signal = meter.signal;
            return reading;
        }
        return std::nullopt;
    }
    for (const auto& meter : line.meters) {
        const bool match = node.idType == 0
                               ? meter.primary >= 0 && node.address[3] == meter.primary
                               : node.address[0] == meter.identity[3] && node.address[1] == meter.identity[2] &&
                                     node.address[2] == meter.identity[1] && node.address[3] == meter.identity[0];
        if (!match) continue;
        if (meter.answers != MeterAnswers::All) return reading;  // found, silent
        scan::WiredTelegramDecoder decoder;
        std::vector<scan::TSlave_MBus> slaves;
        for (const auto& telegram : meter.telegrams) {
            if (!decoder.decode(telegram, slaves, slaves.empty() ? -1 : 0)) continue;
            if (telegram.size() > 15 && telegram[6] == 0x72) reading.accessNumber = telegram[15];
        }
        if (!slaves.empty()) reading.records = slaves.front().List_Var;
        reading.answered = !slaves.empty();
        return reading;
    }
    return std::nullopt;
}

std::string nodeName(const ImageNode& node, std::size_t index) {
    char address[16];
    std::snprintf(address, sizeof address, "%02X%02X%02X%02X", node.address[0], node.address[1], node.address[2],
                  node.address[3]);
    return "node " + std::to_string(index + 1) + " (" +
           (node.wireless      ? std::string("wireless ") + address
            : node.idType == 0 ? "primary " + std::to_string(node.address[3])
                               : std::string("secondary ") + address) +
           ")";
}

}  // namespace

PublishedRegisters converterRegisters(const BankImage& image, const SimLine& line) {
    PublishedRegisters out;
    const bool high = image.floatHighWordFirst;
    auto put = [&](int first, const std::vector<std::uint16_t>& words) {
        for (std::size_t i = 0; i < words.size(); ++i) out.words[first + static_cast<int>(i)] = words[i];
    };
    for (std::size_t n = 0; n < image.nodes.size(); ++n) {
        const auto& node = image.nodes[n];
        const auto reading = readMeter(node, line, image.keys);
        if (!reading) out.notes.push_back(nodeName(node, n) + ": no such meter on the simulated line");
        const bool answered = reading && reading->answered;
        if (reading && !answered)
            out.notes.push_back(nodeName(node, n) + (reading->unreadable.empty() ? ": the meter does not answer"
                                                                                 : ": its telegram cannot be read (" +
                                                                                       reading->unreadable + ")"));
        if (node.nodeState) put(node.nodeState, {static_cast<std::uint16_t>(answered ? 0 : image.nodeStateValue)});
        if (node.identNumber) {
            std::uint32_t ident = (std::uint32_t{node.address[0]} << 24) | (std::uint32_t{node.address[1]} << 16) |
                                  (std::uint32_t{node.address[2]} << 8) | node.address[3];
            if (!node.wireless && node.idType == 0) {
                ident = 0;
                for (const auto& meter : line.meters)
                    if (meter.primary == node.address[3])
                        ident = (std::uint32_t{meter.identity[3]} << 24) | (std::uint32_t{meter.identity[2]} << 16) |
                                (std::uint32_t{meter.identity[1]} << 8) | meter.identity[0];
            }
            if (node.bcdToInt) {
                std::uint32_t value = 0;
                for (int shift = 28; shift >= 0; shift -= 4) value = value * 10 + ((ident >> shift) & 0xF);
                ident = value;
            }
            put(node.identNumber, integerWords(ident, 2, high));
        }
        if (node.accessNumber)
            put(node.accessNumber, {static_cast<std::uint16_t>(reading ? reading->accessNumber : 0)});
        if (node.wireless && node.rssi) put(node.rssi, {static_cast<std::uint16_t>(reading ? reading->signal : 0)});
        std::vector<bool> taken;
        for (std::size_t v = 0; v < node.variables.size(); ++v) {
            const auto& var = node.variables[v];
            if (var.registers <= 0) continue;
            const auto* record = reading ? recordOf(node, var, *reading, taken) : nullptr;
            const std::string where = nodeName(node, n) + ", variable " + std::to_string(v + 1) + " (register " +
                                      std::to_string(var.reg) + ")";
            std::vector<std::uint16_t> words(static_cast<std::size_t>(var.registers), 0);
            if (!record) {
                if (answered) out.notes.push_back(where + ": no such record in the meter's telegrams");
                put(var.reg, words);
                if (var.scale) put(var.scale, {0});
                continue;
            }
            const int post = postExponent(var.postOperation);
            const auto decimal = decimalOf(record->ValueStr);
            if (var.timePoint) {
                if (const auto tp = timePointWords(*record))
                    words = *tp;
                else
                    out.notes.push_back(where + ": the record is not a date");
                words.resize(6, 0);
            } else if (record->dimension == 13 && !(var.options & (kOptionFloat | kOptionInt32))) {
                const auto& text = record->ValueStr;
                for (std::size_t i = 0; i < words.size(); ++i) {
                    const auto c0 = 2 * i < text.size() ? static_cast<unsigned char>(text[2 * i]) : 0u;
                    const auto c1 = 2 * i + 1 < text.size() ? static_cast<unsigned char>(text[2 * i + 1]) : 0u;
                    words[i] = static_cast<std::uint16_t>((c0 << 8) | c1);
                }
            } else if (!decimal || record->Value_Invalid) {
                out.notes.push_back(where + ": the reading \"" + record->ValueStr + "\" is not a number");
            } else if ((var.options & kOptionFloat) || (record->dimension == 5 && !(var.options & kOptionInt32))) {
                const double value = static_cast<double>(decimal->mantissa) * std::pow(10.0, decimal->exponent + post);
                words = floatWords(value, high);
                words.resize(static_cast<std::size_t>(var.registers), 0);
            } else if (var.scale) {
                // The fewest digits: trailing zeros go into the scale, so more readings fit.
                Decimal d = *decimal;
                while (d.mantissa != 0 && d.mantissa % 10 == 0) {
                    d.mantissa /= 10;
                    ++d.exponent;
                }
                words = integerWords(scaled(d.mantissa, post), var.registers, high);
                put(var.scale, {static_cast<std::uint16_t>(static_cast<std::int16_t>(d.exponent - post))});
            } else {
                const double value = static_cast<double>(decimal->mantissa) * std::pow(10.0, decimal->exponent + post);
                const double limit = 9.2e18;
                words = integerWords(static_cast<std::int64_t>(std::llround(std::clamp(value, -limit, limit))),
                                     var.registers, high);
            }
            put(var.reg, words);
            // The scale register of a value that is not a scaled integer holds 0.
            if (var.scale && !out.words.contains(var.scale)) put(var.scale, {0});
        }
    }
    return out;
}

}  // namespace cardenor::sim
