#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cardenor {

// Writes a whole file so that a crash or a full disk never leaves it truncated: the bytes go
// to a temporary file in the same folder, which is flushed and then renamed over the target.
// On failure the previous file is untouched, the temporary file is removed and the returned
// text says why (empty on success).
std::string saveFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Test seam: when set, a write stops with an error after this many bytes (simulates a full disk).
void setAtomicWriteFailureAfterForTesting(long long bytes);

}  // namespace cardenor
