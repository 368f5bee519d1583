// Each radio module as the step machine drives it against the same module as the simulator plays
// it: the converter's answer that names it, the bytes it appends to a frame and how the engine
// strips them, its signal strength, and the states in which the user sees it work.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "converter-sim/RadioModuleSim.h"
#include "converter-sim/SimulatedRadioModule.h"
#include "mbusprotocol/WirelessDatagram.h"
#include "scan/AnalyzerCommands.h"
#include "scan/RadioModuleCommands.h"
#include "scan/RadioModules.h"

namespace {

using namespace cardenor::scan;
using cardenor::sim::makeSimulatedRadioModule;
using cardenor::sim::RadioModuleSim;
using Bytes = std::vector<std::uint8_t>;

struct ModuleCase {
    WirelessModule module;
    const char* name;
    int setupState;
    int receivingState;
    int keyState;
    std::vector<std::pair<std::uint8_t, int>> rssi;  // signal byte, dBm
};

const ModuleCase kCases[] = {
    {WirelessModule::Telit, "Telit", 100, 134, 200, {{0x50, -82}, {0x00, -2}, {0x7E, -128}, {0x7F, 127}, {0xFF, -1}}},
    {WirelessModule::RadioCrafts,
     "RadioCrafts",
     300,
     320,
     400,
     {{0x9C, -49}, {0x9D, -48}, {0x80, -63}, {0x00, 1}, {0xFF, 1}, {0x7F, 64}}},
};

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.name; }

// Frames of a few lengths, L field first: the shortest header, a typical one, the longest L.
std::vector<Bytes> frames() {
    std::vector<Bytes> out;
    for (const std::uint8_t l : {std::uint8_t{0x0A}, std::uint8_t{0x2E}, std::uint8_t{0xFE}}) {
        Bytes frame(static_cast<std::size_t>(l) + 1);
        frame[0] = l;
        for (std::size_t i = 1; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
        out.push_back(frame);
    }
    return out;
}

class RadioModuleTest : public ::testing::TestWithParam<ModuleCase> {
protected:
    RadioModule& engineModule() {
        for (const auto& module : m_modules) {
            if (module->kind() == GetParam().module) return *module;
        }
        ADD_FAILURE() << "the step machine has no " << GetParam().name << " module";
        return *m_modules.front();
    }

    std::vector<std::unique_ptr<RadioModule>> m_modules = makeRadioModules();
};

TEST_P(RadioModuleTest, SimulatedModuleIsTheSameModule) {
    const auto simulated = makeSimulatedRadioModule(GetParam().module);
    ASSERT_NE(simulated, nullptr);
    EXPECT_EQ(simulated->identity().module, engineModule().kind());
    EXPECT_EQ(RadioModuleSim(GetParam().module).module(), GetParam().module);
}

TEST_P(RadioModuleTest, ConverterNamesTheModuleAsTheEngineExpects) {
    RadioModuleSim converter(GetParam().module);
    Bytes reply;
    std::string log;
    const Bytes question(radio::kTypeRadioModule.begin(), radio::kTypeRadioModule.end());
    ASSERT_TRUE(converter.onDatagram(question, reply, log));
    for (const auto& module : m_modules) {
        EXPECT_EQ(analyzer::answerIs(reply, module->typeAnswer()), module->kind() == GetParam().module)
            << module->identity().title;
    }
}

TEST_P(RadioModuleTest, EngineStripsWhatTheSimulatedModuleAppends) {
    const auto simulated = makeSimulatedRadioModule(GetParam().module);
    ASSERT_NE(simulated, nullptr);
    const RadioModule& module = engineModule();
    for (const Bytes& frame : frames()) {
        const Bytes datagram = simulated->forward(frame, 0x5A);
        SCOPED_TRACE("L " + std::to_string(frame[0]));
        EXPECT_TRUE(WirelessDatagram::lengthFits(datagram, module.kind()));
        ASSERT_EQ(datagram.size(), frame.size() + module.trailingBytes());
        const auto stripped = WirelessDatagram::frame(datagram, module.kind());
        ASSERT_EQ(stripped.size(), frame.size());
        // Past the L field the frame comes back unchanged (a module may count its bytes in L).
        EXPECT_TRUE(std::equal(frame.begin() + 1, frame.end(), stripped.begin() + 1));
        EXPECT_EQ(datagram.back(), 0x5A);
    }
}

TEST_P(RadioModuleTest, SignalStrengthOfKnownBytes) {
    const auto simulated = makeSimulatedRadioModule(GetParam().module);
    ASSERT_NE(simulated, nullptr);
    const Bytes frame = frames()[1];
    for (const auto& [signal, dbm] : GetParam().rssi) {
        EXPECT_EQ(engineModule().rssi(signal), dbm) << "signal byte " << int{signal};
        EXPECT_EQ(WirelessDatagram::rssi(simulated->forward(frame, signal), GetParam().module), dbm)
            << "signal byte " << int{signal};
    }
}

TEST_P(RadioModuleTest, StatesTheUserSees) {
    const RadioModule& module = engineModule();
    EXPECT_EQ(module.setupState(), GetParam().setupState);
    EXPECT_EQ(module.receivingState(), GetParam().receivingState);
    EXPECT_EQ(module.keyState(), GetParam().keyState);
}

INSTANTIATE_TEST_SUITE_P(Modules, RadioModuleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every module of the step machine has a simulated counterpart, and their states never overlap.
TEST(RadioModules, EachHasASimulatedModuleAndStatesOfItsOwn) {
    const auto modules = makeRadioModules();
    ASSERT_EQ(modules.size(), std::size(kCases));
    for (std::size_t i = 0; i < modules.size(); ++i) {
        EXPECT_NE(makeSimulatedRadioModule(modules[i]->kind()), nullptr) << modules[i]->identity().title;
        EXPECT_FALSE(modules[i]->typeAnswer().empty()) << modules[i]->identity().title;
        for (std::size_t j = 0; j < i; ++j) {
            for (const int state : {modules[i]->setupState(), modules[i]->receivingState(), modules[i]->keyState()}) {
                EXPECT_NE(state, modules[j]->setupState());
                EXPECT_NE(state, modules[j]->receivingState());
                EXPECT_NE(state, modules[j]->keyState());
            }
        }
    }
}

// The module table is read by the enum value and by the command-line name: each row must be
// found both ways.
TEST(RadioModules, TableRowsAreFoundByValueAndByName) {
    for (const WirelessModuleInfo& info : wirelessModules()) {
        EXPECT_EQ(wirelessModuleInfo(info.module).name, info.name);
        EXPECT_EQ(wirelessModuleNamed(info.name), info.module) << info.name;
    }
    EXPECT_EQ(wirelessModuleNamed("amber"), std::nullopt);
}

}  // namespace
