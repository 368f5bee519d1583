#include "image/BankManifest.h"

namespace cardenor::image {

namespace {

constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxText = 64 * 1024;

// A plain file name of the folder: no separator, no control character, not "." or "..".
bool plainFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

std::string BankManifest::text() const {
    std::string t = step == Step::Replace ? "replace\n" : "restore\n";
    for (const auto& file : files) t += file.name + (file.kept ? " 1\n" : " 0\n");
    return t;
}

std::optional<BankManifest> BankManifest::parse(std::string_view text) {
    if (text.size() > kMaxText) return std::nullopt;
    BankManifest manifest;
    bool first = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // every line ends with a line break
        const auto line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line == "replace")
                manifest.step = Step::Replace;
            else if (line == "restore")
                manifest.step = Step::Restore;
            else
                return std::nullopt;
            first = false;
            continue;
        }
        const auto blank = line.rfind(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        const auto name = line.substr(0, blank);
        const auto kept = line.substr(blank + 1);
        if (!plainFileName(name) || (kept != "0" && kept != "1")) return std::nullopt;
        if (manifest.files.size() >= maxFiles) return std::nullopt;
        for (const auto& file : manifest.files)
            if (file.name == name) return std::nullopt;
        manifest.files.push_back({std::string(name), kept == "1"});
    }
    if (first || manifest.files.empty()) return std::nullopt;
    return manifest;
}

}  // namespace cardenor::image
