// Any bytes as M_Bus.xml: read completely or refused with a reason, never half-loaded; what is
// read is written back and reads again to the same network, and the checks run over any values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "i18n/MessageTable.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"
#include "network/NetworkModel.h"
#include "network/NodePanel.h"
#include "network/VariablePanel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cardenor::MessageTable messages;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const int type : {7, 2}) {
        const auto read = cardenor::parseNetworkDocument(bytes, type);
        if (!read.ok()) {
            if (!read.nodes.empty()) std::abort();
            continue;
        }
        const auto again = cardenor::parseNetworkDocument(cardenor::networkDocumentText(read.nodes, type), type);
        if (!again.ok() || again.nodes != read.nodes) std::abort();

        cardenor::NetworkChecker checker(messages, read.nodes, type, 1);
        checker.setSelection(read.nodes.empty() ? -1 : 0, -1);
        (void)checker.Check_Registers(1, 59999, 59995, false);
        (void)checker.Check_Node_ID(5, 0);
        (void)checker.Check_Node_ID2(99999999, 1);
        for (const auto& node : read.nodes) {
            (void)cardenor::nodeLabel(node, type);
            const auto panel = cardenor::NodePanel::fromNode(node, type);
            (void)checker.Controllo_Dati_New_Nodo(panel);
            (void)panel.toNode(type);
            for (const auto& v : node.Var_List) {
                const auto vp = cardenor::VariablePanel::fromVariable(v);
                (void)checker.Controllo_Dati_New_Var(vp, true);
                (void)vp.toVariable();
            }
        }
    }
    return 0;
}
