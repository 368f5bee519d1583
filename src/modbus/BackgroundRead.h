#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "modbus/MapReader.h"

namespace cardenor::modbus {

// What one read of the map in the background gave: the link's error when the converter could not
// be reached, else the reading.
struct BackgroundReading {
    ModbusError connection;
    MapReading reading;
};

// Reads the register map on a thread of its own, one read at a time, so that a window stays
// responsive. `done` is called on that thread when a read ends (also when it was cancelled), after
// the reader is no longer busy; a window hands the result over to its own thread (`done` must not
// start the next read itself). Destroying the reader cancels a read in
// progress and waits for its thread.
class BackgroundRead {
public:
    using Done = std::function<void(BackgroundReading)>;

    BackgroundRead() = default;
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Starts a read; false (and nothing started) while another is in progress.
    bool start(const ModbusTarget& target, std::vector<ReadBlock> blocks, WordOrder order, Done done);
    bool busy() const { return m_busy.load(); }
    // Ends a read in progress before its next request.
    void cancel() { m_cancel = true; }

private:
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
    std::mutex m_mutex;  // guards m_thread
    std::thread m_thread;
};

}  // namespace cardenor::modbus
