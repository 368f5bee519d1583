#pragma once

// The exit statuses of cardenor-cli: one meaning in every command.
namespace cardenor::cli::exit_status {

inline constexpr int kDone = 0;           // the command did all it was asked
inline constexpr int kRefused = 1;        // the input was refused: a frame, a telegram, a document
inline constexpr int kUsage = 2;          // bad arguments, or a file that cannot be read
inline constexpr int kPartial = 3;        // done only in part (what was left out is named on stderr)
inline constexpr int kNoConverter = 4;    // the converter (or its radio module) did not answer as expected
inline constexpr int kInterrupted = 130;  // ended by Ctrl-C or SIGTERM (128 + SIGINT, as shells report it)

}  // namespace cardenor::cli::exit_status
