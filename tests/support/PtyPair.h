#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace cardenor::test {

// Two pseudo-terminals joined by socat, as a serial cable between two ports. `ready()` is false
// when socat is not installed: the test skips.
class PtyPair {
public:
    PtyPair() {
        m_dir = std::filesystem::temp_directory_path() / ("cardenor-pty-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_pid = ::fork();
        if (m_pid == 0) {
            const std::string a = "pty,raw,echo=0,link=" + (m_dir / "a").string();
            const std::string b = "pty,raw,echo=0,link=" + (m_dir / "b").string();
            ::execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PtyPair() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ready() const { return std::filesystem::exists(m_dir / "a") && std::filesystem::exists(m_dir / "b"); }
    std::string a() const { return (m_dir / "a").string(); }
    std::string b() const { return (m_dir / "b").string(); }

private:
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};

}  // namespace cardenor::test
