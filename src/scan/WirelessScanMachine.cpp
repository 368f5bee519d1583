#include "scan/WirelessScanMachine.h"

#include "scan/AnalyzerCommands.h"
#include "scan/RadioModuleCommands.h"
#include "scan/RadioModules.h"

namespace cardenor::scan {

namespace {

constexpr int kDisableAttempts = 3;

}  // namespace

WirelessScanMachine::WirelessScanMachine(WirelessLink& link, WirelessSlaveList& meters)
    : m_link(link), m_meters(meters), m_steps(link), m_modules(makeRadioModules()) {}

void WirelessScanMachine::start(const WirelessScanSettings& settings) {
    m_steps.setSettings(settings);
    m_steps.installing().reset();
    std::lock_guard lock(m_keyMutex);
    for (WirelessKeyRequest& request : m_keyRequests) Aes128::wipe(request.key);
    m_keyRequests.clear();
    m_installingKey = false;
    m_steps.setState(sStart);
}

scan::RadioModule& WirelessScanMachine::module() const {
    const TRadioModule named = radioModule();
    for (const auto& candidate : m_modules) {
        if (candidate->kind() == named) return *candidate;
    }
    return *m_modules.front();
}

bool WirelessScanMachine::Insert_Wireless_Key(int index, const Aes128::Key& key) {
    std::lock_guard lock(m_keyMutex);
    // Reception runs while the module installs an earlier key: the new key waits its turn.
    const int s = state();
    const bool installingKey = m_installingKey && s >= sModuleFirst && s < sEnd;
    if ((!isReceiving(s) && !installingKey) || index < 0) return false;
    const std::optional<TSlave_wMBus> meter = m_meters.meter(static_cast<std::size_t>(index));
    if (!meter) return false;
    WirelessKeyRequest request;
    request.index = index;
    request.meter = {meter->ALA_Manufacturer, meter->ALA_Address, meter->ALA_Version, meter->ALA_DeviceType};
    request.position = meter->RadioCrafts_Ind_Tab_Decript;
    if (!module().placeKey(request.position)) {
        // The module has no room for the key: the meter keeps it and its telegrams are
        // decrypted here; the module is not programmed.
        m_meters.setKey(static_cast<std::size_t>(index), key);
        return true;
    }
    if (request.position != meter->RadioCrafts_Ind_Tab_Decript) {
        m_meters.setTablePosition(static_cast<std::size_t>(index), request.position);
    }
    request.key = key;
    m_meters.setKey(static_cast<std::size_t>(index), key);
    m_keyRequests.push_back(request);
    Aes128::wipe(request.key);
    return true;
}

bool WirelessScanMachine::keysSettled() const {
    std::lock_guard lock(m_keyMutex);  // a request leaves the queue and the receiving state together
    return isReceiving(state()) && m_keyRequests.empty();
}

void WirelessScanMachine::takeKeyRequest() {
    if (m_keyRequests.empty()) return;
    m_steps.installing() = m_keyRequests.front();
    Aes128::wipe(m_keyRequests.front().key);
    m_keyRequests.pop_front();
    m_installingKey = true;
    m_steps.setState(module().keyState());
}

void WirelessScanMachine::step() {
    {
        std::lock_guard lock(m_keyMutex);
        if (m_link.abortRequested() || m_link.stopRequested()) {
            m_steps.setState(sEnd);
        } else if (isReceiving(state())) {
            m_installingKey = false;
            takeKeyRequest();
        }
    }
    const int s = state();
    if (s < sModuleFirst) {
        stepStart();
    } else if (s < sEnd) {
        module().step(m_steps);
    } else {
        stepEnding();
    }
}

void WirelessScanMachine::stepStart() {
    switch (state()) {
        case sStart:
            m_link.setWirelessReceive(false, radioModule());
            m_link.setResult(1);
            if (!m_link.transportReady()) {
                m_steps.fail();  // a socket that could not be opened reaches no converter
                return;
            }
            m_steps.setState(sEnableWait);
            m_steps.sendText(radio::kEnableConfiguration, m_steps.commandTimeout());
            return;
        case sEnableWait:
            m_steps.expect([](auto answer) { return analyzer::answerIs(answer, radio::kConfigurationEnabled); },
                           sModuleType);
            return;
        case sModuleType:
            m_link.setResult(1);
            m_steps.setState(sModuleTypeWait);
            m_steps.sendText(radio::kTypeRadioModule, m_steps.commandTimeout());
            return;
        case sModuleTypeWait:
            if (const auto answer = m_link.answer()) {
                for (const auto& candidate : m_modules) {
                    if (!analyzer::answerIs(*answer, candidate->typeAnswer())) continue;
                    std::lock_guard lock(m_keyMutex);
                    RadioModule.store(candidate->kind(), std::memory_order_release);
                    candidate->begin();
                    m_steps.setState(candidate->setupState());
                    return;
                }
                m_steps.fail();
            } else if (m_link.timedOut()) {
                m_steps.fail();
            }
            return;
        default:
            return;
    }
}

void WirelessScanMachine::stepEnding() {
    switch (state()) {
        case sEnd:
            m_link.setWirelessReceive(false, radioModule());
            Count_Disable_Analyzer = 0;
            m_link.clearAbort();
            m_link.clearStop();
            m_steps.setState(sDisable);
            return;
        case sDisable:
            if (Count_Disable_Analyzer >= kDisableAttempts || !m_link.transportReady()) {
                m_steps.setState(sClose);
                return;
            }
            Count_Disable_Analyzer += 1;
            m_steps.setState(sDisableWait);
            m_steps.sendText(radio::kDisableConfiguration, m_steps.commandTimeout());
            return;
        case sDisableWait:
            if (const auto answer = m_link.answer()) {
                m_steps.setState(analyzer::answerIs(*answer, radio::kConfigurationDisabled) ? sClose : sDisable);
            } else if (m_link.timedOut()) {
                m_steps.setState(sDisable);
            }
            return;
        case sClose: {
            if (m_steps.installing()) Aes128::wipe(m_steps.installing()->key);
            m_steps.installing().reset();
            {
                std::lock_guard lock(m_keyMutex);
                for (WirelessKeyRequest& request : m_keyRequests) Aes128::wipe(request.key);
                m_keyRequests.clear();
            }
            m_steps.setState(sIdle);
            m_link.endRun();
            return;
        }
        default:
            return;
    }
}

}  // namespace cardenor::scan
