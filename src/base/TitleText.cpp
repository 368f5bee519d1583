#include "base/TitleText.h"

namespace cardenor {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string titleInLanguage(const std::string& titleText, const std::string& configurator) {
    std::string title = trimmed(titleText);
    const std::string word = "Configurator";
    const std::string form = trimmed(configurator);
    const auto at = title.find(" - " + word + " ");
    if (at != std::string::npos && !form.empty()) title.replace(at + 3, word.size(), form);
    return title;
}

}  // namespace cardenor
