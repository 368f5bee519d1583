#include "image/BcdConversion.h"

namespace cardenor::image {

std::uint32_t To_BCD8(std::uint32_t value) {
    std::uint32_t result = 0;
    for (unsigned digit = 0; digit < 8; ++digit) {
        result += (value % 10u) << (4u * digit);
        value /= 10u;
    }
    return result;
}

}  // namespace cardenor::image
