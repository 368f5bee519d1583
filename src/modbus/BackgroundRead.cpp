#include "modbus/BackgroundRead.h"

namespace cardenor::modbus {

BackgroundRead::~BackgroundRead() {
    m_cancel = true;
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) m_thread.join();
}

bool BackgroundRead::start(const ModbusTarget& target, std::vector<ReadBlock> blocks, WordOrder order, Done done) {
    bool idle = false;
    if (!m_busy.compare_exchange_strong(idle, true)) return false;
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable()) m_thread.join();  // the previous read has ended: its thread only returns
    m_cancel = false;
    m_thread = std::thread([this, target, blocks = std::move(blocks), order, done = std::move(done)] {
        BackgroundReading result;
        ModbusLink link;
        result.connection = link.open(target);
        if (result.connection.ok()) result.reading = readMap(link, blocks, order, &m_cancel);
        link.close();
        m_busy = false;
        if (done) done(std::move(result));
    });
    return true;
}

}  // namespace cardenor::modbus
