#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scan {

// The wireless meters heard during reception. The telegram handler appends and updates meters
// on the UDP listener thread while the window reads and edits them on the GUI thread, so every
// access takes one mutex; readers get copies, never references into the list.
class WirelessSlaveList {
public:
    // A flood of telegrams with ever new addresses must not grow the list without bound.
    static constexpr std::size_t kCapacity = 10000;

    // A key given before the meter is heard (by manufacturer and identification, as printed on
    // the meter): a new meter with that application-layer address starts with it.
    struct PresetKey {
        std::uint16_t manufacturer = 0;
        std::uint32_t address = 0;
        Aes128::Key key{};
    };

    // What the telegram handler works on while it holds the lock.
    struct Locked {
        std::vector<TSlave_wMBus>& meters;
        const std::vector<PresetKey>& presets;
    };

    WirelessSlaveList() = default;
    WirelessSlaveList(const WirelessSlaveList&) = delete;
    WirelessSlaveList& operator=(const WirelessSlaveList&) = delete;

    // Empties the list (New Scan, a new reception); the preset keys stay.
    void clear();
    std::size_t size() const;

    std::optional<TSlave_wMBus> meter(std::size_t index) const;
    std::vector<TSlave_wMBus> meters() const;

    // The index of the meter with these four application-layer values, or -1.
    int find(const WirelessAddress& application) const;

    // Each returns false, changing nothing, for an index outside the list.
    bool setEnable(std::size_t index, bool enable);
    bool setVariableEnable(std::size_t index, std::size_t variable, bool enable);
    bool setKey(std::size_t index, const Aes128::Key& key);  // also sets Enable_Key
    bool clearKey(std::size_t index);
    bool setTablePosition(std::size_t index, int position);  // RadioCrafts_Ind_Tab_Decript

    // Replaces a preset key for the same manufacturer and identification.
    void presetKey(const PresetKey& preset);
    void clearPresetKeys();

    // Runs `work(Locked)` with the list locked; for the telegram handler.
    template <class Work>
    decltype(auto) withLock(Work&& work) {
        std::lock_guard lock(m_mutex);
        return work(Locked{m_meters, m_presets});
    }

    // The index of the meter with `application` in `meters`, or -1 (the caller holds the lock).
    static int findIn(const std::vector<TSlave_wMBus>& meters, const WirelessAddress& application);

private:
    mutable std::mutex m_mutex;
    std::vector<TSlave_wMBus> m_meters;
    std::vector<PresetKey> m_presets;
};

}  // namespace cardenor::scan
