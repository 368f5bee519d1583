#include "image/TDual_Block.h"

#include <array>

namespace cardenor::image {

namespace {

// The record's defaults; every byte not listed is 0.
constexpr std::array<TDual_Block::Field, 4> kDefaults{{
    {20, 4, 1},
    {52, 2, 10000},
    {68, 4, 1},
    {TDual_Block::TCP_Timeout_ms, 4, 180000},
}};

}  // namespace

void TDual_Block::setDefaults() {
    clear();
    apply(kDefaults);
}

}  // namespace cardenor::image
