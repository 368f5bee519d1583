#pragma once

#include <vector>

#include "base/AppState.h"
#include "scan/TSaveConfXML.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "scan/TSlave_wMBus.h"
#include "scanui/ScanEngineCalls.h"

class QWidget;

namespace cardenor::ui {

class TFModbusStartAdd_SD;
class TFScanModbusStart;

// "Save Conf." (type 0) and "Save Node Add. Conf." (type 1) of the scan window: asks whether to
// add to the project's network or replace it (and, before replacing, what is lost), which of
// the meters the network already holds to add again, and the start registers (offered after the
// network's registers, refused where meters would share registers); then saves through the
// engine and says what was written, and whether the converter will read the wired meters.
class ScanSaveFlow {
public:
    // `window` is the parent of the questions and dialogs; `engine` the window's calls, which
    // outlive the flow.
    ScanSaveFlow(AppState& state, const scanui::ScanEngineCalls& engine, QWidget* window);

    void Set_Lang();

    // `options` holds the scan's settings (XML_Code_Dev, Node_ID_Type, line settings, Cut After,
    // File_Name); the flow decides Append, Mod_Start and the per-node starts. The meters carry
    // the user's ticks.
    void saveWired(int type, const scan::TSaveConfXML& options, bool checkBcd,
                   const std::vector<scan::TSlave_MBus>& meters);
    void saveWireless(int type, const scan::TSaveConfXML& options, bool checkBcd,
                      const std::vector<scan::TSlave_wMBus>& meters);

    // The last save wrote the network.
    bool lastSaveWritten() const { return m_written; }

private:
    template <typename Meter>
    void save(int type, scan::TSaveConfXML data, bool checkBcd, std::vector<Meter> meters);
    void afterSave(const scanui::ScanSaveResult& saved, const scan::TSaveConfXML& data, bool wiredMetersRead);

    AppState& m_state;
    const scanui::ScanEngineCalls& m_engine;
    QWidget* m_window;
    TFScanModbusStart* m_startDialog;
    TFModbusStartAdd_SD* m_nodeDialog;
    bool m_written = false;
};

}  // namespace cardenor::ui
