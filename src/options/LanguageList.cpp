#include "options/LanguageList.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace cardenor {

std::vector<std::string> Create_Lang_List(const fs::path& languageDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(languageDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const auto name = it->path().filename().string();
        if (it->is_regular_file(typeError) && name.size() > 4 && name.ends_with(".lng")) names.push_back(name);
    }
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const auto la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

int languageSlotsOnPage(int languages, int page) {
    return std::clamp(languages - kLanguagesPerPage * (page - 1), 0, kLanguagesPerPage);
}

fs::path languageFlag(const fs::path& languageDir, const std::string& name) {
    std::error_code ec;
    if (auto own = languageDir / (name + ".bmp"); fs::is_regular_file(own, ec)) return own;
    if (auto fallback = languageDir / "DefaultFlag.bmp"; fs::is_regular_file(fallback, ec)) return fallback;
    return {};
}

}  // namespace cardenor
