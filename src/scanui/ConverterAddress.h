#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cardenor::scanui {

// The converter's address parts from the project's ParGen.xml (elements IP_1..IP_4 under the
// root), each on its own: a part whose element is missing, or a file that cannot be read, gives
// nothing for that part.
std::array<std::optional<std::string>, 4> readConverterAddress(const std::filesystem::path& parGen);

// The project's converter address as one text: the parts found, the form's parts where one is
// missing; empty when the project names no part at all.
std::string projectAddressText(const std::array<std::optional<std::string>, 4>& project,
                               const std::array<std::string, 4>& formParts);

// The four parts of a dotted address text as the user typed it ("127.0.0.1"); nothing when the
// text does not have exactly four parts.
std::optional<std::array<std::string, 4>> addressParts(std::string_view dotted);

// The first part of a converter address that is not a number from 0 to 255 (1-based), or 0 when
// all four are.
int invalidAddressPart(const std::array<std::string, 4>& parts);

// Which address the window shows when it opens. The address of the last scan the converter
// answered wins while the project's converter address is the one the user scanned against (the
// user chose another converter, e.g. a simulator); a project address that differs from it (another
// configuration, or its address changed since) is newer and is shown.
bool lastScanAddressApplies(std::string_view lastScanned, std::string_view lastProject, std::string_view project);

}  // namespace cardenor::scanui
