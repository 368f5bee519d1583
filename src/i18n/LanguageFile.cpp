#include "i18n/LanguageFile.h"

#include <fstream>
#include <iterator>

#include "common/NumberText.h"
#include "common/TextTrim.h"
#include "i18n/TextEncoding.h"

namespace cardenor {

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";
constexpr std::string_view kComment = "/#/";

void applyLine(MessageTable& table, std::string_view line) {
    line = trimText(line);
    if (!line.starts_with("STR")) return;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return;
    // Files carry a blank before "="; a line without it is read the same way.
    const auto index = parseInt32(trimText(line.substr(3, eq - 3)));
    if (!index || *index < 0 || *index >= kMessageCount) return;

    std::string_view value = trimText(line.substr(eq + 1));
    if (value.empty()) return;
    if (const auto c = value.find(kComment); c != std::string_view::npos) {
        value = trimText(value.substr(0, c));
        if (value.empty()) return;
    }
    if (value.starts_with(kPilcrow)) value.remove_prefix(kPilcrow.size());
    if (const auto p = value.find(kPilcrow); p != std::string_view::npos) value = value.substr(0, p);
    table.set(*index, std::string(value));
}

}  // namespace

void applyLanguageText(MessageTable& table, std::string_view utf8Text) {
    std::size_t start = 0;
    while (start <= utf8Text.size()) {
        std::size_t end = utf8Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = utf8Text.size();
        applyLine(table, utf8Text.substr(start, end - start));
        if (end < utf8Text.size() && utf8Text[end] == '\r' && end + 1 < utf8Text.size() && utf8Text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

void LoadLanguageFile(MessageTable& table, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    applyLanguageText(table, decodeTextFile(bytes));
}

void LoadLanguage(MessageTable& table, const std::filesystem::path& languageDir, std::string& language) {
    table.LoadDefaultMessages();
    std::error_code ec;
    const auto chosen = languageDir / (language + ".lng");
    // The name comes from the settings file: it names a file inside languageDir, nothing else.
    const bool plainName = !language.empty() && language.find_first_of("/\\") == std::string::npos &&
                           language != "." && language != "..";
    if (plainName && std::filesystem::is_regular_file(chosen, ec)) {
        LoadLanguageFile(table, chosen);
        return;
    }
    language = "English";
    const auto english = languageDir / "English.lng";
    if (std::filesystem::is_regular_file(english, ec)) LoadLanguageFile(table, english);
}

}  // namespace cardenor
