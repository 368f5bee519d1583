#pragma once

// Runs cardenor-cli as a user runs it, in a scratch project folder.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace cardenor::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own under the temporary directory, removed at the end.
class ScratchProject {
public:
    ScratchProject() {
        std::random_device rd;
        m_dir =
            std::filesystem::temp_directory_path() / ("cardenor-cli-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~ScratchProject() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    ScratchProject(const ScratchProject&) = delete;
    ScratchProject& operator=(const ScratchProject&) = delete;

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    const std::filesystem::path& path() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// stdout and stderr apart; the arguments go through the shell as written.
inline CliRun runCliSeparately(const std::string& arguments, const std::filesystem::path& scratch) {
    const auto errFile = scratch / "stderr.txt";
    const std::string command = std::string(CARDENOR_CLI) + " " + arguments + " 2>'" + errFile.string() + "'";
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> chunk{};
    while (const auto n = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readText(errFile);
    std::filesystem::remove(errFile);
    return run;
}

}  // namespace cardenor::test
