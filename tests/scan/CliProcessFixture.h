#pragma once

// A test that runs cardenor-cli as a separate process, its output captured in files of a work
// folder of its own, as a user's shell would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ScanTestSupport.h"

extern char** environ;

namespace cardenor::scan::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliProcessFixture : public ::testing::Test {
protected:
    // A fresh work folder named after the test, below the system's temporary folder.
    void makeWorkDir(std::string_view prefix) {
        m_dir =
            std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }

    void TearDown() override {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    void spawn(const std::vector<std::string>& args) {
        std::vector<std::string> argv{CARDENOR_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (m_dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (m_dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(posix_spawn(&m_pid, CARDENOR_CLI, &actions, nullptr, pointers.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    CliRun wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(m_dir / "out"), readText(m_dir / "err")};
    }

    CliRun run(const std::vector<std::string>& args) {
        spawn(args);
        return wait();
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};

}  // namespace cardenor::scan::test
