#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "mbusprotocol/TSlave_MBus.h"
#include "scan/ReadingRow.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scan {

// The readings of a scan as rows, one per record, and as comma-separated text.

// The rows of wired meters, all read at `time`.
std::vector<ReadingRow> wiredReadingRows(const std::vector<TSlave_MBus>& slaves, const std::string& time);

// The rows of wireless meters, each at the time its last telegram was heard as `timeText` gives it.
// Idle fillers are not readings and give no row.
std::vector<ReadingRow> wirelessReadingRows(
    const std::vector<TSlave_wMBus>& meters,
    const std::function<std::string(std::chrono::system_clock::time_point)>& timeText);

// A header line, then one line per row; lines end with CR LF, a field that holds a comma, a
// quote or a line break is quoted with its quotes doubled.
std::string readingsCsv(const std::vector<ReadingRow>& rows);

// One row's fields separated by tabs (tabs and line breaks inside a field become blanks), no line end.
std::string readingTabText(const ReadingRow& row);

}  // namespace cardenor::scan
