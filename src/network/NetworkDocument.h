#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "network/NetworkReadResult.h"
#include "network/TNodo.h"

namespace cardenor {

// M_Bus.xml: root "M-Bus_Network", one "Nodo" per node with one "Variabile" per variable, all
// data in attributes, followed by the "SW_VERSION = " comment of the model.

// Reads the document at path. A missing file is an empty network. A document that is not
// well-formed, a folder or a special file where the document belongs, or an enabled variable of
// an enabled node without a readable type, function field, dimension or register gives an error
// that says where, and no nodes (see NetworkDocumentReader for what is tolerated).
NetworkReadResult ReadNetworkDocument(const std::filesystem::path& path, int DeviceType);

// The same rules over the bytes of a document.
NetworkReadResult parseNetworkDocument(std::string_view bytes, int DeviceType);

// The document text for the node list: no declaration, no indentation, UTF-8.
std::string networkDocumentText(const std::vector<TNodo>& nodes, int DeviceType);

// Replaces the file atomically with the document built from the list. Returns an empty text on
// success, otherwise why the file could not be written (the previous file is then untouched).
std::string WriteNetworkDocument(const std::filesystem::path& path, const std::vector<TNodo>& nodes, int DeviceType);

// Version text of the model's "SW_VERSION = " comment, e.g. "1.523".
std::string networkDocumentVersion(int DeviceType);

}  // namespace cardenor
