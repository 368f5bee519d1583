// Any bytes as M_Bus.xml: read completely or refused with a reason, never half-loaded; what is
// read is written back and reads again to the same network.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "network/NetworkDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const int type : {7, 2}) {
        const auto read = cardenor::parseNetworkDocument(bytes, type);
        if (!read.ok()) {
            if (!read.nodes.empty()) std::abort();
            continue;
        }
        const auto again = cardenor::parseNetworkDocument(cardenor::networkDocumentText(read.nodes, type), type);
        if (!again.ok() || again.nodes != read.nodes) std::abort();
    }
    return 0;
}
