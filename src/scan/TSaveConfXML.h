#pragma once

#include <filesystem>
#include <vector>

namespace cardenor::scan {

// What the scan window hands to the network generation: how to number the registers of the
// meters found and where to write M_Bus.xml.
struct TSaveConfXML {
    int Append = 0;                   // 1: add the nodes to the existing document; 0: write a new one
    int XML_Code_Dev = 0;             // the model's scan device code: 0, 1, 5, 9, 13 or 14
    int Mod_Start = 1;                // first Modbus register of the whole generation
    int Index_Baud = 0;               // M-Bus baud rate choice of the window (kept, not written)
    int Index_Par = 0;                // M-Bus parity choice (kept, not written)
    int Node_ID_Type = 0;             // 0: scanned by primary address; 1: by secondary address
    int SND_NKE = 0;                  // 1: the nodes are to receive SND_NKE
    int Reset_App = 0;                // 1: the nodes are to receive an application reset
    int Cut_After = 3;                // telegrams read per node by the scan
    int StartModnode = 0;             // 1: every node starts at its own register (SMN_Array)
    std::vector<int> SMN_Array;       // per-node start registers, one per meter in list order
    bool En_NodeState = false;        // per-node mode: give every node a node-state register
    bool En_IdeNum = false;           // per-node mode: give every node an identification-number register
    std::filesystem::path File_Name;  // the project's M_Bus.xml
};

}  // namespace cardenor::scan
