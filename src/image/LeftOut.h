#pragma once

#include <cstddef>
#include <string>

namespace cardenor::image {

// One thing of the project that a build compiles without, or compiles otherwise than written.
// The build still succeeds; the user is told before the updater flashes the banks.
struct LeftOut {
    enum class Kind {
        ParGenMissing,              // no ParGen.xml: default communication parameters
        ParGenNotANumber,           // a value of ParGen.xml that is not a number: its default is used
        WiredNodeWithoutPort,       // an enabled wired node, while the wired M-Bus port is absent
        WirelessNodeWithoutRadio,   // an enabled wireless node on a model without a radio
        NodeWithoutEnabledVariable  // an enabled node none of whose variables is enabled
    };
    Kind kind;
    std::size_t nodeNumber = 0;  // nodes: 1-based position among the document's node elements
    std::string name;            // nodes: the description; ParGen.xml: the element's name
    std::string value;           // ParGenNotANumber: the text found
    std::string fallback;        // ParGenNotANumber: the value used instead

    bool operator==(const LeftOut&) const = default;
};

}  // namespace cardenor::image
