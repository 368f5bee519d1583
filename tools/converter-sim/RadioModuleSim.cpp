#include "converter-sim/RadioModuleSim.h"

#include <string_view>

#include "converter-sim/SimTelitModule.h"
#include "scan/AnalyzerCommands.h"
#include "scan/RadioModuleCommands.h"

namespace cardenor::sim {

RadioModuleSim::RadioModuleSim(Module module) : m_sim(makeSimulatedRadioModule(module)) {
    if (!m_sim) m_sim = makeSimulatedRadioModule(Module::Telit);  // a converter always carries a module
}

RadioModuleSim::RadioModuleSim(const RadioModuleSim& other)
    : m_sim(other.m_sim->clone()), m_typeAnswer(other.m_typeAnswer) {}

RadioModuleSim& RadioModuleSim::operator=(const RadioModuleSim& other) {
    if (this != &other) {
        m_sim = other.m_sim->clone();
        m_typeAnswer = other.m_typeAnswer;
    }
    return *this;
}

RadioModuleSim::~RadioModuleSim() = default;

int RadioModuleSim::telitRegister(int reg) const {
    const auto* telit = dynamic_cast<const SimTelitModule*>(m_sim.get());
    return telit ? telit->registerValue(reg) : -1;
}

const SimRadioCraftsModule::Table& RadioModuleSim::radioCraftsTable() const {
    static const SimRadioCraftsModule::Table kEmpty{};
    const auto* radioCrafts = dynamic_cast<const SimRadioCraftsModule*>(m_sim.get());
    return radioCrafts ? radioCrafts->table() : kEmpty;
}

bool RadioModuleSim::onDatagram(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& reply,
                                std::string& log) {
    reply.clear();
    if (scan::analyzer::answerIs(datagram, scan::radio::kTypeRadioModule)) {
        const std::string_view name = m_typeAnswer ? std::string_view(*m_typeAnswer) : m_sim->identity().typeAnswer;
        reply.assign(name.begin(), name.end());
        log = "radio module type asked";
        return true;
    }
    return m_sim->onDatagram(datagram, reply, log);
}

}  // namespace cardenor::sim
