#pragma once

#include <optional>
#include <vector>

#include "i18n/MessageTable.h"
#include "network/CheckMessage.h"
#include "network/NewIdEntries.h"
#include "network/NodePanel.h"
#include "network/TNodo.h"
#include "network/VariablePanel.h"

namespace cardenor {

// The entry checks of the network editor and of its paste dialog, over the network as it
// stands and the selection of the editor's tree. Every check returns the messages to show,
// in order, with their texts from the message table.
class NetworkChecker {
public:
    NetworkChecker(const MessageTable& messages, const std::vector<TNodo>& nodes, int deviceType,
                   int deviceVariant = 0);

    // The tree's selection: IND_NODO the selected node (or the selected variable's node), IND_VAR
    // the selected variable; -1 for none.
    void setSelection(int IND_NODO, int IND_VAR);

    // The variable page; newvar false when the selected variable is being modified.
    CheckResult Controllo_Dati_New_Var(const VariablePanel& panel, bool newvar) const;
    // The node page (wired or wireless).
    CheckResult Controllo_Dati_New_Nodo(const NodePanel& panel) const;
    // The paste dialog's OK.
    CheckResult Check_NewID(const NewIdEntries& entries) const;

    // Searches the enabled nodes and variables for a register already in use; the conflict found
    // first, if any. With NewVar false the selected variable is left out.
    std::optional<CheckMessage> Check_Registers(int Reg_Mod, int Reg_RE_Mod, int Reg_TP, bool NewVar) const;
    // Address uniqueness in the editor (the node being modified is left out; wireless nodes never take part).
    std::optional<CheckMessage> Check_Node_ID(int ID, int type_ID) const;
    // Address uniqueness in the paste dialog: every wired node.
    std::optional<CheckMessage> Check_Node_ID2(int ID, int type_ID) const;

private:
    CheckMessage message(int index) const;
    CheckMessage nodeConflict(int first, const TNodo& node) const;
    CheckMessage variableConflict(int first, const TNodo& node, const TVariabile& variable) const;
    std::optional<CheckMessage> conflictInNode(const TNodo& node, int R, int S, int B, int skipVar) const;
    bool checkWirelessPanel(const NodePanel& panel, CheckResult& result) const;
    bool checkWiredPanel(const NodePanel& panel, CheckResult& result) const;
    bool checkSharedPart(const NodePanel& panel, bool wireless, CheckResult& result) const;

    const MessageTable& m_messages;
    const std::vector<TNodo>& m_nodes;
    int m_deviceType;
    int m_deviceVariant;
    int m_indNodo = -1;
    int m_indVar = -1;
};

}  // namespace cardenor
