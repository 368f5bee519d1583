#pragma once

#include <QDateTime>
#include <vector>

#include "base/AppState.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "scan/MeterReadOut.h"
#include "scan/TSlave_wMBus.h"

class QWidget;

namespace cardenor::ui {

// "Export Readings" of the scan window: asks for a file and writes the readings shown, one row
// per record, as comma-separated text or, for a name ending in ".json", as the JSON the command
// line prints for the same meters. A name without an extension gets ".csv". The file is written
// whole or not at all; the user is told which, and how many readings it holds.
class ScanReadingsExport {
public:
    ScanReadingsExport(AppState& state, QWidget* window) : m_state(state), m_window(window) {}

    // Wired meters read at `readAt`, with how their telegrams were read.
    void exportWired(const std::vector<scan::TSlave_MBus>& meters, const std::vector<scan::MeterReadOut>& readOuts,
                     const QDateTime& readAt);
    // Wireless meters, each at the time it was last heard.
    void exportWireless(const std::vector<scan::TSlave_wMBus>& meters);

private:
    enum class Format { Csv, Json };
    // The chosen file and its format; an empty path when the user cancelled.
    QString askFile(Format& format) const;
    void write(const QString& path, const std::string& bytes, std::size_t readings);

    AppState& m_state;
    QWidget* m_window;
};

}  // namespace cardenor::ui
