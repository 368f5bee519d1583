// Any bytes as Cardenor.xml: read without a crash, defaults where values are missing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("cardenor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    {
        std::ofstream out(dir / "Cardenor.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cardenor::AppState state(7);
    state.App_Dir = dir;
    cardenor::readSettings(state);
    return 0;
}
