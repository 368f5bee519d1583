#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "network/TNodo.h"

namespace cardenor {

// Reads M_Bus.xml in one pass straight into the node list, without building an XML tree.
//
// It takes the documents in the layout the writer produces, also when edited by hand: blanks
// between items, comments before and after the root, either quote, the five named character
// references and numeric ASCII ones, attributes in any order and unknown attributes. For those
// it gives exactly the nodes the tree-based reader gives.
//
// Anything else (a declaration, a byte order mark, other references, a repeated attribute, an
// element or a comment where it does not belong...) and every document that is an error gives
// nothing: the caller then reads the document with the full XML parser, which also words the
// error. Every access is checked against the end of the text; any bytes are safe.
std::optional<std::vector<TNodo>> scanNetworkDocument(std::string_view bytes, int deviceType);

}  // namespace cardenor
