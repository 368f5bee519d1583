#pragma once

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/AppState.h"
#include "mbusprotocol/TSlave_MBus.h"
#include "scan/MeterReadOut.h"
#include "scan/TSlave_wMBus.h"
#include "scanui/ScanEngineCalls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cardenor::ui {

class ScanReadingsExport;
class ScanOptionsPanel;
class ScanSaveFlow;
class TFInsertKeyWireless;
class TFTelegramView;
class WirelessMeterFilter;
class WirelessMeterModel;

// "Scan & Decode": the user scans the wired M-Bus by primary or secondary address, or listens to
// wireless meters, inspects every decoded record and saves the network from what was found.
//
// Created once per run and shown modally for every use. The scan worker is reached only through
// the ScanEngineCalls it is given. The worker's progress arrives on other threads through
// wiredProgress and wirelessProgress, which hand their work to the GUI thread; the wireless
// grid is refreshed in batches, so a flood of telegrams never stalls the window.
class TFScanDecode : public QDialog {
    Q_OBJECT
public:
    TFScanDecode(AppState& state, scanui::ScanEngineCalls engine, QWidget* parent = nullptr);
    ~TFScanDecode() override;

    // Set by the main window before showing: the model's scan device code, the project's
    // M_Bus.xml, and 1 on the wireless-capable models (else 0).
    int XML_Code_Dev = 0;
    std::filesystem::path FileName_MBus;
    int Form_Type = 0;
    // Sets the three above for a model and its project's network document.
    void prepareFor(int deviceType, const std::filesystem::path& networkFile);

    void Set_Lang();

    // The worker's progress procedures. Safe to call from any thread while the window exists.
    void wiredProgress(int op, int value, int found, int kind);
    void wirelessProgress(int index, scan::TSlave_wMBus meter);

    // The style shown (1 idle, 2 wired scan running, 3 wired scan done, 4 wireless reception,
    // 5 reception ended) and how many batched refreshes the wireless grid has had.
    int currentStyle() const { return m_style; }
    int wirelessRefreshes() const { return m_refreshes; }

    // Event handlers, also reachable from the window's controls.
    void Btn_StartScanClick();
    void Btn_StopScanClick();
    void Btn_AbortScanClick();
    void Btn_NewScanClick();
    void Btn_SaveConfClick();
    void Btn_SaveConfManualClick();
    void Btn_ExportReadingsClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class RunKind { None, Wired, Wireless };
    void createResults(QWidget* area);
    void createButtons();

    void FormShow();
    void Layout_Options();
    void Form_Style(int style);
    bool wirelessMethod() const;
    void startWired();
    void startWireless();
    void T_InScanTimer();
    void closeRun();
    void rememberConverter();

    void addProgressLine(int op, int value, int found, int kind);
    // The progress bar and the time line: addresses done (or the secondary search's progress),
    // time elapsed and an estimate of the time left.
    void showRunProgress(double fraction);
    // Checks the four address parts; false, after saying which part is wrong, when one is not 0..255.
    bool addressValid();
    void buildWiredTree();
    void clearResults();
    QTreeWidgetItem* meterItem(const QString& text, bool checkable, bool ticked);
    void addVariableRows(QTreeWidgetItem* meter, const scan::TVariable_MBus& variable, int position, bool ticked);

    void createWirelessGrid(QWidget* area);
    void refreshWireless();
    // Columns not sized by the user fit their contents, once the first meters are in the grid.
    void fitWirelessColumns();
    // Columns not sized by the user are at least as wide as their headers.
    void fitWirelessHeaders();
    // The meters the grid shows (the filter applied), in its order.
    std::vector<scan::TSlave_wMBus> shownWireless() const;
    void showWirelessMeter(int index);
    void showTelegrams(const QString& meterText, const scan::TelegramHistory& telegrams);
    void gridContextMenu(const QPoint& viewportPos);
    void wiredTreeContextMenu(const QPoint& viewportPos);
    void wirelessTreeChanged(QTreeWidgetItem* item);
    void applyTicks(int index, scan::TSlave_wMBus& meter) const;
    void gridDoubleClicked(const QPoint& viewportPos, const QPoint& globalPos);

    void saveConfiguration(int type);
    void copyWiredTicks();

    AppState& m_state;
    scanui::ScanEngineCalls m_engine;
    int m_style = 1;
    RunKind m_runKind = RunKind::None;     // the run started last
    RunKind m_resultKind = RunKind::None;  // whose results are shown and saved
    std::vector<scan::TSlave_MBus> m_wired;
    std::vector<scan::MeterReadOut> m_readOuts;  // how each wired meter's telegrams were read
    QDateTime m_wiredReadAt;                     // when the wired results were taken
    bool m_resultsSaved = true;                  // the results shown were saved (or there are none)
    bool m_stopAsked = false;                    // Stop or Abort was pressed during the run
    bool m_abortAsked = false;
    int m_lastAddress = -1;    // the primary address done last in the run
    double m_runFraction = 0;  // how much of the run is done, 0..1
    QElapsedTimer m_runClock;
    std::map<int, bool> m_meterTicks;                // the user's ticks on wireless meters
    std::map<std::pair<int, int>, bool> m_varTicks;  // ... and on their variables, by position
    int m_shownWireless = -1;                        // the meter in the wireless tree
    std::string m_projectAddress;                    // the project's converter address, "" for none
    std::string m_runAddress, m_runPort;             // where the run started last talks to

    // Wireless progress waiting for the next grid refresh, newest copy per meter.
    std::mutex m_pendingMutex;
    std::map<int, scan::TSlave_wMBus> m_pending;
    std::atomic<bool> m_refreshPosted{false};
    int m_refreshes = 0;

    std::array<QIcon, 3> m_levelIcons;
    std::set<int> m_userSizedColumns;  // wireless grid columns the user sized
    bool m_sizingColumns = false;      // the window is sizing them
    bool m_columnsFitted = false;      // ... and has fitted them to this reception's first meters

    QLabel* L_Title = nullptr;
    QLabel* L_SubTitle = nullptr;
    ScanOptionsPanel* P_Options = nullptr;

    QLabel* L_ScanProgress = nullptr;
    QLabel* L_Num_Slave = nullptr;
    QLabel* L_AvailableDevice = nullptr;
    QListWidget* LB_AvailableDevice = nullptr;
    QProgressBar* PB_Scan = nullptr;
    QLabel* L_ScanTime = nullptr;
    QLabel* L_ScanEnd = nullptr;  // a run that ended short of its end says so above the results
    QTreeWidget* VST = nullptr;
    QSplitter* m_wirelessSplitter = nullptr;
    QTableView* ASG_Wireless = nullptr;
    WirelessMeterModel* m_meterModel = nullptr;
    WirelessMeterFilter* m_meterFilter = nullptr;
    QLabel* L_Filter = nullptr;
    QLineEdit* E_Filter = nullptr;
    QCheckBox* CB_Filter_Readable = nullptr;
    QCheckBox* CB_Filter_Cripted = nullptr;
    QTimer* m_clockTimer = nullptr;  // the "Last Heard" column's clock
    QTreeWidget* VST_Wireless = nullptr;

    QPushButton* Btn_StartScan = nullptr;
    QPushButton* Btn_StopScan = nullptr;
    QPushButton* Btn_AbortScan = nullptr;
    QPushButton* Btn_NewScan = nullptr;
    QPushButton* Btn_SaveConf = nullptr;
    QPushButton* Btn_SaveConfManual = nullptr;
    QPushButton* Btn_ExportReadings = nullptr;
    QTimer* T_InScan = nullptr;
    QTimer* m_refreshTimer = nullptr;

    TFInsertKeyWireless* m_keyDialog = nullptr;
    TFTelegramView* m_telegramView = nullptr;
    std::unique_ptr<ScanSaveFlow> m_saveFlow;
    std::unique_ptr<ScanReadingsExport> m_export;
};

}  // namespace cardenor::ui
