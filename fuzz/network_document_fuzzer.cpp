// Any bytes as M_Bus.xml: read completely or refused with a reason, never half-loaded; what is
// read is written back and reads again to the same network, and the checks run over any values.
// A document the image compiler accepts must open in the editor.
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "i18n/MessageTable.h"
#include "image/ImageBuildError.h"
#include "image/ImageBuilder.h"
#include "image/ProjectDocuments.h"
#include "network/NetworkChecker.h"
#include "network/NetworkDocument.h"
#include "network/NetworkModel.h"
#include "network/NodePanel.h"
#include "network/VariablePanel.h"

namespace {

// Communication parameters with the wired port present, so that every node takes part.
constexpr const char* kParGen =
    "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><IP_1>1</IP_1><IP_2>1</IP_2><IP_3>1</IP_3>"
    "<IP_4>1</IP_4><SM_1>1</SM_1><SM_2>1</SM_2><SM_3>1</SM_3><SM_4>1</SM_4><GA_1>1</GA_1><GA_2>1</GA_2>"
    "<GA_3>1</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable><TCP_Port>502</TCP_Port><Meter_Baud>3</Meter_Baud>"
    "<Meter_Par>1</Meter_Par><Meter_Req_Type>0</Meter_Req_Type><Meter_Req_Delay>100</Meter_Req_Delay>"
    "<Mod_Baud>7</Mod_Baud><Mod_Par>0</Mod_Par><Mod_Id>1</Mod_Id><Mod_Protocol>0</Mod_Protocol></GeneralParameter>";

// An element that repeats an attribute is outside the XML rules; the editor keeps the first value
// and the compiler's reader may find another, so such documents are left out of the comparison.
bool repeatsAnAttribute(std::string_view bytes) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return false;
    bool repeated = false;
    struct Walker : pugi::xml_tree_walker {
        bool* repeated;
        bool for_each(pugi::xml_node& node) override {
            for (auto a = node.first_attribute(); a; a = a.next_attribute())
                for (auto b = a.next_attribute(); b; b = b.next_attribute())
                    if (std::string_view(a.name()) == b.name()) *repeated = true;
            return !*repeated;
        }
    } walker;
    walker.repeated = &repeated;
    doc.traverse(walker);
    return repeated;
}

bool compiles(std::string_view bytes, int type, int variant) {
    try {
        cardenor::image::ProjectDocuments docs;
        docs.loadText(std::string(kParGen), std::string(bytes));
        cardenor::image::ImageBuilder(type, variant).Build_Images(docs);
        return true;
    } catch (const cardenor::image::ImageBuildError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cardenor::MessageTable messages;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const int type : {7, 2}) {
        const auto read = cardenor::parseNetworkDocument(bytes, type);
        if (!read.ok()) {
            if (!read.nodes.empty()) std::abort();
            // Update Device would compile it, so the editor must open it.
            for (const int variant : {0, 1})
                if (compiles(bytes, type, variant) && !repeatsAnAttribute(bytes)) std::abort();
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
