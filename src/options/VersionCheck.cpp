#include "options/VersionCheck.h"

#include <algorithm>
#include <cctype>

#include "common/NumberText.h"
#include "common/TextTrim.h"

namespace cardenor {

int Conv_Version(std::string_view Ver_str) {
    const auto blank = Ver_str.find(' ');
    const auto t = trimText(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    if (t.size() < 5) return -1;
    const std::string digits{t[0], t[2], t[3], t[4]};
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return -1;
    return parseInt32(digits).value_or(-1);
}

bool isNewerVersion(int deviceType, std::string_view answer) {
    std::string upper(trimText(answer));
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.empty() || upper == "VER. 0.000") return false;
    const int local = Conv_Version(versionRow(deviceType).version);
    const int remote = Conv_Version(trimText(answer));
    return local != -1 && remote != -1 && remote > local;
}

}  // namespace cardenor
