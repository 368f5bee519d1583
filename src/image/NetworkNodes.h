#pragma once

#include <vector>

#include "image/TKey_Item.h"
#include "image/TNodo.h"

namespace cardenor::image {

// The nodes an image compiles, in document order: wired and wireless lists, and one key
// table entry per wireless node in the order of the wireless list.
struct NetworkNodes {
    std::vector<TNodo> wired;
    std::vector<TNodo> wireless;
    std::vector<TKey_Item> keys;
};

}  // namespace cardenor::image
