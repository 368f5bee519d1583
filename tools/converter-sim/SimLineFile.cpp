#include "converter-sim/SimLineFile.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/HexText.h"
#include "scan/WiredTelegramDecoder.h"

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

}  // namespace

SimLineParse parseSimLine(std::string_view text) {
    try {
        const json root = json::parse(text.begin(), text.end());
        if (!root.is_object()) throw FileError("the file must hold one JSON object");
        checkKeys(root, "the line", {"noAnswer", "meters"});
        SimLine line;
        if (const json* value = member(root, "noAnswer")) line.noAnswer = noAnswerOf(*value, "noAnswer");
        const json* meters = member(root, "meters");
        if (!meters || !meters->is_array()) throw FileError("meters: must be a list (it may be empty)");
        for (std::size_t i = 0; i < meters->size(); ++i) {
            line.meters.push_back(meterOf((*meters)[i], "meters[" + std::to_string(i) + "]"));
        }
        return {std::move(line), {}};
    } catch (const FileError& error) {
        return {std::nullopt, error.what()};
    } catch (const json::exception& error) {
        return {std::nullopt, std::string("not valid JSON: ") + error.what()};
    }
}

SimLineParse loadSimLine(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    SimLineParse parse = parseSimLine(text.str());
    if (!parse.line) parse.error = path.string() + ": " + parse.error;
    return parse;
}

}  // namespace cardenor::sim
