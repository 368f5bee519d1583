#pragma once

#include <string>
#include <string_view>

#include "network/TNodo.h"

namespace cardenor {

// The models with a wireless M-Bus radio: their nodes may be wireless.
bool hasWirelessMBus(int deviceType);

// A node with MBus_Type 0 on a wireless model; every other node is wired.
bool isWirelessNode(const TNodo& node, int deviceType);

// The node page shows the cut-after, manufacturer-specific data and wired access number fields.
bool showsOptionalNodeFields(int deviceType, int deviceVariant);

// The variable page shows "Post Operation".
bool showsPostOperation(int deviceType, int deviceVariant);

// Labels of the editor's tree.
inline constexpr std::string_view kRootLabel = "M-Bus Network";
std::string nodeLabel(const TNodo& node, int deviceType);
std::string variableLabel(const TVariabile& variable);
// Labels built from the texts as the user typed them (before the next opening shows them in decimal).
std::string wiredNodeLabel(std::string_view addressText, std::string_view description);
std::string wirelessNodeLabel(std::string_view addressText, std::string_view description);
std::string variableLabel(std::string_view description);

}  // namespace cardenor
