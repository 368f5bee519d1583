// Any text as a number: parsed without a crash, and a decimal result prints back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = cardenor::parseInt64(text);
    if (value && text.find_first_of("$xX") == std::string::npos) {
        const auto again = cardenor::parseInt64(std::to_string(*value));
        if (!again || *again != *value) std::abort();
    }
    (void)cardenor::parseInt32(text);
    return 0;
}
