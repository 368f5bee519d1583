#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "network/TNodo.h"

namespace cardenor {

class MessageTable;

// What a Modbus register of the network carries.
enum class RegisterUse { NodeState, IdentNumber, Rssi, AccessNumber, Value, Scale, TimePoint };

// One claim of an enabled node or of an enabled variable of an enabled node on the converter's
// Modbus registers. `first`..`last` are the registers the entry checks compare: one register,
// or the six registers (year to second) of a time-point block. `width` is how many registers
// the converter publishes from `first` (a 32-bit value takes two), for the register map and for
// finding the first free register.
struct RegisterClaim {
    RegisterUse use = RegisterUse::Value;
    std::size_t node = 0;  // index in the node list
    int variable = -1;     // index in the node's Var_List; -1 for a register of the node itself
    int first = 0;
    int last = 0;
    int width = 1;

    int lastPublished() const { return first + width - 1; }
    bool operator==(const RegisterClaim&) const = default;
};

// Two claims on one register: `first` comes before `second` in the document.
struct RegisterConflict {
    int reg = 0;  // the lowest register both claim
    RegisterClaim first;
    RegisterClaim second;
    bool operator==(const RegisterConflict&) const = default;
};

// Every claim of the network in document order (node registers before the node's variables).
// Disabled nodes, the variables of disabled nodes and disabled variables claim nothing; a node
// register of 0 means "none"; RSSI is a register of wireless nodes only.
std::vector<RegisterClaim> registerClaims(const std::vector<TNodo>& nodes, int deviceType);

// Every pair of claims on a common register, ordered by register and then by document order.
// The rules are the network editor's: the first registers of values, scales and node
// registers, and whole six-register time-point blocks, are compared; the further registers of
// a wide value are not. Two claims of the same node or variable (a variable whose scale equals
// its register) also conflict. At most `limit` conflicts are returned.
std::vector<RegisterConflict> findRegisterConflicts(const std::vector<TNodo>& nodes, int deviceType,
                                                    std::size_t limit = 100000);

// The highest register the network publishes (the last register of every claim's width), 0 for
// a network that publishes nothing.
int highestRegisterUsed(const std::vector<TNodo>& nodes, int deviceType);

// Texts: the use ("Node State", "Modbus Register", ...), who claims ("node 2 "EFE", variable 3
// "Volume""), and a whole conflict ("Register 12 is used twice: ... and ...").
std::string registerUseText(const MessageTable& m, RegisterUse use);
std::string claimOwnerText(const MessageTable& m, const std::vector<TNodo>& nodes, const RegisterClaim& claim);
std::string conflictText(const MessageTable& m, const std::vector<TNodo>& nodes, const RegisterConflict& conflict);

// "3 register conflicts:" followed by the first `shown` conflicts, one a line, and "... and N more".
std::string conflictSummary(const MessageTable& m, const std::vector<TNodo>& nodes,
                            const std::vector<RegisterConflict>& conflicts, std::size_t shown = 5);

}  // namespace cardenor
