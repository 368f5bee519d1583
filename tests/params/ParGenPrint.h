#pragma once

#include <ostream>

#include "params/ParGenDocument.h"

namespace cardenor {

// Readable ParGenFields in test failures: the elements of type 7 and type 4 together cover
// every member.
inline void PrintTo(const ParGenFields& f, std::ostream* os) {
    *os << "{";
    for (const int type : {1, 2, 4, 6, 7})
        for (const auto& [name, text] : parGenElements(f, type)) *os << name << "=" << text << " ";
    *os << "polls=" << f.Meter_Polls << "}";
}

}  // namespace cardenor
