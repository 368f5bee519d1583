#pragma once

#include <pugixml.hpp>

#include "image/LeftOutList.h"
#include "image/NetworkNodes.h"
#include "image/NodeReadRules.h"

namespace cardenor::image {

// Reads the nodes of M_Bus.xml into the compiler's records. Each child element of the
// document element is a node, whatever its name; each child element of a node is a variable.
// Only enabled variables (Enable exactly "1") take part, and a node enters its list at its
// first taking-part variable. Required attributes that are missing or not numbers raise
// ImageBuildError naming the node, the variable and the attribute. Enabled nodes that the image
// does not take, or that the converter cannot read, are added to leftOut when given.
class NodeReader {
public:
    static NetworkNodes read(pugi::xml_node root, const NodeReadRules& rules, LeftOutList* leftOut = nullptr);
};

}  // namespace cardenor::image
