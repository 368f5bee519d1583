// Any bytes as the record of a bank file replacement: read without a crash, and a record that
// reads gives back the same record from its own text, with plain file names only.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "image/BankManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto manifest = cardenor::image::BankManifest::parse(text);
    if (!manifest) return 0;
    for (const auto& file : manifest->files)
        if (file.name.empty() || file.name.find('/') != std::string::npos || file.name == "..") std::abort();
    const auto again = cardenor::image::BankManifest::parse(manifest->text());
    if (!again || !(*again == *manifest)) std::abort();
    return 0;
}
