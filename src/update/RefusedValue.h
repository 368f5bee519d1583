#pragma once

#include <cstddef>
#include <string>

namespace cardenor {

// A value of a configuration's documents that its editor would refuse, and what the image holds
// in its place. Such values come from documents written outside the editors (by hand, by another
// program or by an older tool); the compiler reduces them by the format's rules.
struct RefusedValue {
    std::size_t node = 0;  // M_Bus.xml: the node's 1-based position among the node elements; 0: ParGen.xml
    std::string nodeName;
    std::size_t variable = 0;  // the variable's 1-based position in its node; 0: a value of the node itself
    std::string variableName;
    std::string name;   // the element (ParGen.xml) or the attribute (M_Bus.xml)
    std::string value;  // the text in the document
    std::string held;   // what the image holds instead
    int message = 0;    // the editor's message for the value (message table index)

    bool operator==(const RefusedValue&) const = default;
};

}  // namespace cardenor
