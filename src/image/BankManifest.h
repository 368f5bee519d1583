#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cardenor::image {

// The record of a replacement of the bank files in progress ("banks.replacing"): what the
// replacement is doing (putting the new set in place, or putting the old one back), and each
// file of the set with whether its old contents are kept under the second name.
struct BankManifest {
    enum class Step { Replace, Restore };
    struct Entry {
        std::string name;
        bool kept = false;
        bool operator==(const Entry&) const = default;
    };
    Step step = Step::Replace;
    std::vector<Entry> files;

    bool operator==(const BankManifest&) const = default;

    static constexpr std::size_t maxFiles = 16;

    // The file's text: "replace" or "restore" on the first line, then one line per file:
    // its name, a blank, and 1 (old contents kept) or 0.
    std::string text() const;
    // Reads a record; nothing when the text is not one (a name that is not a plain file name,
    // too many files, a broken line).
    static std::optional<BankManifest> parse(std::string_view text);
};

}  // namespace cardenor::image
