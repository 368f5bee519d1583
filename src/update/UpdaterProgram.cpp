#include "update/UpdaterProgram.h"

#include <system_error>

#include "i18n/MessageTable.h"

namespace cardenor {

namespace {

constexpr int kMissingStart = 627;
constexpr int kMissingMiddle = 628;
constexpr int kMissingEnd = 629;

}  // namespace

std::string missingUpdaterText(const MessageTable& m, const std::filesystem::path& program) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(program, ec)) return {};
    return m[kMissingStart] + program.filename().string() + m[kMissingMiddle] + program.parent_path().string() +
           m[kMissingEnd];
}

}  // namespace cardenor
