// The wireless meter list: its operations, and the handler on a listener thread while a window
// thread reads and edits the list (meant to run under ThreadSanitizer as well).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WirelessTestSupport.h"
#include "mbusprotocol/WirelessTelegramBuilder.h"
#include "scan/WirelessTelegramHandler.h"

namespace {

using namespace cardenor::scan;
using namespace cardenor::scan::test;
using Bytes = std::vector<std::uint8_t>;

Bytes plainTelegram(std::uint32_t id, std::uint8_t access) {
    return WirelessTelegramBuilder()
        .link({0x1593, id, 0x33, 0x03})
        .shortHeader(access)
        .records(kGasRecords)
        .datagram(WirelessModule::RadioCrafts, 0x9C);
}

Bytes encryptedTelegram(std::uint32_t id, std::uint8_t access) {
    return WirelessTelegramBuilder()
        .link({0x1593, id, 0x33, 0x03})
        .shortEll(0x20, access)
        .shortHeader(access)
        .records(kGasRecords)
        .mode5(kCountingKey)
        .datagram(WirelessModule::RadioCrafts, 0x9C);
}

class WirelessList : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::uint32_t id = 1; id <= 3; ++id) m_handler.handle(plainTelegram(id, 1), WirelessModule::RadioCrafts);
    }
    WirelessSlaveList m_list;
    WirelessTelegramHandler m_handler{m_list};
};

TEST_F(WirelessList, FindsByTheFourApplicationValues) {
    EXPECT_EQ(m_list.size(), 3u);
    EXPECT_EQ(m_list.find({0x1593, 2, 0x33, 0x03}), 1);
    EXPECT_EQ(m_list.find({0x1593, 2, 0x34, 0x03}), -1);
    EXPECT_EQ(m_list.find({0x1594, 2, 0x33, 0x03}), -1);
    EXPECT_EQ(m_list.find({0x1593, 4, 0x33, 0x03}), -1);
}

TEST_F(WirelessList, EditsOneMeterAndRefusesIndicesOutsideTheList) {
    ASSERT_TRUE(m_list.setEnable(1, false));
    ASSERT_TRUE(m_list.setVariableEnable(2, 0, false));
    ASSERT_TRUE(m_list.setTablePosition(0, 7));
    ASSERT_TRUE(m_list.setKey(0, kCountingKey));
    EXPECT_FALSE(m_list.setEnable(3, false));
    EXPECT_FALSE(m_list.setVariableEnable(2, 99, false));
    EXPECT_FALSE(m_list.setKey(3, kCountingKey));
    EXPECT_FALSE(m_list.clearKey(3));
    EXPECT_FALSE(m_list.setTablePosition(3, 1));
    EXPECT_FALSE(m_list.meter(3));

    const auto all = m_list.meters();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].Enable);
    EXPECT_FALSE(all[1].Enable);
    EXPECT_FALSE(all[2].List_Var[0].Enable);
    EXPECT_TRUE(all[2].List_Var[1].Enable);
    EXPECT_EQ(all[0].RadioCrafts_Ind_Tab_Decript, 7);
    EXPECT_TRUE(all[0].Enable_Key);
    EXPECT_TRUE(std::equal(kCountingKey.begin(), kCountingKey.end(), all[0].Key.begin()));
    EXPECT_EQ(all[0].Key[16], 0);
    EXPECT_FALSE(all[1].Enable_Key);

    ASSERT_TRUE(m_list.clearKey(0));
    const auto cleared = m_list.meter(0).value();
    EXPECT_FALSE(cleared.Enable_Key);
    EXPECT_EQ(cleared.Key, (std::array<std::uint8_t, 17>{}));
}

TEST_F(WirelessList, CopiesDoNotChangeTheList) {
    auto copy = m_list.meter(0).value();
    copy.Enable = false;
    copy.List_Var.clear();
    EXPECT_TRUE(m_list.meter(0)->Enable);
    EXPECT_FALSE(m_list.meter(0)->List_Var.empty());
}

TEST_F(WirelessList, ClearEmptiesTheMetersButKeepsPresetKeys) {
    m_list.presetKey({0x1593, 9, keyOf("FFEEDDCCBBAA99887766554433221100")});
    m_list.presetKey({0x1593, 9, kCountingKey});  // replaces the first
    m_list.clear();
    EXPECT_EQ(m_list.size(), 0u);
    const auto result = m_handler.handle(encryptedTelegram(9, 5), WirelessModule::RadioCrafts);
    EXPECT_EQ(result.index, 0);
    EXPECT_TRUE(result.readable());
    m_list.clearPresetKeys();
    m_list.clear();
    EXPECT_EQ(m_handler.handle(encryptedTelegram(9, 5), WirelessModule::RadioCrafts).reason, WirelessUnreadable::NoKey);
}

TEST(WirelessListThreads, HandlerAndWindowShareTheList) {
    // The listener thread handles telegrams of 20 meters, half encrypted, while the window
    // thread reads copies, enters keys and ticks meters. Every telegram must be accounted for
    // and no copy may be torn.
    WirelessSlaveList list;
    WirelessTelegramHandler handler(list);
    std::atomic<int> progressCalls{0};
    handler.setProgress([&](int index, const TSlave_wMBus& meter) {
        if (index < 0 || meter.ALA_Manufacturer != 0x1593) std::abort();
        progressCalls.fetch_add(1, std::memory_order_relaxed);
    });
    constexpr int kRounds = 100;
    constexpr int kMeters = 20;
    std::atomic<bool> done{false};
    std::atomic<bool> readerSawMeters{false};
    std::thread listener([&] {
        for (int round = 0; round < kRounds; ++round) {
            for (std::uint32_t id = 0; id < kMeters; ++id) {
                const auto access = static_cast<std::uint8_t>(round);
                const Bytes datagram = id % 2 ? encryptedTelegram(id, access) : plainTelegram(id, access);
                handler.handle(datagram, WirelessModule::RadioCrafts);
            }
            // The reader must overlap the handling: the rounds after the first wait for its first copies.
            while (round == 0 && !readerSawMeters.load(std::memory_order_acquire)) std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
    });
    std::size_t copiesRead = 0;
    do {
        for (const TSlave_wMBus& meter : list.meters()) {
            // A copy is whole: a readable meter has all three gas records.
            if (!meter.Cripted) {
                std::size_t real = 0;
                for (const auto& var : meter.List_Var) real += var.Real_Wireless_Var ? 1 : 0;
                ASSERT_EQ(real, 3u);
            }
            ++copiesRead;
        }
        if (copiesRead > 0) readerSawMeters.store(true, std::memory_order_release);
        const std::size_t size = list.size();
        for (std::size_t i = 0; i < size; ++i) {
            list.setKey(i, kCountingKey);
            list.setEnable(i, i % 3 != 0);
            list.setVariableEnable(i, 0, false);
        }
    } while (!done.load(std::memory_order_acquire));
    listener.join();
    EXPECT_EQ(progressCalls.load(), kRounds * kMeters);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(kMeters));
    // With every key entered, the next telegram of every meter is readable.
    for (std::size_t i = 0; i < list.size(); ++i) list.setKey(i, kCountingKey);
    for (std::uint32_t id = 0; id < kMeters; ++id) {
        const Bytes datagram = id % 2 ? encryptedTelegram(id, 1) : plainTelegram(id, 1);
        EXPECT_TRUE(handler.handle(datagram, WirelessModule::RadioCrafts).readable()) << id;
    }
    EXPECT_GT(copiesRead, 0u);
}

}  // namespace
