#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cardenor {

// Writes a whole file so that a crash or a full disk never leaves it truncated: the bytes go
// to a temporary file in the same folder, which is flushed and then renamed over the target;
// the folder is then flushed too, so that the new name survives a power cut. On failure the
// previous file is untouched, the temporary file is removed and the returned text says why
// (empty on success).
//
// The temporary file of "M_Bus.xml" is ".M_Bus.xml.tmp-" followed by 16 hexadecimal digits.
// A save that is killed leaves it behind; each save first removes the leftovers of its own
// document (never one that a running save still holds).
std::string saveFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Removes the temporary files that interrupted saves of target left in its folder; returns how
// many were removed. A temporary file that a save in progress holds is kept.
int removeLeftoverTemporaries(const std::filesystem::path& target);

// True when name is the name of a temporary file of the document called documentName.
bool isTemporaryNameOf(std::string_view name, std::string_view documentName);

// Flushes a folder's entries to the disk, so that renames in it survive a power cut (where the
// file system can flush a folder).
void syncFolder(const std::filesystem::path& folder);

// Test seam: when set, a write stops with an error after this many bytes (simulates a full disk).
void setAtomicWriteFailureAfterForTesting(long long bytes);

}  // namespace cardenor
