#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cardenor::sim {

// A Modbus slave (a libmodbus server) that serves holding registers from a table, over TCP on
// this machine or over a serial device. Only the registers set are mapped: a read that touches
// any other register is answered with exception 2 (illegal data address). Reads are served from
// the slave's own thread; the table may be changed from any thread while it serves.
class ModbusSlave {
public:
    // How the slave answers.
    enum class Behaviour {
        Answer,  // as a converter does
        Silent,  // takes the requests and never answers
        Busy,    // answers every request with exception 6 (slave device busy)
    };

    ModbusSlave();
    ~ModbusSlave();
    ModbusSlave(const ModbusSlave&) = delete;
    ModbusSlave& operator=(const ModbusSlave&) = delete;

    // The table: register -> word. Setting a register maps it.
    void set(int reg, std::uint16_t word);
    void set(int first, const std::vector<std::uint16_t>& words);
    void unmap(int reg);
    void clear();
    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }

    // Listens on address:port (port 0: any free port), at most 16 clients at a time. Returns an
    // empty text, or why it cannot.
    std::string startTcp(const std::string& address = "127.0.0.1", int port = 0);
    // Serves slave address `unit` on a serial device (a pseudo-terminal in the tests).
    std::string startRtu(const std::string& device, int baud, char parity, int stopBits, int unit);
    void stop();
    int port() const { return m_port; }

    // Read requests answered with registers so far (counted as each answer is sent).
    std::size_t readsServed() const { return m_served.load(); }

private:
    void tcpLoop();
    void rtuLoop();
    // Answers one request held in `query` (`length` bytes) on `ctx`.
    void answer(void* ctx, const std::uint8_t* query, int length);

    std::mutex m_mutex;
    void* m_mapping = nullptr;   // modbus_mapping_t: holding registers 0..65535
    std::vector<bool> m_mapped;  // which registers are set
    void* m_ctx = nullptr;       // modbus_t of the server
    int m_listenSocket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Behaviour> m_behaviour{Behaviour::Answer};
    std::atomic<std::size_t> m_served{0};
    std::thread m_thread;
};

}  // namespace cardenor::sim
