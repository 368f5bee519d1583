// Any bytes as a language file: decoded and applied without a crash; the table keeps 800 entries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "i18n/LanguageFile.h"
#include "i18n/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cardenor::MessageTable table;
    cardenor::applyLanguageText(table, cardenor::decodeTextFile({reinterpret_cast<const char*>(data), size}));
    if (table.size() != cardenor::kMessageCount) std::abort();
    return 0;
}
