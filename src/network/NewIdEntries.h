#pragma once

#include <string>
#include <vector>

#include "network/TNodo.h"

namespace cardenor {

// The registers of one pasted variable, as three rows of the paste dialog's grid.
struct PasteBlock {
    std::string Modbus_Register;
    std::string Modbus_Scale;
    std::string TP_Mod_Year;
    std::string Description;     // shown beside the three rows
    bool usesTimePoint = false;  // "Time Point" with six registers: the block's time point is searched
    bool Enable = false;
};

// The entries of the paste dialog: new address and registers for a pasted node or variable.
struct NewIdEntries {
    int Form_Type = 2;     // 1: wired node, 2: variable, 3: wireless node
    int Node_ID_Type = 0;  // radio buttons of form 1
    std::string Node_Pri;
    std::string Node_Sec;
    std::string wMBus_Add;
    std::string Node_State;
    std::string Ident_Num;
    std::string RSSI;
    std::vector<PasteBlock> blocks;
    // The pasted node (forms 1 and 3), for the comparison of its variables with each other.
    std::string nodeDescription;
    bool nodeEnabled = false;

    // The dialog prepared for pasting a copied variable or node.
    static NewIdEntries forVariable(const TVariabile& copy);
    static NewIdEntries forNode(const TNodo& copy, int deviceType);

    // The variable to append: the copy with the registers of the first block.
    TVariabile pastedVariable(const TVariabile& copy) const;
    // The node to append: the copy with the new address, registers and variable registers.
    // Call only after the entries passed their check.
    TNodo pastedNode(const TNodo& copy, int deviceType) const;
    // Its tree label, built from the texts as typed.
    std::string pastedNodeLabel(const TNodo& copy) const;
};

}  // namespace cardenor
