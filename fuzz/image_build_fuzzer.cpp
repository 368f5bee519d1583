// Compiles arbitrary ParGen.xml / M_Bus.xml pairs for every model. Any input must either
// build or be refused with ImageBuildError; never a crash, a hang or a write out of bounds.
//
// Input: byte 0 picks the model and device variant, byte 1 which documents exist; the rest
// is ParGen.xml and M_Bus.xml separated by the first zero byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/ImageBuildError.h"
#include "image/ImageBuilder.h"
#include "image/ProjectDocuments.h"

namespace {
constexpr std::array<int, 9> kTypes{1, 1001, 2, 3, 4, 5, 6, 7, 1007};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cardenor::image;
    if (size < 2) return 0;
    const int type = kTypes[data[0] % kTypes.size()];
    const int variant = (data[0] / kTypes.size()) % 3;  // 0, 1 and an unusual 2
    const bool hasParGen = data[1] & 1;
    const bool hasMBus = data[1] & 2;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto split = rest.find('\0');
    const std::string parGen = rest.substr(0, split);
    const std::string mbus = split == std::string::npos ? std::string() : rest.substr(split + 1);

    ProjectDocuments docs;
    try {
        docs.loadText(hasParGen ? std::optional<std::string>(parGen) : std::nullopt,
                      hasMBus ? std::optional<std::string>(mbus) : std::nullopt);
        ImageBuilder builder(type, variant);
        builder.Build_Images(docs);
        // Whatever the documents hold, a build that succeeds keeps the fixed shape of its banks.
        for (const auto& file : builder.bankFiles()) {
            const auto& b = file.bytes;
            bool sound = true;
            if (file.name == "bank1.bin") sound = b.size() == 3072;
            if (file.name == "bank1_ESP32.bin") sound = b.size() == 2048;
            if (file.name == "bank2.bin") sound = b.size() >= 21 && b[0] == 64;
            if (file.name == "bank2_ESP32.bin") sound = b.size() >= 1024 + 21 && b[1024] == 64;
            if (file.name == "bank.bin") sound = b.size() >= 12;
            if (!sound) __builtin_trap();
        }
    } catch (const ImageBuildError&) {
    }
    return 0;
}
