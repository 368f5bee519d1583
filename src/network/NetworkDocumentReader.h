#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "network/TNodo.h"

namespace cardenor {

// Turns the element tree of M_Bus.xml into the node list. Each element of the document element
// is a node and each element of a node a variable, whatever their names; comments, processing
// instructions and text between them are skipped, as the image compiler skips them.
//
// Every attribute of an element is visited once, in document order, and stored through a table
// of the known attribute names; unknown attributes are ignored and a repeated one keeps its first
// value. A missing attribute, or a number that is not a number, takes the value the document
// defines for it. Only what would make the network wrong is refused: an enabled variable of an
// enabled node without a readable "Type", "Fun_Field", "Dim" or "ModReg".
class NetworkDocumentReader {
public:
    explicit NetworkDocumentReader(int deviceType) : m_deviceType(deviceType) {}

    // Reads the nodes below root into nodes; returns an empty text, or why the document cannot
    // be used (nodes is then left empty).
    std::string read(pugi::xml_node root, std::vector<TNodo>& nodes) const;

    // What a node or a variable element without any attribute reads as.
    static TNodo defaultNode();
    static TVariabile defaultVariable();

private:
    int m_deviceType;
};

}  // namespace cardenor
