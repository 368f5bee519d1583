#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace cardenor::scanui {

// The converter's address parts from the project's ParGen.xml (elements IP_1..IP_4 under the
// root), each on its own: a part whose element is missing, or a file that cannot be read, gives
// nothing for that part.
std::array<std::optional<std::string>, 4> readConverterAddress(const std::filesystem::path& parGen);

}  // namespace cardenor::scanui
