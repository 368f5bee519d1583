#include "modbus/BackgroundRead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "ModbusTestSupport.h"
#include "converter-sim/ModbusSlave.h"

namespace cardenor::modbus {
namespace {

std::vector<ReadBlock> energyAndPower() {
    auto node = test::modbusNode("Boiler", 5);
    node.Var_List = {test::modbusVariable("Energy", 0, 1, 50), test::modbusVariable("Power", 6, 1, 60)};
    return readBlocks({node}, 7);
}

ModbusTarget local(int port, int timeoutMs = 1000) {
    ModbusTarget target;
    target.host = "127.0.0.1";
    target.port = port;
    target.timeoutMs = timeoutMs;
    return target;
}

// Waits for the reading a BackgroundRead hands over.
struct Handover {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<BackgroundReading> result;

    BackgroundRead::Done done() {
        return [this](BackgroundReading r) {
            std::lock_guard lock(mutex);
            result = std::move(r);
            changed.notify_all();
        };
    }
    bool wait() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return result.has_value(); });
    }
};

TEST(BackgroundRead, ReadsOnItsOwnThreadAndHandsTheReadingOver) {
    sim::ModbusSlave slave;
    slave.set(50, 1234);
    slave.set(60, 0xFFF9);
    ASSERT_EQ(slave.startTcp(), "");
    BackgroundRead reader;
    Handover handover;
    ASSERT_TRUE(reader.start(local(slave.port()), energyAndPower(), WordOrder::HighFirst, handover.done()));
    ASSERT_TRUE(handover.wait());
    EXPECT_FALSE(reader.busy());
    ASSERT_TRUE(handover.result->connection.ok());
    ASSERT_EQ(handover.result->reading.blocks.size(), 2u);
    EXPECT_EQ(handover.result->reading.blocks[0].value, "1234");
    EXPECT_EQ(handover.result->reading.blocks[1].value, "-7");

    // The next read on the same reader.
    Handover again;
    ASSERT_TRUE(reader.start(local(slave.port()), energyAndPower(), WordOrder::HighFirst, again.done()));
    ASSERT_TRUE(again.wait());
    EXPECT_TRUE(again.result->reading.complete());
}

TEST(BackgroundRead, OneReadAtATimeAndAConverterNotReached) {
    sim::ModbusSlave slave;
    slave.set(50, 1);
    slave.setBehaviour(sim::ModbusSlave::Behaviour::Silent);
    ASSERT_EQ(slave.startTcp(), "");
    BackgroundRead reader;
    Handover first;
    ASSERT_TRUE(reader.start(local(slave.port(), 300), energyAndPower(), WordOrder::HighFirst, first.done()));
    EXPECT_TRUE(reader.busy());
    EXPECT_FALSE(reader.start(local(slave.port()), energyAndPower(), WordOrder::HighFirst, nullptr));
    ASSERT_TRUE(first.wait());
    EXPECT_EQ(first.result->reading.blocks[0].error.failure, ModbusFailure::TimeOut);

    slave.stop();
    Handover refused;
    ASSERT_TRUE(reader.start(local(slave.port()), energyAndPower(), WordOrder::HighFirst, refused.done()));
    ASSERT_TRUE(refused.wait());
    EXPECT_EQ(refused.result->connection.failure, ModbusFailure::Refused);
}

TEST(BackgroundRead, ACancelledReadNamesTheBlocksItDidNotAsk) {
    sim::ModbusSlave slave;
    slave.set(50, 1);
    slave.set(5000, 2);
    slave.setBehaviour(sim::ModbusSlave::Behaviour::Silent);
    ASSERT_EQ(slave.startTcp(), "");
    auto node = test::modbusNode("Boiler", 5);
    node.Var_List = {test::modbusVariable("Energy", 0, 1, 50), test::modbusVariable("Power", 6, 1, 5000)};
    const auto blocks = readBlocks({node}, 7);
    ASSERT_EQ(plannedRequests(blocks), 2u);
    BackgroundRead reader;
    Handover handover;
    ASSERT_TRUE(reader.start(local(slave.port(), 300), blocks, WordOrder::HighFirst, handover.done()));
    reader.cancel();
    ASSERT_TRUE(handover.wait());
    const auto& reading = handover.result->reading;
    EXPECT_TRUE(reading.cancelled);
    EXPECT_FALSE(reading.complete());
    EXPECT_EQ(reading.failed, 2u);
    // The first request may have gone out before the cancel: it timed out. The second never did.
    EXPECT_LE(reading.requests, 1u);
    const auto& last = reading.blocks.back();
    EXPECT_FALSE(last.read);
    EXPECT_EQ(last.error.failure, ModbusFailure::Cancelled);
    EXPECT_EQ(errorText(last.error), "cancelled");
}

TEST(BackgroundRead, DestroyingTheReaderEndsARead) {
    sim::ModbusSlave slave;
    slave.set(50, 1);
    slave.setBehaviour(sim::ModbusSlave::Behaviour::Silent);
    ASSERT_EQ(slave.startTcp(), "");
    Handover handover;
    {
        BackgroundRead reader;
        ASSERT_TRUE(reader.start(local(slave.port(), 300), energyAndPower(), WordOrder::HighFirst, handover.done()));
    }
    // The thread has ended: its reading was handed over, the second block never asked.
    ASSERT_TRUE(handover.result.has_value());
    EXPECT_TRUE(handover.result->reading.cancelled || handover.result->reading.requests <= 1u);
}

}  // namespace
}  // namespace cardenor::modbus
