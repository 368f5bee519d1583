#pragma once

namespace cardenor::scan {

// Which kind of telegram the record parser is reading. Wired and wireless telegrams share the
// record layout; they differ only in how idle fillers (DIF 2F) are kept.
enum TMBusType { mtWired, mtWireless };

}  // namespace cardenor::scan
