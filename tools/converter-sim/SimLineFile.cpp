#include "converter-sim/SimLineFile.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/HexText.h"
#include "mbusprotocol/ManufacturerCode.h"
#include "mbusprotocol/WiredTelegramDecoder.h"

namespace cardenor::sim {

namespace {

using nlohmann::json;

// A mistake in the file, with the path of the value, e.g. "meters[2].primary".
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void checkKeys(const json& object, const std::string& where, const std::set<std::string>& allowed) {
    for (const auto& [key, value] : object.items()) {
        if (!allowed.contains(key)) throw FileError(where + ": unknown key \"" + key + "\"");
    }
}

const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string textOf(const json& value, const std::string& where) {
    if (!value.is_string()) throw FileError(where + ": must be a text");
    return value.get<std::string>();
}

NoAnswerReport noAnswerOf(const json& value, const std::string& where) {
    const std::string text = textOf(value, where);
    if (text == "no-slave") return NoAnswerReport::NoSlave;
    if (text == "nothing") return NoAnswerReport::Nothing;
    throw FileError(where + ": must be \"no-slave\" or \"nothing\", not \"" + text + "\"");
}

MeterAnswers answersOf(const json& value, const std::string& where) {
    const std::string text = textOf(value, where);
    if (text == "all") return MeterAnswers::All;
    if (text == "ack-only") return MeterAnswers::AckOnly;
    if (text == "none") return MeterAnswers::None;
    throw FileError(where + ": must be \"all\", \"ack-only\" or \"none\", not \"" + text + "\"");
}

std::vector<std::uint8_t> telegramOf(const json& value, const std::string& where) {
    std::vector<std::uint8_t> bytes;
    if (const std::string error = parseHexText(textOf(value, where), bytes); !error.empty()) {
        throw FileError(where + ": " + error);
    }
    const auto check = scan::WiredTelegramDecoder::checkLongFrame(bytes);
    if (check != scan::LongFrameCheck::Valid) {
        throw FileError(where +
                        ": not a valid M-Bus long frame: " + std::string(scan::WiredTelegramDecoder::checkText(check)));
    }
    return bytes;
}

SimMeter meterOf(const json& object, const std::string& where) {
    if (!object.is_object()) throw FileError(where + ": must be an object");
    checkKeys(object, where, {"name", "primary", "id", "answers", "noAnswer", "telegrams"});

    std::string name;
    if (const json* value = member(object, "name")) name = textOf(*value, where + ".name");
    int primary = -1;
    if (const json* value = member(object, "primary")) {
        if (!value->is_number_integer() || value->get<std::int64_t>() < 0 || value->get<std::int64_t>() > 250) {
            throw FileError(where + ".primary: must be a whole number 0..250");
        }
        primary = value->get<int>();
    }
    std::string id;
    if (const json* value = member(object, "id")) {
        id = textOf(*value, where + ".id");
        if (id.size() != 8 || id.find_first_not_of("0123456789") != std::string::npos) {
            throw FileError(where + ".id: must be 8 decimal digits, not \"" + id + "\"");
        }
    }
    const json* telegrams = member(object, "telegrams");
    if (!telegrams || !telegrams->is_array() || telegrams->empty()) {
        throw FileError(where + ".telegrams: must be a list of one or more telegrams");
    }
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t i = 0; i < telegrams->size(); ++i) {
        frames.push_back(telegramOf((*telegrams)[i], where + ".telegrams[" + std::to_string(i) + "]"));
    }
    SimMeter meter = makeSimMeter(name.empty() ? where : name, primary, id, std::move(frames));
    if (const json* value = member(object, "answers")) meter.answers = answersOf(*value, where + ".answers");
    if (const json* value = member(object, "noAnswer")) meter.noAnswer = noAnswerOf(*value, where + ".noAnswer");
    return meter;
}

std::vector<std::uint8_t> hexOf(const json& value, const std::string& where) {
    std::vector<std::uint8_t> bytes;
    if (const std::string error = parseHexText(textOf(value, where), bytes); !error.empty()) {
        throw FileError(where + ": " + error);
    }
    return bytes;
}

int byteOf(const json& value, const std::string& where) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 255) {
        throw FileError(where + ": must be a whole number 0..255");
    }
    return value.get<int>();
}

const json& required(const json& object, const char* key, const std::string& where) {
    const json* value = member(object, key);
    if (!value) throw FileError(where + ": \"" + key + "\" is missing");
    return *value;
}

SimRadioMeter radioMeterOf(const json& object, const std::string& where) {
    if (!object.is_object()) throw FileError(where + ": must be an object");
    checkKeys(object, where,
              {"name", "manufacturer", "id", "version", "deviceType", "security", "key", "records", "signal"});
    SimRadioMeter meter;
    meter.name = where;
    if (const json* value = member(object, "name")) meter.name = textOf(*value, where + ".name");
    const std::string letters = textOf(required(object, "manufacturer", where), where + ".manufacturer");
    const auto code = scan::manufacturerCode(letters);
    if (!code) throw FileError(where + ".manufacturer: must be three letters, not \"" + letters + "\"");
    meter.address.manufacturer = *code;
    const std::string id = textOf(required(object, "id", where), where + ".id");
    if (id.size() != 8 || id.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        throw FileError(where + ".id: must be 8 hexadecimal digits as printed on the meter, not \"" + id + "\"");
    }
    meter.address.address = static_cast<std::uint32_t>(std::stoul(id, nullptr, 16));
    meter.address.version = static_cast<std::uint8_t>(byteOf(required(object, "version", where), where + ".version"));
    meter.address.deviceType =
        static_cast<std::uint8_t>(byteOf(required(object, "deviceType", where), where + ".deviceType"));
    if (const json* value = member(object, "signal")) {
        meter.signal = static_cast<std::uint8_t>(byteOf(*value, where + ".signal"));
    }
    const std::string security =
        member(object, "security") ? textOf(*member(object, "security"), where + ".security") : "plain";
    if (security == "plain") {
        meter.security = RadioSecurity::Plain;
    } else if (security == "mode5") {
        meter.security = RadioSecurity::Mode5;
    } else if (security == "mode7") {
        meter.security = RadioSecurity::Mode7;
    } else {
        throw FileError(where + ".security: must be \"plain\", \"mode5\" or \"mode7\", not \"" + security + "\"");
    }
    if (meter.security != RadioSecurity::Plain) {
        const std::vector<std::uint8_t> key = hexOf(required(object, "key", where), where + ".key");
        if (key.size() != 16) throw FileError(where + ".key: must be 32 hexadecimal digits");
        std::copy(key.begin(), key.end(), meter.key.begin());
    } else if (member(object, "key")) {
        throw FileError(where + ".key: a plain meter has no key");
    }
    meter.records = hexOf(required(object, "records", where), where + ".records");
    if (meter.records.empty() || meter.records.size() > 200) {
        throw FileError(where + ".records: must hold 1..200 bytes");
    }
    try {
        (void)radioDatagram(meter, scan::WirelessModule::Telit, 0);
    } catch (const std::invalid_argument& error) {
        throw FileError(where + ": " + error.what());
    }
    return meter;
}

void radioOf(const json& object, SimLine& line) {
    const std::string where = "radio";
    if (!object.is_object()) throw FileError(where + ": must be an object");
    checkKeys(object, where, {"module", "rate", "meters"});
    if (const json* value = member(object, "module")) {
        const std::string module = textOf(*value, where + ".module");
        if (module == "telit") {
            line.radioModule = RadioModuleSim::Module::Telit;
        } else if (module == "radiocrafts") {
            line.radioModule = RadioModuleSim::Module::RadioCrafts;
        } else {
            throw FileError(where + ".module: must be \"telit\" or \"radiocrafts\", not \"" + module + "\"");
        }
    }
    if (const json* value = member(object, "rate")) {
        if (!value->is_number() || value->get<double>() <= 0 || value->get<double>() > 1000) {
            throw FileError(where + ".rate: must be a number of telegrams per second above 0, up to 1000");
        }
        line.radioRate = value->get<double>();
    }
    const json* meters = member(object, "meters");
    if (!meters || !meters->is_array()) throw FileError(where + ".meters: must be a list (it may be empty)");
    for (std::size_t i = 0; i < meters->size(); ++i) {
        line.radioMeters.push_back(radioMeterOf((*meters)[i], where + ".meters[" + std::to_string(i) + "]"));
    }
}

}  // namespace

SimLineParse parseSimLine(std::string_view text) {
    try {
        const json root = json::parse(text.begin(), text.end());
        if (!root.is_object()) throw FileError("the file must hold one JSON object");
        checkKeys(root, "the line", {"noAnswer", "meters", "radio"});
        SimLine line;
        if (const json* value = member(root, "noAnswer")) line.noAnswer = noAnswerOf(*value, "noAnswer");
        const json* meters = member(root, "meters");
        if (!meters || !meters->is_array()) throw FileError("meters: must be a list (it may be empty)");
        for (std::size_t i = 0; i < meters->size(); ++i) {
            line.meters.push_back(meterOf((*meters)[i], "meters[" + std::to_string(i) + "]"));
        }
        if (const json* value = member(root, "radio")) radioOf(*value, line);
        return {std::move(line), {}};
    } catch (const FileError& error) {
        return {std::nullopt, error.what()};
    } catch (const json::exception& error) {
        return {std::nullopt, std::string("not valid JSON: ") + error.what()};
    }
}

SimLineParse loadSimLine(const std::filesystem::path& path) {
    // Only a regular file of a sane size: a FIFO or a device would block or never end.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return {std::nullopt, "cannot read " + path.string() + ": no such file"};
    if (!std::filesystem::is_regular_file(status))
        return {std::nullopt, "cannot read " + path.string() + ": not a regular file"};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, "cannot read " + path.string() + ": " + ec.message()};
    if (size > kMaxLineFileBytes)
        return {std::nullopt, path.string() + ": " + std::to_string(size) + " bytes, more than a line file may hold (" +
                                  std::to_string(kMaxLineFileBytes) + ")"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + path.string()};
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    SimLineParse parse = parseSimLine(text);
    if (!parse.line) parse.error = path.string() + ": " + parse.error;
    return parse;
}

}  // namespace cardenor::sim
