#pragma once

#include <filesystem>
#include <string>

namespace cardenor {

// Whether the converter reads the wired M-Bus meters of its network: the image compiler compiles
// wired nodes only when the wired port is present. Types 1, 1001, 2 and 3 always have it; the
// other models have it when ParGen.xml says "Present" (Sel_Dev_MBus_Present 1).
enum class WiredPortState {
    Present,
    NotPresent,  // ParGen.xml says "Not Present" (or holds no readable choice)
    NoParGen,    // ParGen.xml is missing (or not a readable document): the port counts as absent
};

WiredPortState wiredPortState(int deviceType, const std::filesystem::path& parGenFile);

// Sets "M-Bus on Wire" to "Present" in ParGen.xml and leaves every other element as it is. A
// missing document is written with the model's defaults and the port present. A file that is
// there but cannot be read is left alone. Returns an empty text on success, else why nothing
// was changed.
std::string switchWiredPortOn(int deviceType, const std::filesystem::path& parGenFile);

}  // namespace cardenor
