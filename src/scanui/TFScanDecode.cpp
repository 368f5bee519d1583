#include "scanui/TFScanDecode.h"

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "base/DeviceCatalog.h"
#include "base/Settings.h"
#include "scan/ScanEndText.h"
#include "scanui/ConverterAddress.h"
#include "scanui/ScanEntries.h"
#include "scanui/ScanIcons.h"
#include "scanui/ScanOptionLayout.h"
#include "scanui/ScanOptionsPanel.h"
#include "scanui/ScanProgressDelegate.h"
#include "scanui/ScanReadingsExport.h"
#include "scanui/ScanRowCopy.h"
#include "scanui/ScanRowTexts.h"
#include "scanui/ScanSaveFlow.h"
#include "scanui/TFInsertKeyWireless.h"
#include "scanui/TFTelegramView.h"
#include "scanui/WirelessMeterFilter.h"
#include "scanui/WirelessMeterModel.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {

constexpr int kWindowWidth = 1010;
constexpr int kWirelessGridHeight = 200;
constexpr int kInScanMs = 1000;
// Wireless progress reaches the grid in batches at most this often.
constexpr int kGridRefreshMs = 60;
// A guard against an index that no list of heard meters reaches.
constexpr int kMaxWirelessMeters = 1 << 16;
// Waiting for a run to end when the window closes.
constexpr int kCloseWaitMs = 100;

// What each style shows besides the options (styles 1..5).
struct StyleView {
    bool start, stopAbort, doneButtons, progressList, wiredTree, wireless;
    int progressCaption;  // 0: the progress label hidden
};
constexpr StyleView kStyleViews[] = {
    {true, false, false, false, false, false, 0},   // 1 idle
    {false, true, false, true, false, false, 418},  // 2 wired scan running
    {false, false, true, false, true, false, 419},  // 3 wired scan done
    {false, true, false, false, false, true, 0},    // 4 wireless reception
    {false, false, true, false, false, true, 0},    // 5 reception ended
};

// Date and time in the user's format, with seconds, of a received telegram; empty for none.
QString telegramTimeText(std::chrono::system_clock::time_point when) {
    if (when == std::chrono::system_clock::time_point{}) return QString();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace

void TFScanDecode::prepareFor(int deviceType, const std::filesystem::path& networkFile) {
    XML_Code_Dev = Scan_Device_Code(deviceType);
    FileName_MBus = networkFile;
    Form_Type = Is_Wireless_Model(deviceType);
}

TFScanDecode::TFScanDecode(AppState& state, scanui::ScanEngineCalls engine, QWidget* parent)
    : QDialog(parent), m_state(state), m_engine(std::move(engine)) {
    setObjectName("TFScanDecode");
    setModal(true);
    m_levelIcons = {scanTreeLevelIcon(0), scanTreeLevelIcon(1), scanTreeLevelIcon(2)};

    auto* column = new QVBoxLayout(this);
    L_Title = named(new QLabel(this), "L_Title");
    QFont big = L_Title->font();
    big.setPointSize(16);
    big.setBold(true);
    L_Title->setFont(big);
    L_SubTitle = named(new QLabel(this), "L_SubTitle");
    QFont bold = L_SubTitle->font();
    bold.setBold(true);
    L_SubTitle->setFont(bold);
    column->addWidget(L_Title);
    column->addWidget(L_SubTitle);

    auto* body = new QHBoxLayout;
    P_Options = new ScanOptionsPanel(state, this);
    body->addWidget(P_Options);
    connect(P_Options, &ScanOptionsPanel::rowsChanged, this, [this] { Layout_Options(); });
    auto* results = named(new QWidget(this), "P_Results");
    body->addWidget(results, 1);
    column->addLayout(body, 1);

    createResults(results);
    auto* resultColumn = new QVBoxLayout(results);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    auto* progressLine = new QHBoxLayout;
    progressLine->addWidget(L_ScanProgress);
    progressLine->addWidget(L_Num_Slave);
    progressLine->addStretch();
    resultColumn->addLayout(progressLine);
    resultColumn->addWidget(L_ScanEnd);
    resultColumn->addWidget(L_AvailableDevice);
    resultColumn->addWidget(LB_AvailableDevice, 1);
    auto* runLine = new QHBoxLayout;
    runLine->addWidget(PB_Scan, 1);
    runLine->addWidget(L_ScanTime);
    resultColumn->addLayout(runLine);
    resultColumn->addWidget(VST, 1);
    resultColumn->addWidget(m_wirelessSplitter, 1);

    createButtons();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* b : {Btn_StartScan, Btn_StopScan, Btn_AbortScan, Btn_NewScan, Btn_SaveConf, Btn_SaveConfManual,
                    Btn_ExportReadings})
        buttons->addWidget(b);
    column->addLayout(buttons);

    T_InScan = new QTimer(this);
    T_InScan->setObjectName("T_InScan");
    T_InScan->setInterval(kInScanMs);
    connect(T_InScan, &QTimer::timeout, this, &TFScanDecode::T_InScanTimer);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kGridRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &TFScanDecode::refreshWireless);

    m_keyDialog = new TFInsertKeyWireless(state, this);
    m_telegramView = new TFTelegramView(state, this);
    m_saveFlow = std::make_unique<ScanSaveFlow>(state, m_engine, this);
    m_export = std::make_unique<ScanReadingsExport>(state, this);

    Form_Type = 0;
    Set_Lang();
    Layout_Options();
    Form_Style(1);
    resize(kWindowWidth, scanui::scanWindowHeight(Form_Type));
    setMinimumWidth(900);
    setSizeGripEnabled(true);
}

// The worker goes first, while the window its progress procedures reach is still whole: a run in
// progress is aborted and the converter leaves analyzer mode before its thread is joined.
TFScanDecode::~TFScanDecode() {
    T_InScan->stop();
    m_engine = {};
}

void TFScanDecode::createResults(QWidget* area) {
    L_ScanProgress = named(new QLabel(area), "L_ScanProgress");
    QFont bold = L_ScanProgress->font();
    bold.setBold(true);
    L_ScanProgress->setFont(bold);
    L_Num_Slave = named(new QLabel(area), "L_Num_Slave");
    L_Num_Slave->setFont(bold);
    L_AvailableDevice = named(new QLabel(area), "L_AvailableDevice");

    LB_AvailableDevice = named(new QListWidget(area), "LB_AvailableDevice");
    LB_AvailableDevice->setItemDelegate(new ScanProgressDelegate(LB_AvailableDevice));
    LB_AvailableDevice->setSelectionMode(QAbstractItemView::NoSelection);
    LB_AvailableDevice->setUniformItemSizes(true);
    PB_Scan = named(new QProgressBar(area), "PB_Scan");
    L_ScanTime = named(new QLabel(area), "L_ScanTime");
    L_ScanEnd = named(new QLabel(area), "L_ScanEnd");
    L_ScanEnd->setWordWrap(true);
    L_ScanEnd->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));

    auto makeTree = [area](const char* name) {
        auto* tree = named(new QTreeWidget(area), name);
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setUniformRowHeights(true);
        return tree;
    };
    VST = makeTree("VST");
    installRowCopy(VST);

    connect(VST, &QWidget::customContextMenuRequested, this, &TFScanDecode::wiredTreeContextMenu);
    VST->setContextMenuPolicy(Qt::CustomContextMenu);

    m_wirelessSplitter = named(new QSplitter(Qt::Vertical, area), "Splitter_Wireless");
    auto* gridPanel = named(new QWidget(m_wirelessSplitter), "P_WirelessGrid");
    createWirelessGrid(gridPanel);
    VST_Wireless = makeTree("VST_Wireless");
    installRowCopy(VST_Wireless);
    VST_Wireless->setParent(m_wirelessSplitter);
    m_wirelessSplitter->addWidget(gridPanel);
    m_wirelessSplitter->addWidget(VST_Wireless);
    m_wirelessSplitter->setChildrenCollapsible(false);
    // The grid keeps its height when the window grows; the tree takes the rest.
    m_wirelessSplitter->setStretchFactor(0, 0);
    m_wirelessSplitter->setStretchFactor(1, 1);
    m_wirelessSplitter->setSizes({kWirelessGridHeight, kWirelessGridHeight});
    connect(VST_Wireless, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { wirelessTreeChanged(item); });
}

// The filter line above the wireless grid, and the grid.
void TFScanDecode::createWirelessGrid(QWidget* area) {
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    auto* filterLine = new QHBoxLayout;
    L_Filter = named(new QLabel(area), "L_Filter");
    E_Filter = named(new QLineEdit(area), "E_Filter");
    E_Filter->setClearButtonEnabled(true);
    CB_Filter_Readable = named(new QCheckBox(area), "CB_Filter_Readable");
    CB_Filter_Cripted = named(new QCheckBox(area), "CB_Filter_Cripted");
    CB_Filter_Readable->setChecked(true);
    CB_Filter_Cripted->setChecked(true);
    filterLine->addWidget(L_Filter);
    filterLine->addWidget(E_Filter, 1);
    filterLine->addWidget(CB_Filter_Readable);
    filterLine->addWidget(CB_Filter_Cripted);
    column->addLayout(filterLine);

    m_meterModel = new WirelessMeterModel(m_state, this);
    m_meterFilter = new WirelessMeterFilter(*m_meterModel, this);
    ASG_Wireless = named(new QTableView(area), "ASG_Wireless");
    ASG_Wireless->setModel(m_meterFilter);
    column->addWidget(ASG_Wireless, 1);
    for (int c = 0; c < scanui::kWirelessColumns; ++c)
        ASG_Wireless->setColumnWidth(c, scanui::kWirelessColumnWidths[static_cast<std::size_t>(c)]);
    ASG_Wireless->verticalHeader()->setVisible(false);
    ASG_Wireless->verticalHeader()->setDefaultSectionSize(20);
    ASG_Wireless->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ASG_Wireless->setSelectionBehavior(QAbstractItemView::SelectRows);
    ASG_Wireless->setSelectionMode(QAbstractItemView::SingleSelection);
    ASG_Wireless->setTabKeyNavigation(false);  // Tab leaves the grid; the arrows move between rows
    ASG_Wireless->setContextMenuPolicy(Qt::CustomContextMenu);
    ASG_Wireless->viewport()->installEventFilter(this);
    installRowCopy(ASG_Wireless);
    connect(ASG_Wireless->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_sizingColumns) m_userSizedColumns.insert(column);
    });

    connect(E_Filter, &QLineEdit::textChanged, m_meterFilter, &WirelessMeterFilter::setText);
    connect(CB_Filter_Readable, &QCheckBox::toggled, m_meterFilter, &WirelessMeterFilter::setShowReadable);
    connect(CB_Filter_Cripted, &QCheckBox::toggled, m_meterFilter, &WirelessMeterFilter::setShowEncrypted);
    connect(ASG_Wireless, &QTableView::clicked, this,
            [this](const QModelIndex& index) { showWirelessMeter(m_meterFilter->meterAt(index.row())); });
    connect(ASG_Wireless->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.row() != previous.row()) showWirelessMeter(m_meterFilter->meterAt(current.row()));
            });
    connect(ASG_Wireless, &QWidget::customContextMenuRequested, this, &TFScanDecode::gridContextMenu);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(kInScanMs);
    connect(m_clockTimer, &QTimer::timeout, this, [this] { m_meterModel->setNow(std::chrono::system_clock::now()); });
}

void TFScanDecode::createButtons() {
    auto make = [this](const char* name) {
        auto* b = named(new QPushButton(this), name);
        b->setAutoDefault(false);
        b->setMinimumWidth(130);
        return b;
    };
    Btn_StartScan = make("Btn_StartScan");
    Btn_StopScan = make("Btn_StopScan");
    Btn_AbortScan = make("Btn_AbortScan");
    Btn_NewScan = make("Btn_NewScan");
    Btn_SaveConf = make("Btn_SaveConf");
    Btn_SaveConfManual = make("Btn_SaveConfManual");
    Btn_ExportReadings = make("Btn_ExportReadings");
    Btn_StartScan->setDefault(true);  // Enter in an option starts the scan (never while one runs)
    connect(Btn_StartScan, &QPushButton::clicked, this, &TFScanDecode::Btn_StartScanClick);
    connect(Btn_StopScan, &QPushButton::clicked, this, &TFScanDecode::Btn_StopScanClick);
    connect(Btn_AbortScan, &QPushButton::clicked, this, &TFScanDecode::Btn_AbortScanClick);
    connect(Btn_NewScan, &QPushButton::clicked, this, &TFScanDecode::Btn_NewScanClick);
    connect(Btn_SaveConf, &QPushButton::clicked, this, &TFScanDecode::Btn_SaveConfClick);
    connect(Btn_SaveConfManual, &QPushButton::clicked, this, &TFScanDecode::Btn_SaveConfManualClick);
    connect(Btn_ExportReadings, &QPushButton::clicked, this, &TFScanDecode::Btn_ExportReadingsClick);
}

void TFScanDecode::Set_Lang() {
    const auto& s = m_state;
    setWindowTitle(msg(s, 400));
    L_Title->setText(labelText(s, 401));
    L_SubTitle->setText(labelText(s, 402));

    P_Options->Set_Lang();
    L_AvailableDevice->setText(labelText(s, 420));
    const int progress = kStyleViews[m_style - 1].progressCaption;
    if (progress != 0) L_ScanProgress->setText(labelText(s, progress));

    Btn_StartScan->setText(msg(s, 421));
    Btn_StopScan->setText(msg(s, 422));
    Btn_AbortScan->setText(msg(s, 423));
    Btn_NewScan->setText(msg(s, 424));
    Btn_SaveConf->setText(msg(s, 425));
    Btn_ExportReadings->setText(msg(s, 693));
    Btn_SaveConfManual->setText(msg(s, 439));

    L_Filter->setText(labelText(s, 792));
    E_Filter->setPlaceholderText(msg(s, 788) + QStringLiteral(", ") + msg(s, 302));
    CB_Filter_Readable->setText(msg(s, 793));
    CB_Filter_Cripted->setText(msg(s, 789));
    m_meterModel->Set_Lang();
    fitWirelessHeaders();

    m_keyDialog->Set_Lang();
    m_telegramView->Set_Lang();
    m_saveFlow->Set_Lang();
}

bool TFScanDecode::wirelessMethod() const { return P_Options->wirelessMethod(); }

void TFScanDecode::Layout_Options() {
    P_Options->setFormType(Form_Type);
    P_Options->layoutRows();
    // The options need this height; the window may grow, the list, the tree and the grid take the space.
    setMinimumHeight(scanui::scanWindowHeight(Form_Type));
    if (height() < minimumHeight()) resize(width(), minimumHeight());
}

void TFScanDecode::Form_Style(int style) {
    P_Options->lockHardwareToEthernet();
    m_style = std::clamp(style, 1, 5);
    const auto& view = kStyleViews[m_style - 1];
    // The options stay in sight but are locked while a run uses them.
    P_Options->setEnabled(m_style != 2 && m_style != 4);

    Btn_StartScan->setVisible(view.start);
    Btn_StopScan->setVisible(view.stopAbort);
    Btn_AbortScan->setVisible(view.stopAbort);
    Btn_NewScan->setVisible(view.doneButtons);
    Btn_SaveConf->setVisible(view.doneButtons);
    Btn_SaveConfManual->setVisible(view.doneButtons);
    Btn_ExportReadings->setVisible(view.doneButtons);
    // Saving an empty result would write nothing: the buttons say so by being disabled.
    const bool anything = m_style == 3 ? !m_wired.empty() : m_meterModel->meterCount() > 0;
    Btn_SaveConf->setEnabled(anything);
    Btn_SaveConfManual->setEnabled(anything);
    Btn_ExportReadings->setEnabled(anything);

    L_ScanProgress->setVisible(view.progressCaption != 0);
    if (view.progressCaption != 0) L_ScanProgress->setText(labelText(m_state, view.progressCaption));
    L_Num_Slave->setVisible(view.wiredTree);
    L_AvailableDevice->setVisible(view.progressList);
    LB_AvailableDevice->setVisible(view.progressList);
    PB_Scan->setVisible(view.progressList);
    L_ScanTime->setVisible(view.progressList);
    L_ScanEnd->setVisible(view.wiredTree && !L_ScanEnd->text().isEmpty());
    VST->setVisible(view.wiredTree);
    m_wirelessSplitter->setVisible(view.wireless);
    // "Last Heard" counts on while the meters are shown.
    if (view.wireless) {
        m_meterModel->setNow(std::chrono::system_clock::now());
        if (!m_clockTimer->isActive()) m_clockTimer->start();
    } else {
        m_clockTimer->stop();
    }
}

void TFScanDecode::FormShow() {
    Layout_Options();
    if (m_engine.open) m_engine.open();
    const auto parts = scanui::readConverterAddress(m_state.File_ParGen);
    m_projectAddress = scanui::projectAddressText(parts, ScanOptionsPanel::kFormAddress);
    if (scanui::lastScanAddressApplies(m_state.Last_Scan_IP_Address, m_state.Last_Scan_Project_Address,
                                       m_projectAddress)) {
        const auto last = *scanui::addressParts(m_state.Last_Scan_IP_Address);
        for (std::size_t i = 0; i < last.size(); ++i) P_Options->setAddressPart(i, qs(last[i]));
    } else {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i]) P_Options->setAddressPart(i, qs(*parts[i]));
    }
    if (!m_state.Last_Scan_Port.empty()) P_Options->setPortText(qs(m_state.Last_Scan_Port));
    Form_Style(1);
}

void TFScanDecode::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFScanDecode::done(int result) {
    closeRun();
    QDialog::done(result);
}

// Closing ends the worker's run: abort, give the run up to 100 ms to end, then the worker idles.
void TFScanDecode::closeRun() {
    T_InScan->stop();
    if (m_engine.abort) m_engine.abort();
    QElapsedTimer waited;
    waited.start();
    while (m_engine.inScan && m_engine.inScan() && waited.elapsed() < kCloseWaitMs) QThread::msleep(5);
    if (m_engine.close) m_engine.close();
}

bool TFScanDecode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && ASG_Wireless && watched == ASG_Wireless->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        gridDoubleClicked(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFScanDecode::addressValid() {
    const auto parts = P_Options->addressParts();
    const int wrong = scanui::invalidAddressPart(parts);
    if (wrong == 0) return true;
    const auto& part = parts[static_cast<std::size_t>(wrong - 1)];
    MessageBox::error(this, msg(m_state, 637) + QString::number(wrong) + QStringLiteral(" (\"") + qs(part) +
                                QStringLiteral("\")") + msg(m_state, 638));
    P_Options->focusAddressPart(static_cast<std::size_t>(wrong - 1));
    return false;
}

void TFScanDecode::Btn_StartScanClick() {
    if (m_engine.inScan && m_engine.inScan()) {
        MessageBox::error(this, msg(m_state, 426));
        return;
    }
    if (!addressValid()) return;
    if (wirelessMethod())
        startWireless();
    else
        startWired();
}

void TFScanDecode::startWired() {
    // The entries are checked before anything is emptied, so a refused start changes nothing.
    const auto reset = P_Options->appResetByte();
    if (reset.error != 0) {
        MessageBox::error(this, msg(m_state, reset.error));
        return;
    }
    if (m_engine.clearSlaves) m_engine.clearSlaves();
    m_wired.clear();
    m_readOuts.clear();
    VST->clear();

    scanui::WiredScanRequest request;
    P_Options->fillWired(request);
    request.IP_COM = utf8(P_Options->converterAddress());
    request.AppResetByte = reset.value;
    request.Proc_Slave_List = [this](int op, int value, int found, int kind) { wiredProgress(op, value, found, kind); };

    LB_AvailableDevice->clear();
    m_stopAsked = m_abortAsked = false;
    m_lastAddress = -1;
    L_ScanEnd->clear();
    PB_Scan->setRange(0, request.ScanT == scanui::ScanByChoice::PrimaryAddress ? 251 : 1000);
    PB_Scan->setFormat(request.ScanT == scanui::ScanByChoice::PrimaryAddress ? msg(m_state, 605)
                                                                             : QStringLiteral("%p%"));
    if (m_engine.setSelectionProgress) {
        m_engine.setSelectionProgress([this](std::string mask) {
            QMetaObject::invokeMethod(
                this, [this, mask] { showRunProgress(scan::secondarySearchProgress(mask)); }, Qt::QueuedConnection);
        });
    }
    m_runClock.start();
    showRunProgress(0);
    if (!m_engine.startWired || !m_engine.startWired(request)) {
        MessageBox::error(this, msg(m_state, 426));
        return;
    }
    m_runKind = RunKind::Wired;
    m_resultKind = RunKind::None;
    m_runAddress = request.IP_COM;
    m_runPort = m_state.Last_Scan_Port;
    Form_Style(2);
    T_InScan->start();
}

void TFScanDecode::startWireless() {
    const auto port = scanui::wirelessPort(utf8(P_Options->portText()));
    if (port.error != 0) {
        MessageBox::error(this, msg(m_state, port.error));
        return;
    }
    if (m_engine.clearWirelessSlaves) m_engine.clearWirelessSlaves();
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending.clear();
    }
    m_meterModel->clear();
    m_columnsFitted = false;  // this reception's first meters size the columns again
    m_meterTicks.clear();
    m_varTicks.clear();
    VST_Wireless->clear();
    m_shownWireless = -1;

    scanui::WirelessScanRequest request;
    request.SelHard = scanui::HardwareChoice::Ethernet;
    request.IP_COM = utf8(P_Options->converterAddress());
    request.Port = static_cast<std::uint16_t>(port.value);
    P_Options->fillWireless(request);
    request.Proc_Wireless = [this](int index, const scan::TSlave_wMBus& meter) { wirelessProgress(index, meter); };
    request.FromDLL = false;
    if (!m_engine.startWireless || !m_engine.startWireless(request)) {
        MessageBox::error(this, msg(m_state, 426));
        return;
    }
    m_runKind = RunKind::Wireless;
    m_resultKind = RunKind::None;
    m_runAddress = request.IP_COM;
    m_runPort = std::to_string(request.Port);
    Form_Style(4);
    T_InScan->start();
}

void TFScanDecode::Btn_StopScanClick() {
    if (m_engine.inScan && m_engine.inScan() && m_engine.stop) {
        m_stopAsked = true;
        m_engine.stop();
    }
}

void TFScanDecode::Btn_AbortScanClick() {
    if (m_engine.inScan && m_engine.inScan() && m_engine.abort) {
        m_stopAsked = m_abortAsked = true;
        m_engine.abort();
    }
}

void TFScanDecode::Btn_NewScanClick() {
    const bool anything = m_resultKind == RunKind::Wireless ? m_meterModel->meterCount() > 0 : !m_wired.empty();
    if (anything && !m_resultsSaved && !MessageBox::askConfirmation(this, msg(m_state, 639))) return;
    if (m_engine.clearSlaves) m_engine.clearSlaves();
    if (m_engine.clearWirelessSlaves) m_engine.clearWirelessSlaves();
    clearResults();
    Form_Style(1);
}

void TFScanDecode::clearResults() {
    m_resultsSaved = true;
    L_ScanEnd->clear();
    m_wired.clear();
    m_readOuts.clear();
    m_meterModel->clear();
    m_meterTicks.clear();
    m_varTicks.clear();
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending.clear();
    }
    VST->clear();
    VST_Wireless->clear();
    m_shownWireless = -1;
    m_resultKind = RunKind::None;
}

void TFScanDecode::T_InScanTimer() {
    T_InScan->stop();
    if (m_engine.inScan && m_engine.inScan()) {
        if (m_runKind == RunKind::Wired) showRunProgress(m_runFraction);  // the clock moves on
        T_InScan->start();
        return;
    }
    m_resultsSaved = false;
    if (m_engine.result && m_engine.result() == 2) {
        MessageBox::error(this, msg(m_state, 429));
        Form_Style(1);
        return;
    }
    rememberConverter();
    if (m_runKind == RunKind::Wireless) {
        refreshWireless();
        m_resultKind = RunKind::Wireless;
        Form_Style(5);
    } else {
        m_wired = m_engine.slaves ? m_engine.slaves() : std::vector<scan::TSlave_MBus>{};
        m_readOuts = m_engine.readOuts ? m_engine.readOuts() : std::vector<scan::MeterReadOut>{};
        m_wiredReadAt = QDateTime::currentDateTime();
        m_resultKind = RunKind::Wired;
        buildWiredTree();
        m_resultsSaved = m_wired.empty();
        // A scan that ended short of its end says so where the results are.
        const auto type = P_Options->scanBy() == 1 ? scan::saSecondaryAddress : scan::saPrimaryAddress;
        const bool lost = m_engine.result && m_engine.result() == 3;
        if (lost) {
            const auto last = m_engine.lostAfter ? m_engine.lostAfter() : std::string();
            L_ScanEnd->setText(qs(scan::converterLostText(m_state.Messages, type, last, m_wired.size())));
        } else if (m_stopAsked && !(type == scan::saPrimaryAddress && m_lastAddress >= 250)) {
            L_ScanEnd->setText(
                qs(scan::scanCutText(m_state.Messages, type, m_abortAsked, m_lastAddress, m_wired.size())));
        }
        Form_Style(3);
        // The converter fell silent mid-scan: the meters found stay, and the user is told at once.
        if (lost) MessageBox::error(this, L_ScanEnd->text());
    }
}

// The converter answered: its address (and the port of a reception) is offered the next time.
// The settings are a convenience; a file that cannot be written only means retyping them.
void TFScanDecode::rememberConverter() {
    if (m_state.Last_Scan_IP_Address == m_runAddress && m_state.Last_Scan_Port == m_runPort &&
        m_state.Last_Scan_Project_Address == m_projectAddress)
        return;
    m_state.Last_Scan_IP_Address = m_runAddress;
    m_state.Last_Scan_Port = m_runPort;
    m_state.Last_Scan_Project_Address = m_projectAddress;
    if (!m_state.App_Dir.empty()) Save_Setting(m_state);
}

// ---- wired progress and result tree

void TFScanDecode::wiredProgress(int op, int value, int found, int kind) {
    QMetaObject::invokeMethod(
        this, [this, op, value, found, kind] { addProgressLine(op, value, found, kind); }, Qt::QueuedConnection);
}

void TFScanDecode::addProgressLine(int op, int value, int found, int kind) {
    if (op == 2 && kind == 1) {
        m_lastAddress = value;
        showRunProgress((value + 1) / 251.0);
    }
    if (op == 3) showRunProgress(1);
    const auto line = scanui::wiredProgressLine(op, value, found, kind, m_state.Messages);
    if (!line) return;
    // The list follows the newest line only while the user is at its bottom.
    auto* bar = LB_AvailableDevice->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    LB_AvailableDevice->addItem(qs(*line));
    if (atBottom) LB_AvailableDevice->scrollToBottom();
}

void TFScanDecode::showRunProgress(double fraction) {
    // The search only moves forward; 0 starts a new run.
    m_runFraction = fraction <= 0 ? 0.0 : std::min(1.0, std::max(m_runFraction, fraction));
    PB_Scan->setValue(static_cast<int>(m_runFraction * PB_Scan->maximum() + 0.5));
    const qint64 elapsed = m_runClock.isValid() ? m_runClock.elapsed() / 1000 : 0;
    auto clock = [](qint64 seconds) {
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    };
    QString text = msg(m_state, 606) + clock(elapsed);
    if (m_runFraction > 0.02 && m_runFraction < 1)
        text += msg(m_state, 607) + clock(static_cast<qint64>(elapsed * (1 - m_runFraction) / m_runFraction)) +
                msg(m_state, 608);
    L_ScanTime->setText(text);
}

QTreeWidgetItem* TFScanDecode::meterItem(const QString& text, bool checkable, bool ticked) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, m_levelIcons[0]);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (checkable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    if (checkable) item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void TFScanDecode::addVariableRows(QTreeWidgetItem* meter, const scan::TVariable_MBus& variable, int position,
                                   bool ticked) {
    auto* row = new QTreeWidgetItem(meter);
    row->setText(0, qs(scanui::variableText(variable)));
    row->setIcon(0, m_levelIcons[1]);
    row->setData(0, Qt::UserRole, position);
    if (!variable.Real_Wireless_Var) {
        // An idle filler is never saved: no tick and no details to offer.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return;
    }
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    for (const auto& text : scanui::detailTexts(variable)) {
        auto* detail = new QTreeWidgetItem(row);
        detail->setText(0, qs(text));
        detail->setIcon(0, m_levelIcons[2]);
        detail->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void TFScanDecode::buildWiredTree() {
    VST->setUpdatesEnabled(false);
    VST->clear();
    L_Num_Slave->setText(QString::number(m_wired.size()));
    QList<QTreeWidgetItem*> meters;
    for (std::size_t k = 0; k < m_wired.size(); ++k) {
        const auto& meter = m_wired[k];
        auto* item = meterItem(qs(scanui::wiredMeterText(meter)), true, true);
        item->setData(0, Qt::UserRole, static_cast<int>(k));
        for (std::size_t v = 0; v < meter.List_Var.size(); ++v)
            addVariableRows(item, meter.List_Var[v], static_cast<int>(v), true);
        meters << item;
    }
    VST->insertTopLevelItems(0, meters);
    for (auto* item : meters) item->setExpanded(true);
    VST->setUpdatesEnabled(true);
}

void TFScanDecode::copyWiredTicks() {
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        const auto* item = VST->topLevelItem(i);
        const auto k = static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt());
        if (k >= m_wired.size()) continue;
        auto& meter = m_wired[k];
        meter.Enable = item->checkState(0) == Qt::Checked;
        for (int c = 0; c < item->childCount(); ++c) {
            const auto* row = item->child(c);
            const auto v = static_cast<std::size_t>(row->data(0, Qt::UserRole).toInt());
            if (v < meter.List_Var.size()) meter.List_Var[v].Enable = row->checkState(0) == Qt::Checked;
        }
    }
}

// ---- wireless progress, grid and tree

void TFScanDecode::wirelessProgress(int index, scan::TSlave_wMBus meter) {
    if (index < 0 || index >= kMaxWirelessMeters) return;
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending[index] = std::move(meter);
    }
    // One refresh is armed at a time; telegrams arriving meanwhile join its batch.
    if (!m_refreshPosted.exchange(true, std::memory_order_acq_rel)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_refreshTimer->isActive()) m_refreshTimer->start();
            },
            Qt::QueuedConnection);
    }
}

void TFScanDecode::refreshWireless() {
    m_refreshPosted.store(false, std::memory_order_release);
    std::map<int, scan::TSlave_wMBus> batch;
    {
        const std::lock_guard lock(m_pendingMutex);
        batch.swap(m_pending);
    }
    if (batch.empty()) return;
    ++m_refreshes;
    for (auto& [index, meter] : batch) applyTicks(index, meter);
    const bool first = m_meterModel->meterCount() == 0;
    m_meterModel->setNow(std::chrono::system_clock::now());
    m_meterModel->update(batch);
    if (first || !m_columnsFitted) fitWirelessColumns();
    if (batch.count(m_shownWireless) != 0) showWirelessMeter(m_shownWireless);
    if (m_style == 5) Form_Style(5);  // a late telegram may be the first meter to save
}

void TFScanDecode::fitWirelessColumns() {
    m_sizingColumns = true;
    for (int c = 0; c < scanui::kWirelessColumns; ++c)
        if (m_userSizedColumns.count(c) == 0) ASG_Wireless->resizeColumnToContents(c);
    m_sizingColumns = false;
    m_columnsFitted = true;
}

void TFScanDecode::fitWirelessHeaders() {
    auto* header = ASG_Wireless->horizontalHeader();
    m_sizingColumns = true;
    for (int c = 0; c < scanui::kWirelessColumns; ++c) {
        if (m_userSizedColumns.count(c) != 0) continue;
        const int needed = header->sectionSizeHint(c);
        if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
    }
    m_sizingColumns = false;
}

std::vector<scan::TSlave_wMBus> TFScanDecode::shownWireless() const {
    std::vector<scan::TSlave_wMBus> shown;
    for (int row = 0; row < m_meterFilter->rowCount(); ++row)
        if (const auto* meter = m_meterModel->meter(m_meterFilter->meterAt(row))) shown.push_back(*meter);
    return shown;
}

void TFScanDecode::applyTicks(int index, scan::TSlave_wMBus& meter) const {
    if (const auto tick = m_meterTicks.find(index); tick != m_meterTicks.end()) meter.Enable = tick->second;
    for (std::size_t v = 0; v < meter.List_Var.size(); ++v)
        if (const auto tick = m_varTicks.find({index, static_cast<int>(v)}); tick != m_varTicks.end())
            meter.List_Var[v].Enable = tick->second;
}

void TFScanDecode::showWirelessMeter(int index) {
    const QSignalBlocker block(VST_Wireless);
    const auto* shown = m_meterModel->meter(index);
    if (!shown) {
        VST_Wireless->clear();
        m_shownWireless = -1;
        return;
    }
    // A refresh of the meter shown keeps what the user opened.
    bool meterOpen = true;
    std::vector<int> openVariables;
    if (index == m_shownWireless && VST_Wireless->topLevelItemCount() == 1) {
        const auto* top = VST_Wireless->topLevelItem(0);
        meterOpen = top->isExpanded();
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->isExpanded()) openVariables.push_back(c);
    }
    VST_Wireless->setUpdatesEnabled(false);
    VST_Wireless->clear();
    const auto& meter = *shown;
    auto* top = meterItem(qs(scanui::wirelessMeterText(meter, m_state.Messages)), true, meter.Enable);
    top->setData(0, Qt::UserRole, index);
    for (std::size_t v = 0; v < meter.List_Var.size(); ++v) {
        // Idle fillers are no readings; they keep their place in the positions only.
        if (!meter.List_Var[v].Real_Wireless_Var) continue;
        addVariableRows(top, meter.List_Var[v], static_cast<int>(v), meter.List_Var[v].Enable);
    }
    VST_Wireless->addTopLevelItem(top);
    top->setExpanded(meterOpen);
    for (const int c : openVariables)
        if (c < top->childCount()) top->child(c)->setExpanded(true);
    VST_Wireless->setUpdatesEnabled(true);
    m_shownWireless = index;
}

void TFScanDecode::wirelessTreeChanged(QTreeWidgetItem* item) {
    auto* edited = m_meterModel->editMeter(m_shownWireless);
    if (!edited) return;
    auto& meter = *edited;
    const bool ticked = item->checkState(0) == Qt::Checked;
    if (!item->parent()) {
        m_meterTicks[m_shownWireless] = ticked;
        meter.Enable = ticked;
        return;
    }
    if (item->parent()->parent()) return;  // a detail row
    const int position = item->data(0, Qt::UserRole).toInt();
    m_varTicks[{m_shownWireless, position}] = ticked;
    if (position >= 0 && position < static_cast<int>(meter.List_Var.size()))
        meter.List_Var[static_cast<std::size_t>(position)].Enable = ticked;
}

void TFScanDecode::gridDoubleClicked(const QPoint& viewportPos, const QPoint& globalPos) {
    const int row = m_meterFilter->meterAt(ASG_Wireless->rowAt(viewportPos.y()));
    const auto* clicked = m_meterModel->meter(row);
    if (!clicked || !clicked->Cripted) return;
    const auto& meter = *clicked;
    // The key the meter has now, to be checked or corrected.
    m_keyDialog->prepare(meter.Enable_Key ? qs(scanui::wirelessKeyText(meter.Key)) : QString());
    // Next to the pointer, moved left or up so that it stays inside the window.
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    QPoint at = globalPos;
    at.setX(std::max(window.left(), std::min(at.x(), window.right() + 1 - m_keyDialog->width())));
    at.setY(std::max(window.top(), std::min(at.y(), window.bottom() + 1 - m_keyDialog->height())));
    m_keyDialog->move(at);
    if (m_keyDialog->exec() != QDialog::Accepted) return;
    const auto key = scanui::wirelessKeyBytes(utf8(m_keyDialog->keyText()));
    if (!m_engine.insertKey || !m_engine.insertKey(row, key)) {
        MessageBox::error(this, msg(m_state, 445));
        return;
    }
    auto* edited = m_meterModel->editMeter(row);
    if (!edited) return;
    auto& entered = *edited;
    std::copy(key.begin(), key.end(), entered.Key.begin());
    entered.Enable_Key = true;
    m_meterModel->setKeyWaiting(row);
}

// ---- received telegrams

void TFScanDecode::showTelegrams(const QString& meterText, const scan::TelegramHistory& telegrams) {
    m_telegramView->showTelegrams(meterText, telegrams, telegramTimeText);
    m_telegramView->exec();
}

// A meter's menu in the wireless grid: its received telegrams.
void TFScanDecode::gridContextMenu(const QPoint& viewportPos) {
    const int index = m_meterFilter->meterAt(ASG_Wireless->rowAt(viewportPos.y()));
    if (!m_meterModel->meter(index)) return;
    QMenu menu(this);
    menu.setObjectName("PM_Meter");
    auto* show = menu.addAction(msg(m_state, 794) + QStringLiteral("..."));
    show->setObjectName("A_ShowTelegrams");
    if (menu.exec(ASG_Wireless->viewport()->mapToGlobal(viewportPos)) != show) return;
    // The meter as it is now: telegrams may have come while the menu was open.
    refreshWireless();
    if (const auto* meter = m_meterModel->meter(index))
        showTelegrams(qs(scanui::wirelessMeterText(*meter, m_state.Messages)), meter->Telegrams);
}

// A meter's menu in the wired result tree: the telegrams read from it.
void TFScanDecode::wiredTreeContextMenu(const QPoint& viewportPos) {
    const auto* item = VST->itemAt(viewportPos);
    if (!item || item->parent()) return;
    const auto k = static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt());
    if (k >= m_wired.size()) return;
    QMenu menu(this);
    menu.setObjectName("PM_Meter");
    auto* show = menu.addAction(msg(m_state, 794) + QStringLiteral("..."));
    show->setObjectName("A_ShowTelegrams");
    if (menu.exec(VST->viewport()->mapToGlobal(viewportPos)) != show) return;
    showTelegrams(qs(scanui::wiredMeterText(m_wired[k])), m_wired[k].Telegrams);
}

// ---- saving

void TFScanDecode::Btn_SaveConfClick() { saveConfiguration(0); }

void TFScanDecode::Btn_SaveConfManualClick() { saveConfiguration(1); }

void TFScanDecode::Btn_ExportReadingsClick() {
    if (m_resultKind == RunKind::Wireless) {
        refreshWireless();
        m_export->exportWireless(shownWireless());
    } else if (m_resultKind == RunKind::Wired) {
        m_export->exportWired(m_wired, m_readOuts, m_wiredReadAt);
    }
}

void TFScanDecode::saveConfiguration(int type) {
    if (m_resultKind == RunKind::None) return;
    const bool wireless = m_resultKind == RunKind::Wireless;
    if (wireless) refreshWireless();

    // The scan's settings; the save flow decides where the registers go.
    scan::TSaveConfXML options;
    options.XML_Code_Dev = XML_Code_Dev;
    P_Options->fillSaveOptions(options, wireless);
    options.File_Name = FileName_MBus;
    const bool checkBcd = P_Options->checkBcd();
    if (wireless) {
        m_saveFlow->saveWireless(type, options, checkBcd, m_meterModel->meters());
    } else {
        copyWiredTicks();
        m_saveFlow->saveWired(type, options, checkBcd, m_wired);
    }
    if (m_saveFlow->lastSaveWritten()) m_resultsSaved = true;
}

}  // namespace cardenor::ui
