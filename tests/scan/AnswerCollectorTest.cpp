// The answer collector: only the converter's datagrams count, an answer never exceeds its buffer,
// the first answer after a send is kept until the next send, and radio telegrams go to their sink.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scan/AnswerCollector.h"

namespace {

using namespace cardenor::scan;
using Bytes = std::vector<std::uint8_t>;

const UdpPeer kConverter{0x7F000001, 10000};

class AnswerCollectorTest : public ::testing::Test {
protected:
    void SetUp() override { m_collector.expectFrom(kConverter); }
    Bytes answer() const {
        const auto span = m_collector.answer();
        return Bytes(span.begin(), span.end());
    }
    AnswerCollector m_collector;
};

TEST_F(AnswerCollectorTest, KeepsTheConvertersAnswer) {
    const Bytes e5{0xE5};
    m_collector.onDatagram(e5, kConverter);
    ASSERT_TRUE(m_collector.arrived());
    EXPECT_EQ(answer(), e5);
}

TEST_F(AnswerCollectorTest, DropsDatagramsFromAnyOtherSender) {
    const Bytes e5{0xE5};
    m_collector.onDatagram(e5, {0x7F000001, 10001});  // same host, other port
    m_collector.onDatagram(e5, {0x7F000002, 10000});  // other host, same port
    m_collector.onDatagram(e5, {0, 0});
    EXPECT_FALSE(m_collector.arrived());
    EXPECT_EQ(m_collector.droppedForeign(), 3u);
}

TEST_F(AnswerCollectorTest, LargestAnswerFitsTheBufferAndOneByteMoreIsDropped) {
    Bytes largest(AnswerCollector::kAnswerSize, 0xAB);
    largest.back() = 0x16;
    m_collector.onDatagram(Bytes(AnswerCollector::kAnswerSize + 1, 0xCD), kConverter);
    EXPECT_FALSE(m_collector.arrived());
    EXPECT_EQ(m_collector.droppedOversize(), 1u);
    m_collector.onDatagram(Bytes(8192, 0xCD), kConverter);
    EXPECT_EQ(m_collector.droppedOversize(), 2u);

    m_collector.onDatagram(largest, kConverter);
    ASSERT_TRUE(m_collector.arrived());
    EXPECT_EQ(answer(), largest);
}

TEST_F(AnswerCollectorTest, FirstAnswerStaysUntilTheNextSend) {
    m_collector.onDatagram(Bytes{0xE5}, kConverter);
    m_collector.onDatagram(Bytes{0x01, 0x02}, kConverter);  // late duplicate: the worker may be reading
    EXPECT_EQ(answer(), Bytes{0xE5});
    EXPECT_EQ(m_collector.droppedUnread(), 1u);

    m_collector.clear();
    EXPECT_FALSE(m_collector.arrived());
    m_collector.onDatagram(Bytes{0x01, 0x02}, kConverter);
    ASSERT_TRUE(m_collector.arrived());
    EXPECT_EQ(answer(), (Bytes{0x01, 0x02}));
}

TEST_F(AnswerCollectorTest, EmptyDatagramIsAnAnswer) {
    m_collector.onDatagram(Bytes{}, kConverter);
    ASSERT_TRUE(m_collector.arrived());
    EXPECT_TRUE(answer().empty());
}

TEST_F(AnswerCollectorTest, RadioTelegramsGoToTheSinkWhenTheirLengthFitsTheModule) {
    std::vector<Bytes> telegrams;
    m_collector.setTelegramSink([&](std::span<const std::uint8_t> t) { telegrams.emplace_back(t.begin(), t.end()); });

    struct Case {
        TRadioModule module;
        Bytes datagram;
        bool delivered;
    };
    const Case cases[] = {
        {rmTelit, {0x02, 0xAA, 0xBB, 0x01, 0x02}, true},  // L 2 + 3 module bytes
        {rmTelit, {0x02, 0xAA, 0xBB, 0x01}, false},       // one short
        {rmTelit, {0x02, 0xAA, 0xBB, 0x01, 0x02, 0x03}, false},
        {rmRadioCrafts, {0x02, 0xAA, 0xBB}, true},  // first byte + 1
        {rmRadioCrafts, {0x02, 0xAA, 0xBB, 0x01}, false},
        {rmRadioCrafts, {}, false},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        m_collector.setWirelessReceive(true, c.module);
        m_collector.onDatagram(c.datagram, kConverter);
        if (c.delivered) {
            ++expected;
            ASSERT_EQ(telegrams.size(), expected);
            EXPECT_EQ(telegrams.back(), c.datagram);
        }
        EXPECT_EQ(telegrams.size(), expected);
    }
    EXPECT_EQ(m_collector.droppedTelegrams(), 4u);
    EXPECT_FALSE(m_collector.arrived()) << "radio telegrams never count as answers";
}

TEST_F(AnswerCollectorTest, TelegramsStillInFlightAfterReceptionAreNeverTakenForTheAnswer) {
    std::vector<Bytes> telegrams;
    m_collector.setTelegramSink([&](std::span<const std::uint8_t> t) { telegrams.emplace_back(t.begin(), t.end()); });
    const Bytes telegram{0x02, 0xAA, 0xBB, 0x01, 0x02};
    const Bytes ok{'O', 'K', '\r'};

    // Before the module ever received, a datagram of a telegram's shape is the module's answer.
    m_collector.forgetRadio();
    m_collector.onDatagram(telegram, kConverter);
    EXPECT_TRUE(m_collector.arrived());
    EXPECT_TRUE(telegrams.empty());

    // Reception switched off to install a key: a telegram the module sent just before still arrives.
    m_collector.setWirelessReceive(true, rmTelit);
    m_collector.setWirelessReceive(false, rmTelit);
    m_collector.clear();
    m_collector.onDatagram(telegram, kConverter);
    EXPECT_FALSE(m_collector.arrived());
    ASSERT_EQ(telegrams.size(), 1u);
    EXPECT_EQ(telegrams[0], telegram);
    m_collector.onDatagram(ok, kConverter);
    ASSERT_TRUE(m_collector.arrived());
    EXPECT_EQ(answer(), ok);

    // The next run starts with nothing in flight.
    m_collector.forgetRadio();
    m_collector.clear();
    m_collector.onDatagram(telegram, kConverter);
    EXPECT_TRUE(m_collector.arrived());
    EXPECT_EQ(telegrams.size(), 1u);
}

}  // namespace
