#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "i18n/MessageTable.h"
#include "params/WiredPort.h"
#include "scan/ScanSavePlan.h"
#include "scanui/ScanEngineCalls.h"

namespace cardenor::scanui {

// The words of the scan window's save: its questions, refusals and the notice after saving,
// from the message table.

// Before a new document replaces the network: how many nodes it holds (and that wireless meters
// are among them) and that all are lost.
std::string replaceQuestion(const MessageTable& m, const scan::NodeCount& count);
// The same when the document cannot be read as a network.
std::string unreadableReplaceQuestion(const MessageTable& m, const std::string& why);
// Adding to a document that cannot be read as a network is refused.
std::string unreadableAppendText(const MessageTable& m, const std::string& why);

// The meters the network already holds, one line each ("- label: node 3 "TEC""), the first
// `shown` of them, and the question: skip them, add them anyway, or cancel. `labels` are the
// labels of the scan's meters by index.
std::string metersInNetworkQuestion(const MessageTable& m, const std::vector<std::string>& labels,
                                    const std::vector<scan::MeterInNetwork>& found, const std::vector<TNodo>& nodes,
                                    std::size_t shown = 10);
// The three answers of that question.
std::vector<std::string> metersInNetworkChoices(const MessageTable& m);

// A start register whose meters would overlap the network: the first conflict, how many there are,
// and the first free register. When the first conflict is between two of the new meters, the
// start is not the cause: it says that the meters found would share registers.
std::string startConflictText(const MessageTable& m, int start, const scan::PlannedSave& planned, int firstFree);
// Per-node start registers whose meters overlap each other or the network: the rows (from 1)
// and the first conflict.
std::string rowConflictText(const MessageTable& m, const scan::PlannedSave& planned);

// After saving: "Saved: 5 meter(s) and 40 variable(s) on Modbus registers 1 to 72, in <file>."
std::string savedSummary(const MessageTable& m, const ScanSaveResult& saved, const std::filesystem::path& file);

// Why the converter will not read the wired meters just saved; empty when the port is present.
std::string wiredPortNotice(const MessageTable& m, WiredPortState state);

}  // namespace cardenor::scanui
