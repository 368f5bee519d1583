// The converter simulator: its line file, the simulated meters' answers on the M-Bus line and the
// converter's analyzer-mode conversation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "common/HexText.h"
#include "converter-sim/ConverterProtocol.h"
#include "converter-sim/MBusLineSim.h"
#include "converter-sim/SimLineFile.h"
#include "mbusprotocol/MBusRequestFrames.h"
#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/AnalyzerCommands.h"

namespace {

using namespace cardenor::sim;
using cardenor::scan::test::corpusFrame;
using Bytes = std::vector<std::uint8_t>;
using cardenor::hexText;
namespace mbus = cardenor::scan::mbus;
namespace analyzer = cardenor::scan::analyzer;

Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }

Bytes sndNke(std::uint8_t a) {
    Bytes f;
    mbus::buildSndNke(f, a);
    return f;
}
Bytes reqUd2(std::uint8_t c, std::uint8_t a) {
    Bytes f;
    mbus::buildReqUd2(f, c, a);
    return f;
}
Bytes select(std::array<int, 8> digits) {
    Bytes f;
    mbus::buildSelection(f, 0x73, digits);
    return f;
}

// ---- line file ----

TEST(SimLineFileTest, ReadsMetersAndSetsAddressAndIdentification) {
    const std::string tecson = hexText(corpusFrame("wired", "tecson"));
    const auto parse = parseSimLine(R"({"noAnswer": "nothing", "meters": [
        {"name": "tank", "primary": 7, "id": "01234567", "answers": "ack-only", "noAnswer": "no-slave",
         "telegrams": [")" + tecson +
                                    R"("]},
        {"telegrams": [")" + tecson +
                                    R"("]}]})");
    ASSERT_TRUE(parse.line) << parse.error;
    const SimLine& line = *parse.line;
    EXPECT_EQ(line.noAnswer, NoAnswerReport::Nothing);
    ASSERT_EQ(line.meters.size(), 2u);

    const SimMeter& tank = line.meters[0];
    EXPECT_EQ(tank.name, "tank");
    EXPECT_EQ(tank.primary, 7);
    EXPECT_EQ(tank.answers, MeterAnswers::AckOnly);
    EXPECT_EQ(tank.noAnswer, NoAnswerReport::NoSlave);
    EXPECT_EQ(identificationText(tank), "01234567");
    // The telegram now carries address 7 and identification 67 45 23 01, with a good checksum.
    const Bytes& frame = tank.telegrams.at(0);
    EXPECT_EQ(frame[5], 7);
    EXPECT_EQ(Bytes(frame.begin() + 7, frame.begin() + 11), (Bytes{0x67, 0x45, 0x23, 0x01}));
    EXPECT_EQ(cardenor::scan::WiredTelegramDecoder::checkLongFrame(frame), cardenor::scan::LongFrameCheck::Valid);

    // Without primary and id the telegram stays as read from the meter.
    const SimMeter& plain = line.meters[1];
    EXPECT_EQ(plain.primary, -1);
    EXPECT_EQ(plain.telegrams.at(0), corpusFrame("wired", "tecson"));
    EXPECT_EQ(identificationText(plain), "78563412");
    EXPECT_EQ(plain.answers, MeterAnswers::All);
    EXPECT_FALSE(plain.noAnswer);
}

TEST(SimLineFileTest, MistakesAreNamedWithTheirPlace) {
    const std::string good = hexText(corpusFrame("wired", "tecson"));
    Bytes badSum = corpusFrame("wired", "tecson");
    badSum[badSum.size() - 2] ^= 0xFF;
    struct Case {
        std::string json;
        std::string error;  // a part of the expected message
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"meters\": [", "not valid JSON"},
        {"[]", "the file must hold one JSON object"},
        {"{}", "meters: must be a list"},
        {"{\"meters\": {}}", "meters: must be a list"},
        {"{\"meters\": [], \"colour\": 1}", "unknown key \"colour\""},
        {"{\"noAnswer\": \"maybe\", \"meters\": []}", "noAnswer: must be \"no-slave\" or \"nothing\""},
        {"{\"meters\": [1]}", "meters[0]: must be an object"},
        {"{\"meters\": [{}]}", "meters[0].telegrams: must be a list of one or more"},
        {"{\"meters\": [{\"telegrams\": []}]}", "meters[0].telegrams: must be a list of one or more"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"primary\": 251}]}", "meters[0].primary: must be a whole"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"primary\": -1}]}", "meters[0].primary"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"primary\": 2.5}]}", "meters[0].primary"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"primary\": \"5\"}]}", "meters[0].primary"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"id\": \"1234567\"}]}", "meters[0].id: must be 8"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"id\": \"1234567A\"}]}", "meters[0].id: must be 8"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"answers\": \"some\"}]}", "meters[0].answers: must be"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\"], \"adress\": 1}]}", "meters[0]: unknown key \"adress\""},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\", \"68 1\"]}]}", "meters[0].telegrams[1]:"},
        {"{\"meters\": [{\"telegrams\": [\"" + good + "\", 5]}]}", "meters[0].telegrams[1]: must be a text"},
        {"{\"meters\": [{\"telegrams\": [\"10 40 05 45 16\"]}]}",
         "meters[0].telegrams[0]: not a valid M-Bus long frame"},
        {"{\"meters\": [{\"telegrams\": [\"" + hexText(badSum) + "\"]}]}", "not a valid M-Bus long frame"},
    };
    for (const Case& c : cases) {
        const auto parse = parseSimLine(c.json);
        EXPECT_FALSE(parse.line) << c.json;
        EXPECT_NE(parse.error.find(c.error), std::string::npos) << c.json << "\n -> " << parse.error;
    }
}

TEST(SimLineFileTest, DemoLineLoads) {
    const auto parse = loadSimLine(std::filesystem::path(CARDENOR_SOURCE_DIR) / "data" / "sim" / "demo-line.json");
    ASSERT_TRUE(parse.line) << parse.error;
    EXPECT_GE(parse.line->meters.size(), 5u);
    EXPECT_FALSE(loadSimLine("/nonexistent/line.json").line);
}

// ---- the simulated line ----

SimLine lineOf(std::vector<SimMeter> meters) {
    SimLine line;
    line.meters = std::move(meters);
    return line;
}

std::vector<Bytes> threeTelegrams() {
    return {corpusFrame("wired", "ELV-Elvaco-CMa10"), corpusFrame("wired", "elv_temp_humid"),
            corpusFrame("wired", "THI_cma10")};
}

TEST(MBusLineSimTest, FrameCountBitWalksTheTelegramsAndRepeatsOnTheSameBit) {
    const SimMeter meter = makeSimMeter("elv", 4, "24011561", threeTelegrams());
    MBusLineSim line(lineOf({meter}));
    const auto telegram = [&](std::uint8_t c) {
        const LineAnswer a = line.transfer(reqUd2(c, 4));
        EXPECT_TRUE(a.answered);
        for (std::size_t i = 0; i < meter.telegrams.size(); ++i) {
            if (a.bytes == meter.telegrams[i]) return static_cast<int>(i) + 1;
        }
        return 0;
    };
    EXPECT_EQ(telegram(0x7B), 1);
    EXPECT_EQ(telegram(0x5B), 2);
    EXPECT_EQ(telegram(0x5B), 2);  // the same bit again: a repeat
    EXPECT_EQ(telegram(0x7B), 3);
    EXPECT_EQ(telegram(0x5B), 1);  // after the last, the first again
    EXPECT_EQ(line.transfer(sndNke(4)).bytes, Bytes{0xE5});
    EXPECT_EQ(telegram(0x5B), 1);  // a reset starts over whatever the bit
    EXPECT_EQ(telegram(0x7B), 2);
    line.transfer(sndNke(255));
    EXPECT_EQ(telegram(0x7B), 1);
}

TEST(MBusLineSimTest, AddressingAcknowledgementsAndBroadcast) {
    SimMeter silent = makeSimMeter("silent", 9, "", {corpusFrame("wired", "tecson")});
    silent.answers = MeterAnswers::None;
    SimMeter ackOnly = makeSimMeter("ack", 8, "", {corpusFrame("wired", "kamstrup_382_005")});
    ackOnly.answers = MeterAnswers::AckOnly;
    ackOnly.noAnswer = NoAnswerReport::Nothing;
    MBusLineSim line(lineOf({makeSimMeter("a", 5, "", {corpusFrame("wired", "tecson")}), silent, ackOnly}));

    EXPECT_EQ(line.transfer(sndNke(5)).bytes, Bytes{0xE5});
    EXPECT_FALSE(line.transfer(sndNke(6)).answered);
    EXPECT_FALSE(line.transfer(sndNke(255)).answered);  // a broadcast is never answered

    const LineAnswer none = line.transfer(sndNke(9));
    EXPECT_FALSE(none.answered);
    EXPECT_EQ(none.report, NoAnswerReport::NoSlave);

    EXPECT_EQ(line.transfer(sndNke(8)).bytes, Bytes{0xE5});
    const LineAnswer noData = line.transfer(reqUd2(0x7B, 8));
    EXPECT_FALSE(noData.answered);
    EXPECT_EQ(noData.report, NoAnswerReport::Nothing);  // this meter's own setting

    Bytes reset;
    mbus::buildApplicationReset(reset, 0x73, 5, 0);
    EXPECT_EQ(line.transfer(reset).bytes, Bytes{0xE5});
    mbus::buildApplicationReset(reset, 0x53, 255, -1);
    EXPECT_FALSE(line.transfer(reset).answered);

    Bytes corrupted = reqUd2(0x7B, 5);
    corrupted[3] ^= 1;
    EXPECT_FALSE(line.transfer(corrupted).answered);
    EXPECT_FALSE(line.transfer(Bytes{}).answered);
}

TEST(MBusLineSimTest, SelectionWithWildcardsAndCollisions) {
    MBusLineSim line(lineOf({makeSimMeter("a", -1, "31425084", {corpusFrame("wired", "tecson")}),
                             makeSimMeter("b", -1, "30100608", {corpusFrame("wired", "kamstrup_382_005")}),
                             makeSimMeter("c", 3, "30100609", {corpusFrame("wired", "tecson")})}));
    constexpr int F = -1;
    // 3FFFFFFF: all three answer at once. Garbled: neither one E5 nor a telegram.
    const LineAnswer collision = line.transfer(select({3, F, F, F, F, F, F, F}));
    ASSERT_TRUE(collision.answered);
    EXPECT_FALSE(mbus::isAck(collision.bytes));
    EXPECT_FALSE(analyzer::answerIs(collision.bytes, analyzer::kNoSlave));

    EXPECT_EQ(line.transfer(select({3, 1, F, F, F, F, F, F})).bytes, Bytes{0xE5});
    // The selected meter answers at 253 with its own telegram.
    const LineAnswer read = line.transfer(reqUd2(0x7B, 253));
    ASSERT_TRUE(read.answered);
    EXPECT_EQ(Bytes(read.bytes.begin() + 7, read.bytes.begin() + 11), (Bytes{0x84, 0x50, 0x42, 0x31}));

    EXPECT_FALSE(line.transfer(select({4, F, F, F, F, F, F, F})).answered);
    EXPECT_FALSE(line.transfer(reqUd2(0x7B, 253)).answered) << "a non-matching selection deselects";

    EXPECT_TRUE(mbus::isAck(line.transfer(select({3, 0, 1, 0, 0, 6, 0, 9})).bytes));
    EXPECT_TRUE(mbus::isAck(line.transfer(sndNke(253)).bytes));
    EXPECT_FALSE(line.transfer(reqUd2(0x7B, 253)).answered) << "SND_NKE to 253 ends the selection";
}

// ---- the converter ----

TEST(ConverterProtocolTest, AnalyzerModeLineSettingsAndFrames) {
    ConverterProtocol converter(lineOf({makeSimMeter("a", 5, "", {corpusFrame("wired", "tecson")})}));
    std::string log;
    // Outside analyzer mode, frames go nowhere.
    EXPECT_TRUE(converter.onDatagram(reqUd2(0x7B, 5), log).empty());

    auto replies = converter.onDatagram(text(analyzer::kEnable), log);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, text(analyzer::kEnabled));
    EXPECT_TRUE(converter.analyzerMode());

    Bytes settings;
    analyzer::buildLineSettings(settings, 9600, analyzer::kParityOdd);
    replies = converter.onDatagram(settings, log);
    EXPECT_EQ(replies.at(0).bytes, text(analyzer::kLineSettingsDone));
    EXPECT_EQ(converter.baudrate(), 9600u);
    EXPECT_EQ(converter.parityCode(), 1);

    analyzer::buildLineSettings(settings, 1234, analyzer::kParityOdd);
    EXPECT_NE(converter.onDatagram(settings, log).at(0).bytes, text(analyzer::kLineSettingsDone));
    settings.pop_back();
    EXPECT_NE(converter.onDatagram(settings, log).at(0).bytes, text(analyzer::kLineSettingsDone));

    EXPECT_EQ(converter.onDatagram(reqUd2(0x7B, 5), log).at(0).bytes, converter.line().meters[0].telegrams[0]);
    EXPECT_EQ(converter.onDatagram(reqUd2(0x7B, 6), log).at(0).bytes, text(analyzer::kNoSlave));

    EXPECT_EQ(converter.onDatagram(text(analyzer::kDisable), log).at(0).bytes, text(analyzer::kDisabled));
    EXPECT_FALSE(converter.analyzerMode());
}

TEST(ConverterProtocolTest, FaultsChangeTheAnswers) {
    ConverterProtocol converter(lineOf({makeSimMeter("a", 5, "", {corpusFrame("wired", "tecson")})}));
    std::string log;
    ConverterFaults faults;
    faults.enabledAnswer = "\n\rAnalyzer_Mode Enabled!";
    faults.disableUnanswered = 2;
    faults.spoof = true;
    faults.oversizeTelegrams = 3000;
    converter.setFaults(faults);

    auto replies = converter.onDatagram(text(analyzer::kEnable), log);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[0].forged);
    EXPECT_EQ(cardenor::scan::WiredTelegramDecoder::checkLongFrame(replies[0].bytes),
              cardenor::scan::LongFrameCheck::Valid)
        << "a forged answer is a believable telegram";
    EXPECT_FALSE(replies[1].forged);
    EXPECT_EQ(replies[1].bytes, text("\n\rAnalyzer_Mode Enabled!"));

    replies = converter.onDatagram(reqUd2(0x7B, 5), log);
    EXPECT_EQ(replies.back().bytes.size(), 3000u);

    EXPECT_TRUE(converter.onDatagram(text(analyzer::kDisable), log).empty());
    EXPECT_TRUE(converter.onDatagram(text(analyzer::kDisable), log).empty());
    EXPECT_EQ(converter.onDatagram(text(analyzer::kDisable), log).back().bytes, text(analyzer::kDisabled));

    faults = {};
    faults.mute = true;
    converter.setFaults(faults);
    EXPECT_TRUE(converter.onDatagram(text(analyzer::kEnable), log).empty());
}

}  // namespace
