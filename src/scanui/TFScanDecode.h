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
#include "scanui/ScanOptionLayout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cardenor::ui {

class ScanReadingsExport;
class ScanSaveFlow;
class TFInsertKeyWireless;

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
    // A widget of an option row and its place relative to the row's top.
    struct Placed {
        QWidget* widget;
        int x, dy, w, h;
    };
    struct OptionRow {
        int height = 0;
        std::vector<Placed> items;
    };

    void createOptions();
    void createResults(QWidget* area);
    void createButtons();
    void addRow(scanui::ScanOptionRow row, std::vector<Placed> items, int height);
    QLabel* makeLabel(const char* name);
    QLineEdit* makeEdit(const char* name, const QString& text);
    QComboBox* makeCombo(const char* name, const QStringList& items, int current);
    QCheckBox* makeCheck(const char* name);

    void FormShow();
    void Layout_Options();
    void Form_Style(int style);
    bool wirelessMethod() const;
    QString converterAddress() const;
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

    void resetWirelessGrid();
    void refreshWireless();
    void fillGridRow(int index);
    void showWirelessMeter(int index);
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
    std::vector<scan::TSlave_wMBus> m_wireless;
    std::map<int, bool> m_meterTicks;                // the user's ticks on wireless meters
    std::map<std::pair<int, int>, bool> m_varTicks;  // ... and on their variables, by position
    int m_shownWireless = -1;                        // the meter in the wireless tree
    std::set<int> m_keyWaiting;                      // meters whose key was entered, no telegram since
    std::string m_projectAddress;                    // the project's converter address, "" for none
    std::string m_runAddress, m_runPort;             // where the run started last talks to

    // Wireless progress waiting for the next grid refresh, newest copy per meter.
    std::mutex m_pendingMutex;
    std::map<int, scan::TSlave_wMBus> m_pending;
    std::atomic<bool> m_refreshPosted{false};
    int m_refreshes = 0;

    std::map<scanui::ScanOptionRow, OptionRow> m_rows;
    std::array<QIcon, 3> m_levelIcons;
    std::array<QIcon, 2> m_criptedIcons;  // 0 encrypted, 1 readable

    QLabel* L_Title = nullptr;
    QLabel* L_SubTitle = nullptr;
    QWidget* P_Options = nullptr;
    QLabel* L_ScanMethod = nullptr;
    QComboBox* CB_ScanMethod = nullptr;
    QLabel* L_ScanBy = nullptr;
    QComboBox* CB_ScanBy = nullptr;
    QLabel* L_HardwareType = nullptr;
    QComboBox* CB_HardwareType = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{};
    QLabel* L_Port = nullptr;
    QLineEdit* E_Port = nullptr;
    QLabel* L_ComPort = nullptr;
    QComboBox* CB_ComPort = nullptr;
    QToolButton* Btn_COM_List = nullptr;
    QLabel* L_MBus_ParGen = nullptr;
    QLabel* L_MBus_Baud = nullptr;
    QComboBox* CB_MBus_Baud = nullptr;
    QLabel* L_MBus_Parity = nullptr;
    QComboBox* CB_MBus_Parity = nullptr;
    QLabel* L_wMBus_Mode = nullptr;
    QComboBox* CB_wMBus_Mode = nullptr;
    QLabel* L_wMBus_Radio_Channel = nullptr;
    QComboBox* CB_wMBus_Radio_Channel = nullptr;
    QLabel* L_Option_Scan = nullptr;
    QCheckBox* CB_Opt_App_Reset = nullptr;
    QLineEdit* E_Opt_App_Reset_Byte = nullptr;
    QCheckBox* CB_Opt_SND_NKE = nullptr;
    QLabel* L_Opt_Cut_After = nullptr;
    QLineEdit* E_Opt_Cut_After = nullptr;
    QCheckBox* CB_Opt_Use_Fix_C_Field = nullptr;
    QComboBox* CB_Opt_Use_Fix_C_Field_Value = nullptr;
    QCheckBox* CB_Opt_Check_BCD_to_Int = nullptr;
    QCheckBox* CB_Opt_Enable_Remote_Scan = nullptr;

    QLabel* L_ScanProgress = nullptr;
    QLabel* L_Num_Slave = nullptr;
    QLabel* L_AvailableDevice = nullptr;
    QListWidget* LB_AvailableDevice = nullptr;
    QProgressBar* PB_Scan = nullptr;
    QLabel* L_ScanTime = nullptr;
    QLabel* L_ScanEnd = nullptr;  // a run that ended short of its end says so above the results
    QTreeWidget* VST = nullptr;
    QSplitter* m_wirelessSplitter = nullptr;
    QTableWidget* ASG_Wireless = nullptr;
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
    std::unique_ptr<ScanSaveFlow> m_saveFlow;
    std::unique_ptr<ScanReadingsExport> m_export;
};

}  // namespace cardenor::ui
