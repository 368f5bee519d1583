#pragma once

#include <optional>
#include <string>
#include <vector>

#include "params/ParGenFields.h"

namespace cardenor {

class MessageTable;

// The first check of the editor that fails: its message index and the message's text.
struct ParGenCheckFailure {
    int index;
    std::string text;
    bool operator==(const ParGenCheckFailure&) const = default;
};

// One check of the editor: the element whose field it reads, the field's text (for the stop bits
// check, which reads the stop bits together with the parity: the stop bits choice), the message
// shown when it fails, and whether it passed.
struct ParGenValueCheck {
    const char* element;
    std::string text;
    int index;
    bool passed;
};

// Every check of the editor for deviceType, in the order Controllo_Dati runs them, each run
// over the field values: the editor stops at the first failure; a document written elsewhere is
// checked against all of them before it is compiled.
std::vector<ParGenValueCheck> parGenValueChecks(const ParGenFields& fields, int deviceType);

// The checks of the communication parameters editor on OK (Controllo_Dati), run in
// the order given for deviceType over the field values; every number is read as a 32-bit
// number text. Returns the first failing check, or nothing when all pass (and for a type
// without checks).
//
// Types 7 and 1007 also check the connection time-out (2 to 1440 minutes,
// message 123) right after the port, as type 1 does with variant 1, since the field is shown
// and written for them.
std::optional<ParGenCheckFailure> Controllo_Dati(const ParGenFields& fields, int deviceType,
                                                 const MessageTable& messages);

}  // namespace cardenor
