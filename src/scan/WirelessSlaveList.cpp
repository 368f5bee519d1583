#include "scan/WirelessSlaveList.h"

#include <algorithm>

namespace cardenor::scan {

void WirelessSlaveList::clear() {
    std::lock_guard lock(m_mutex);
    for (TSlave_wMBus& meter : m_meters) Aes128::wipe(meter.Key);
    m_meters.clear();
}

std::size_t WirelessSlaveList::size() const {
    std::lock_guard lock(m_mutex);
    return m_meters.size();
}

std::optional<TSlave_wMBus> WirelessSlaveList::meter(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    if (index >= m_meters.size()) return std::nullopt;
    return m_meters[index];
}

std::vector<TSlave_wMBus> WirelessSlaveList::meters() const {
    std::lock_guard lock(m_mutex);
    return m_meters;
}

int WirelessSlaveList::findIn(const std::vector<TSlave_wMBus>& meters, const WirelessAddress& application) {
    const auto it = std::find_if(meters.begin(), meters.end(), [&](const TSlave_wMBus& m) {
        return m.ALA_Manufacturer == application.manufacturer && m.ALA_Address == application.address &&
               m.ALA_Version == application.version && m.ALA_DeviceType == application.deviceType;
    });
    return it == meters.end() ? -1 : static_cast<int>(it - meters.begin());
}

int WirelessSlaveList::find(const WirelessAddress& application) const {
    std::lock_guard lock(m_mutex);
    return findIn(m_meters, application);
}

bool WirelessSlaveList::setEnable(std::size_t index, bool enable) {
    std::lock_guard lock(m_mutex);
    if (index >= m_meters.size()) return false;
    m_meters[index].Enable = enable;
    return true;
}

bool WirelessSlaveList::setVariableEnable(std::size_t index, std::size_t variable, bool enable) {
    std::lock_guard lock(m_mutex);
    if (index >= m_meters.size() || variable >= m_meters[index].List_Var.size()) return false;
    m_meters[index].List_Var[variable].Enable = enable;
    return true;
}

bool WirelessSlaveList::setKey(std::size_t index, const Aes128::Key& key) {
    std::lock_guard lock(m_mutex);
    if (index >= m_meters.size()) return false;
    TSlave_wMBus& meter = m_meters[index];
    std::copy(key.begin(), key.end(), meter.Key.begin());
    meter.Key[16] = 0;
    meter.Enable_Key = true;
    return true;
}

bool WirelessSlaveList::clearKey(std::size_t index) {
    std::lock_guard lock(m_mutex);
    if (index >= m_meters.size()) return false;
    Aes128::wipe(m_meters[index].Key);
    m_meters[index].Enable_Key = false;
    return true;
}

bool WirelessSlaveList::setTablePosition(std::size_t index, int position) {
    std::lock_guard lock(m_mutex);
    if (index >= m_meters.size()) return false;
    m_meters[index].RadioCrafts_Ind_Tab_Decript = position;
    return true;
}

void WirelessSlaveList::presetKey(const PresetKey& preset) {
    std::lock_guard lock(m_mutex);
    const auto same = [&](const PresetKey& p) {
        return p.manufacturer == preset.manufacturer && p.address == preset.address;
    };
    if (const auto it = std::find_if(m_presets.begin(), m_presets.end(), same); it != m_presets.end()) {
        it->key = preset.key;
    } else {
        m_presets.push_back(preset);
    }
}

void WirelessSlaveList::clearPresetKeys() {
    std::lock_guard lock(m_mutex);
    for (PresetKey& preset : m_presets) Aes128::wipe(preset.key);
    m_presets.clear();
}

}  // namespace cardenor::scan
