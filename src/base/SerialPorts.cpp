#include "base/SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cardenor {

namespace {
struct PortName {
    std::string prefix;
    int number;
    std::string path;
};

bool parsePortName(const std::string& name, PortName& out) {
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        const std::string p = prefix;
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0 &&
            std::all_of(name.begin() + static_cast<long>(p.size()), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            name.size() - p.size() <= 4) {
            out.prefix = p;
            out.number = std::stoi(name.substr(p.size()));
            return true;
        }
    }
    return false;
}
}  // namespace

std::vector<std::string> EnumPorts(const std::filesystem::path& devDir) {
    std::vector<PortName> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        PortName port;
        if (!parsePortName(it->path().filename().string(), port)) continue;
        port.path = it->path().string();
        const int fd = ::open(port.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // A port another program holds still counts: it exists.
        if (fd >= 0) ::close(fd);
        else if (errno != EACCES && errno != EBUSY) continue;
        found.push_back(port);
    }
    std::sort(found.begin(), found.end(), [](const PortName& a, const PortName& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.number < b.number;
    });
    std::vector<std::string> paths;
    for (const auto& port : found) paths.push_back(port.path);
    return paths;
}

}  // namespace cardenor
