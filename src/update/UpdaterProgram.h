#pragma once

#include <filesystem>
#include <string>

namespace cardenor {

class MessageTable;

// The updaters are the converter maker's programs, put into the workspace folder by the user.
// Empty when `program` is there; otherwise what to tell the user: which program is missing and
// where it belongs.
std::string missingUpdaterText(const MessageTable& m, const std::filesystem::path& program);

}  // namespace cardenor
