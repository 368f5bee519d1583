/*
 * Tests the ICMP checksum, the building of echo requests and the parsing of received packets
 * against hand-built bytes, then sends real echo requests to the loopback address through
 * IcmpEchoClient. The helper echoReply builds an ICMP echo reply, and withIpHeader puts a 20-byte
 * IPv4 header in front of it. Most parse cases start from one reply with 24 data bytes and change
 * a single field, so each case differs from a valid packet only in what its name says.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "update/IcmpEchoClient.h"
#include "update/IcmpPacket.h"

using cardenor::EchoClient;
using cardenor::EchoReply;
using cardenor::IcmpEchoClient;
using cardenor::IcmpPacket;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An IPv4 header (20 bytes, no options) from 127.0.0.1 in front of an ICMP message.
Bytes withIpHeader(const Bytes& icmp, std::uint8_t protocol = 1) {
    // The total length covers header plus ICMP message and is written big-endian into bytes 2 and
    // 3; a 32-byte reply gives 52, so byte 2 is 0 and byte 3 is 52.
    const std::size_t total = 20 + icmp.size();
    const std::uint8_t header[20] = {
        0x45, 0x00, std::uint8_t(total >> 8), std::uint8_t(total), 0, 0, 0, 0, 64, protocol, 0, 0, 127, 0, 0, 1, 127, 0,
        0,    1};
    // The buffer is sized from the total, so the header copy and the ICMP copy at offset 20 fill
    // it exactly.
    Bytes b(total);
    std::copy(std::begin(header), std::end(header), b.begin());
    std::copy(icmp.begin(), icmp.end(), b.begin() + 20);
    return b;
}

Bytes echoReply(std::uint16_t id, std::uint16_t seq, std::size_t dataLength) {
    // Type 0 and code 0 with a zeroed checksum field, then identifier and sequence high byte
    // first; parse is expected to accept this without a valid checksum.
    Bytes b = {
        0x00, 0x00, 0x00, 0x00, std::uint8_t(id >> 8), std::uint8_t(id), std::uint8_t(seq >> 8), std::uint8_t(seq)};
    // Data bytes cycle through 'a' to 'z', so 24 bytes end at 'x'.
    for (std::size_t i = 0; i < dataLength; ++i) b.push_back(std::uint8_t('a' + i % 26));
    return b;
}

}  // namespace

TEST(IcmpPacket, ChecksumOfTheClassicExample) {
    // The worked example of RFC 1071: the sum is DDF2, the checksum its complement.
    const Bytes b = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(IcmpPacket::checksum(b), 0x220D);
    // An odd trailing byte counts as the high half of a 16-bit word: 0xFF becomes 0xFF00, whose
    // complement is 0x00FF.
    EXPECT_EQ(IcmpPacket::checksum(Bytes{0xFF}), 0x00FF);
    // With no bytes the sum is zero, and the complement of zero is 0xFFFF.
    EXPECT_EQ(IcmpPacket::checksum(Bytes{}), 0xFFFF);
}

TEST(IcmpPacket, EchoRequestBytes) {
    const auto packet = IcmpPacket::echoRequest(0x1234, 0, EchoClient::kPayload, EchoClient::kPacketSize);
    Bytes expected = {0x08, 0x00, 0xD0, 0xC1, 0x12, 0x34, 0x00, 0x00};
    for (char c : std::string("abcdefghijklmnopqrstuvwa")) expected.push_back(std::uint8_t(c));
    EXPECT_EQ(packet, expected);
    // The checksum field is filled in, so summing the whole packet and complementing gives zero.
    EXPECT_EQ(IcmpPacket::checksum(packet), 0) << "a packet with its checksum sums to zero";
    // The packet size caps what is sent.
    EXPECT_EQ(IcmpPacket::echoRequest(1, 0, EchoClient::kPayload, 12).size(), 12u);
    // A size below 8 still yields the full header: only the payload is trimmed, never the header.
    EXPECT_EQ(IcmpPacket::echoRequest(1, 0, EchoClient::kPayload, 3).size(), 8u);
}

TEST(IcmpPacket, ReadsRepliesAndRefusesEverythingElse) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ipHeader;
        bool valid;
        std::size_t dataLength;
    };
    // Identifier 0xBEEF and sequence 0 are shared by every derived case, which is why the loop
    // checks that sequence is 0.
    const Bytes reply = echoReply(0xBEEF, 0, 24);
    Bytes request = reply;
    request[0] = 8;
    Bytes unreachable = reply;
    unreachable[0] = 3;
    Bytes badCode = reply;
    badCode[1] = 1;
    Bytes ipv6 = withIpHeader(reply);
    ipv6[0] = 0x65;
    Bytes shortIhl = withIpHeader(reply);
    // An IHL of 4 words means 16 bytes, below the 20-byte minimum of an IPv4 header.
    shortIhl[0] = 0x44;
    Bytes longIhl = withIpHeader(reply);
    longIhl[0] = 0x4F;  // 60 bytes of header, more than there is
    Bytes totalTooShort = withIpHeader(reply);
    // A total length of 10 is less than the 20-byte header it should include.
    totalTooShort[2] = 0;
    totalTooShort[3] = 10;
    Bytes padded = withIpHeader(reply);
    padded.insert(padded.end(), 6, 0);  // bytes after the datagram's own length are not data
    Bytes withOptions = withIpHeader(reply);
    // IHL 6 declares a 24-byte header; the 4 inserted option bytes fill it, and byte 3 is then set
    // to the new total of 56, which fits in the low byte.
    withOptions[0] = 0x46;
    withOptions.insert(withOptions.begin() + 20, {1, 1, 1, 0});
    withOptions[3] = std::uint8_t(withOptions.size());

    // framed cut to 24 bytes leaves 20 header bytes and only 4 ICMP bytes, too few for the 8-byte
    // ICMP header.
    const Bytes framed = withIpHeader(reply);
    const Case cases[] = {
        {"reply, no IP header", reply, false, true, 24},
        {"reply behind IP header", withIpHeader(reply), true, true, 24},
        {"reply without data", echoReply(1, 0, 0), false, true, 0},
        {"padding after the datagram", padded, true, true, 24},
        {"IP options", withOptions, true, true, 24},
        {"own request seen on a raw socket", request, false, true, 24},
        {"destination unreachable", unreachable, false, false, 0},
        {"unknown code", badCode, false, false, 0},
        {"empty", {}, false, false, 0},
        {"seven bytes", Bytes(reply.begin(), reply.begin() + 7), false, false, 0},
        {"IP header cut short", Bytes(19, 0x45), true, false, 0},
        {"IPv6 version", ipv6, true, false, 0},
        {"IHL below 5", shortIhl, true, false, 0},
        {"IHL beyond the bytes", longIhl, true, false, 0},
        {"total length below the header", totalTooShort, true, false, 0},
        {"not ICMP", withIpHeader(reply, 17), true, false, 0},
        {"ICMP header cut short", Bytes(framed.begin(), framed.begin() + 24), true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto echo = IcmpPacket::parse(c.bytes, c.ipHeader);
        ASSERT_EQ(echo.has_value(), c.valid);
        if (!echo) continue;
        EXPECT_EQ(echo->dataLength, c.dataLength);
        EXPECT_EQ(echo->sequence, 0);
        if (c.ipHeader) {
            EXPECT_EQ(echo->source, 0x7F000001u);
        }
    }
    const auto echo = IcmpPacket::parse(reply, false);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->type, IcmpPacket::kEchoReply);
    EXPECT_EQ(echo->identifier, 0xBEEF);
}

// The loopback interface answers echo requests; nothing here leaves 127.0.0.0/8.
TEST(IcmpEchoClient, LoopbackAnswers) {
    // The test needs either ICMP datagram or raw sockets, and is skipped rather than failed when
    // neither can be opened.
    if (!IcmpEchoClient::socketsAvailable()) GTEST_SKIP() << "this system allows neither ICMP datagram nor raw sockets";
    IcmpEchoClient client;
    EXPECT_EQ(client.echo("127.0.0.1", EchoClient::kPayload, EchoClient::kReplyTimeout), EchoReply::WithData);
    // An empty payload gets a reply that carries no data, which echo reports as WithoutData
    // instead of WithData.
    EXPECT_EQ(client.echo("127.0.0.1", "", EchoClient::kReplyTimeout), EchoReply::WithoutData);
}

TEST(IcmpEchoClient, RefusesTextThatIsNotAnAddress) {
    IcmpEchoClient client;
    // Hostnames, trailing text and an octet above 255 all throw, so echo resolves no names and
    // takes only a dotted IPv4 address.
    for (const char* host : {"", "localhost", "127.0.0.1; echo", "300.0.0.1"})
        EXPECT_THROW(client.echo(host, EchoClient::kPayload, EchoClient::kReplyTimeout), std::runtime_error) << host;
}
