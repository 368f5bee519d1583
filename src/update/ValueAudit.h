#pragma once

#include <string>
#include <vector>

#include "update/RefusedValue.h"

namespace cardenor {

class MessageTable;

namespace image {
class ProjectDocuments;
struct NetworkNodes;
}  // namespace image

// The editors' value checks run over a configuration's documents before its images go to the
// converter: every value the communication parameters editor or the network editor would refuse,
// with what the image holds instead. Only what the images compile is looked at (a disabled node,
// or an element the model's images do not carry, reaches no converter).

// ParGen.xml against the communication parameters editor's checks of the model. A text that is
// not a number is left to the compiler, which refuses it or tells the default it uses.
std::vector<RefusedValue> auditParGen(const image::ProjectDocuments& docs, int deviceType, int deviceVariant);

// M_Bus.xml against the network editor's ranges, node by node and variable by variable in
// document order, for the nodes and variables the compiler took (`compiled`, with the values as
// the image holds them). A text that is not a number is refused too: the compiler then uses its
// default silently.
std::vector<RefusedValue> auditNetwork(const image::ProjectDocuments& docs, const image::NetworkNodes& compiled,
                                       int deviceType, int deviceVariant);

// One line for the user: where, the value, the editor's message, and what the image holds.
std::string refusedValueText(const MessageTable& messages, const RefusedValue& value);

}  // namespace cardenor
