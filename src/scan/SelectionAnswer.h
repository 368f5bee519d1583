#pragma once

namespace cardenor::scan {

// What the line answered to one wildcard selection of the secondary search.
enum class SelectionAnswer {
    Single,     // one meter acknowledged: it is read out next
    None,       // no meter matches
    Collision,  // several meters answered at once: the search goes one digit deeper
    NoAnswer,   // no datagram came back in time
};

}  // namespace cardenor::scan
