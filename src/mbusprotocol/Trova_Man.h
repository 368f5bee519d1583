#pragma once

#include <string>

namespace cardenor::scan {

// Manufacturer code of a telegram header (three 5-bit letters) to its three-letter text. A
// letter outside "A".."Z" shows as "?".
std::string Trova_Man(int code);

}  // namespace cardenor::scan
