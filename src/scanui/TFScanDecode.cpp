#include "scanui/TFScanDecode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "base/DeviceCatalog.h"
#include "base/RadioModes.h"
#include "base/SerialPorts.h"
#include "base/Settings.h"
#include "scan/ScanEndText.h"
#include "scanui/ConverterAddress.h"
#include "scanui/ScanEntries.h"
#include "scanui/ScanIcons.h"
#include "scanui/ScanProgressDelegate.h"
#include "scanui/ScanReadingsExport.h"
#include "scanui/ScanRowCopy.h"
#include "scanui/ScanRowTexts.h"
#include "scanui/ScanSaveFlow.h"
#include "scanui/TFInsertKeyWireless.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

using scanui::ScanOptionRow;

namespace {

// The option column: labels on the left, inputs on the right, one row under the other.
constexpr int kOptionsWidth = 350;
constexpr int kLabelX = 8;
constexpr int kLabelW = 168;
constexpr int kFieldX = 180;
constexpr int kFieldW = 162;
constexpr int kIpPitch = 43;
constexpr int kIpW = 34;
constexpr int kFullW = kOptionsWidth - 2 * kLabelX;
constexpr int kRowPitch = 28;
constexpr int kHeadingPitch = 26;
constexpr int kEditH = 22;
constexpr int kWindowWidth = 1010;
constexpr int kWirelessGridHeight = 200;
constexpr int kInScanMs = 1000;
// Wireless progress reaches the grid in batches at most this often.
constexpr int kGridRefreshMs = 60;
// A guard against an index that no list of heard meters reaches.
constexpr int kMaxWirelessMeters = 1 << 16;
// Waiting for a run to end when the window closes.
constexpr int kCloseWaitMs = 100;
// The address parts the window starts with.
const std::array<std::string, 4> kFormAddress = {"192", "168", "2", "205"};

const QColor kEncryptedColour(255, 187, 185);
const QColor kReadableColour(168, 255, 168);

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

// Date and time in the user's format, with seconds: telegrams come seconds apart.
QString dateTimeText(std::chrono::system_clock::time_point when) {
    if (when == std::chrono::system_clock::time_point{}) return QString();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1Char('s'))) timeFormat.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), timeFormat);
}

void setItemText(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, column, item);
    }
    if (item->text() != text) item->setText(text);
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
    m_criptedIcons = {scanCriptedIcon(true), scanCriptedIcon(false)};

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
    P_Options = named(new QWidget(this), "P_Options");
    P_Options->setFixedWidth(kOptionsWidth);
    body->addWidget(P_Options);
    auto* results = named(new QWidget(this), "P_Results");
    body->addWidget(results, 1);
    column->addLayout(body, 1);

    createOptions();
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

QLabel* TFScanDecode::makeLabel(const char* name) { return named(new QLabel(P_Options), name); }

QLineEdit* TFScanDecode::makeEdit(const char* name, const QString& text) {
    return named(new QLineEdit(text, P_Options), name);
}

QComboBox* TFScanDecode::makeCombo(const char* name, const QStringList& items, int current) {
    auto* combo = named(new QComboBox(P_Options), name);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    return combo;
}

QCheckBox* TFScanDecode::makeCheck(const char* name) { return named(new QCheckBox(P_Options), name); }

void TFScanDecode::addRow(ScanOptionRow row, std::vector<Placed> items, int height) {
    for (const auto& p : items) p.widget->hide();
    m_rows[row] = OptionRow{height, std::move(items)};
}

void TFScanDecode::createOptions() {
    using R = ScanOptionRow;
    auto labelled = [this](R row, QLabel*& label, const char* name, QWidget* field, int fieldW = kFieldW) {
        label = makeLabel(name);
        addRow(row, {{label, kLabelX, 2, kLabelW, kEditH - 2}, {field, kFieldX, 0, fieldW, kEditH}}, kRowPitch);
    };

    CB_ScanMethod = makeCombo("CB_ScanMethod", {}, -1);
    labelled(R::ScanMethod, L_ScanMethod, "L_ScanMethod", CB_ScanMethod);
    CB_ScanBy = makeCombo("CB_ScanBy", {}, -1);
    labelled(R::ScanBy, L_ScanBy, "L_ScanBy", CB_ScanBy);
    CB_HardwareType = makeCombo("CB_HardwareType", {}, -1);
    labelled(R::HardwareType, L_HardwareType, "L_HardwareType", CB_HardwareType);

    L_IP_Address = makeLabel("L_IP_Address");
    std::vector<Placed> ip{{L_IP_Address, kLabelX, 2, kLabelW, kEditH - 2}};
    constexpr const char* kIpNames[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        const int x = kFieldX + static_cast<int>(i) * kIpPitch;
        E_IP[i] = makeEdit(kIpNames[i], qs(kFormAddress[i]));
        E_IP[i]->installEventFilter(this);
        ip.push_back({E_IP[i], x, 0, kIpW, kEditH});
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), P_Options);
            dot->setObjectName(QStringLiteral("L_Dot%1").arg(i + 1));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            ip.push_back({dot, x + kIpW, 0, kIpPitch - kIpW, kEditH - 4});
        }
    }
    addRow(R::IpAddress, std::move(ip), kRowPitch);

    L_ComPort = makeLabel("L_ComPort");
    CB_ComPort = makeCombo("CB_ComPort", {}, -1);
    Btn_COM_List = named(new QToolButton(P_Options), "Btn_COM_List");
    Btn_COM_List->setText(QStringLiteral("..."));
    Btn_COM_List->setToolTip(QStringLiteral("Update COM Ports List"));
    connect(Btn_COM_List, &QToolButton::clicked, this, [this] {
        CB_ComPort->clear();
        for (const auto& port : EnumPorts()) CB_ComPort->addItem(qs(port));
        if (CB_ComPort->count() > 0) CB_ComPort->setCurrentIndex(0);
    });
    addRow(R::ComPort,
           {{L_ComPort, kLabelX, 2, kLabelW, kEditH - 2},
            {CB_ComPort, kFieldX, 0, kFieldW - 30, kEditH},
            {Btn_COM_List, kFieldX + kFieldW - 26, 0, 26, kEditH}},
           kRowPitch);

    E_Port = makeEdit("E_Port", QStringLiteral("502"));
    labelled(R::Port, L_Port, "L_Port", E_Port, 80);

    auto heading = [this](R row, QLabel*& label, const char* name) {
        label = makeLabel(name);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        addRow(row, {{label, kLabelX, 6, kFullW, kEditH - 2}}, kHeadingPitch);
    };
    heading(R::ParametersHeading, L_MBus_ParGen, "L_MBus_ParGen");
    CB_MBus_Baud =
        makeCombo("CB_MBus_Baud",
                  {QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"), QStringLiteral("2400"),
                   QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")},
                  3);
    labelled(R::Baudrate, L_MBus_Baud, "L_MBus_Baud", CB_MBus_Baud);
    CB_MBus_Parity =
        makeCombo("CB_MBus_Parity", {QStringLiteral("NONE"), QStringLiteral("EVEN"), QStringLiteral("ODD")}, 1);
    labelled(R::Parity, L_MBus_Parity, "L_MBus_Parity", CB_MBus_Parity);
    QStringList modes;
    for (const RadioMode& mode : kRadioModes)
        modes << QString::fromLatin1(mode.name.data(), static_cast<int>(mode.name.size()));
    CB_wMBus_Mode = makeCombo("CB_wMBus_Mode", modes, 0);
    labelled(R::Mode, L_wMBus_Mode, "L_wMBus_Mode", CB_wMBus_Mode);
    CB_wMBus_Radio_Channel =
        makeCombo("CB_wMBus_Radio_Channel",
                  {QStringLiteral("1a @ 4800 bps"), QStringLiteral("1b @ 4800 bps"), QStringLiteral("2a @ 2400 bps"),
                   QStringLiteral("2b @ 2400 bps"), QStringLiteral("3a @ 4800 bps"), QStringLiteral("3b @ 4800 bps"),
                   QStringLiteral("0 @ 19200 bps"), QStringLiteral("2a @ 4800 bps"), QStringLiteral("2b @ 4800 bps")},
                  0);
    labelled(R::RadioChannel, L_wMBus_Radio_Channel, "L_wMBus_Radio_Channel", CB_wMBus_Radio_Channel);

    heading(R::OptionsHeading, L_Option_Scan, "L_Option_Scan");
    CB_Opt_App_Reset = makeCheck("CB_Opt_App_Reset");
    E_Opt_App_Reset_Byte = makeEdit("E_Opt_App_Reset_Byte", QString());
    E_Opt_App_Reset_Byte->installEventFilter(this);
    addRow(R::AppReset,
           {{CB_Opt_App_Reset, kLabelX, 0, kLabelW, kEditH}, {E_Opt_App_Reset_Byte, kFieldX, 0, 60, kEditH}},
           kRowPitch);
    CB_Opt_SND_NKE = makeCheck("CB_Opt_SND_NKE");
    addRow(R::SndNke, {{CB_Opt_SND_NKE, kLabelX, 0, kFullW, kEditH}}, kRowPitch);
    E_Opt_Cut_After = makeEdit("E_Opt_Cut_After", QStringLiteral("3"));
    labelled(R::CutAfter, L_Opt_Cut_After, "L_Opt_Cut_After", E_Opt_Cut_After, 60);
    CB_Opt_Use_Fix_C_Field = makeCheck("CB_Opt_Use_Fix_C_Field");
    CB_Opt_Use_Fix_C_Field_Value =
        makeCombo("CB_Opt_Use_Fix_C_Field_Value", {QStringLiteral("0x5X"), QStringLiteral("0x7X")}, 0);
    addRow(
        R::FixCField,
        {{CB_Opt_Use_Fix_C_Field, kLabelX, 0, kLabelW, kEditH}, {CB_Opt_Use_Fix_C_Field_Value, kFieldX, 0, 80, kEditH}},
        kRowPitch);
    CB_Opt_Check_BCD_to_Int = makeCheck("CB_Opt_Check_BCD_to_Int");
    addRow(R::CheckBcd, {{CB_Opt_Check_BCD_to_Int, kLabelX, 0, kFullW, kEditH}}, kRowPitch);
    CB_Opt_Enable_Remote_Scan = makeCheck("CB_Opt_Enable_Remote_Scan");
    addRow(R::RemoteScan, {{CB_Opt_Enable_Remote_Scan, kLabelX, 0, kFullW, kEditH}}, kRowPitch);

    // A change of these choices lays the options out again.
    for (auto* combo : {CB_HardwareType, CB_ScanMethod, CB_ScanBy, CB_MBus_Baud, CB_MBus_Parity})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Layout_Options(); });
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

    m_wirelessSplitter = named(new QSplitter(Qt::Vertical, area), "Splitter_Wireless");
    ASG_Wireless = named(new QTableWidget(1, scanui::kWirelessColumns, m_wirelessSplitter), "ASG_Wireless");
    QStringList headers;
    for (const char* h : scanui::kWirelessHeaders) headers << QString::fromLatin1(h);
    ASG_Wireless->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < scanui::kWirelessColumns; ++c)
        ASG_Wireless->setColumnWidth(c, scanui::kWirelessColumnWidths[static_cast<std::size_t>(c)]);
    ASG_Wireless->verticalHeader()->setVisible(false);
    ASG_Wireless->verticalHeader()->setDefaultSectionSize(20);
    ASG_Wireless->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ASG_Wireless->setSelectionBehavior(QAbstractItemView::SelectRows);
    ASG_Wireless->setSelectionMode(QAbstractItemView::SingleSelection);
    ASG_Wireless->setTabKeyNavigation(false);  // Tab leaves the grid; the arrows move between rows
    ASG_Wireless->viewport()->installEventFilter(this);
    installRowCopy(ASG_Wireless);
    VST_Wireless = makeTree("VST_Wireless");
    installRowCopy(VST_Wireless);
    VST_Wireless->setParent(m_wirelessSplitter);
    m_wirelessSplitter->addWidget(ASG_Wireless);
    m_wirelessSplitter->addWidget(VST_Wireless);
    m_wirelessSplitter->setChildrenCollapsible(false);
    // The grid keeps its height when the window grows; the tree takes the rest.
    m_wirelessSplitter->setStretchFactor(0, 0);
    m_wirelessSplitter->setStretchFactor(1, 1);
    m_wirelessSplitter->setSizes({kWirelessGridHeight, kWirelessGridHeight});
    resetWirelessGrid();

    connect(ASG_Wireless, &QTableWidget::cellClicked, this, [this](int row, int) { showWirelessMeter(row); });
    connect(ASG_Wireless, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow) showWirelessMeter(row);
    });
    connect(VST_Wireless, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { wirelessTreeChanged(item); });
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

    auto refill = [](QComboBox* combo, const QStringList& items) {
        const QSignalBlocker block(combo);
        const int current = std::max(0, combo->currentIndex());
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(current);
    };
    refill(CB_ScanMethod, {msg(s, 432), msg(s, 433)});
    refill(CB_ScanBy, {msg(s, 404), msg(s, 405)});
    refill(CB_HardwareType, {msg(s, 407), msg(s, 408)});

    L_ScanMethod->setText(labelText(s, 431));
    L_ScanBy->setText(labelText(s, 403));
    L_HardwareType->setText(labelText(s, 406));
    L_IP_Address->setText(labelText(s, 409));
    L_Port->setText(labelText(s, 436));
    L_ComPort->setText(labelText(s, 410));
    L_MBus_ParGen->setText(labelText(s, 411));
    L_MBus_Baud->setText(labelText(s, 412));
    L_MBus_Parity->setText(labelText(s, 413));
    L_wMBus_Mode->setText(labelText(s, 434));
    L_wMBus_Radio_Channel->setText(labelText(s, 435));
    L_Option_Scan->setText(labelText(s, 414));
    CB_Opt_App_Reset->setText(msg(s, 415));
    CB_Opt_SND_NKE->setText(msg(s, 416));
    L_Opt_Cut_After->setText(labelText(s, 417));
    CB_Opt_Use_Fix_C_Field->setText(msg(s, 440));
    CB_Opt_Check_BCD_to_Int->setText(msg(s, 441));
    CB_Opt_Enable_Remote_Scan->setText(msg(s, 442));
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

    m_keyDialog->Set_Lang();
    m_saveFlow->Set_Lang();
}

bool TFScanDecode::wirelessMethod() const { return Form_Type == 1 && CB_ScanMethod->currentIndex() == 1; }

void TFScanDecode::Layout_Options() {
    const auto rows = scanui::scanOptionRows(Form_Type, wirelessMethod(), CB_HardwareType->currentIndex() == 1);
    for (auto& [row, r] : m_rows)
        for (auto& p : r.items) p.widget->hide();
    int y = 0;
    QWidget* previous = nullptr;
    for (const auto row : rows) {
        const auto& r = m_rows.at(row);
        for (const auto& p : r.items) {
            p.widget->setGeometry(p.x, y + p.dy, p.w, p.h);
            p.widget->show();
            // Tab order follows the rows top to bottom.
            if (p.widget->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(p.widget)) {
                if (previous) QWidget::setTabOrder(previous, p.widget);
                previous = p.widget;
            }
        }
        y += r.height;
    }
    // The options need this height; the window may grow, the list, the tree and the grid take the space.
    setMinimumHeight(scanui::scanWindowHeight(Form_Type));
    if (height() < minimumHeight()) resize(width(), minimumHeight());
}

void TFScanDecode::Form_Style(int style) {
    {
        // The serial hardware type is never used: always Ethernet, and the list stays closed.
        CB_HardwareType->setCurrentIndex(0);
        CB_HardwareType->setEnabled(false);
    }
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
    const bool anything = m_style == 3 ? !m_wired.empty() : !m_wireless.empty();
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
}

void TFScanDecode::FormShow() {
    Layout_Options();
    if (m_engine.open) m_engine.open();
    const auto parts = scanui::readConverterAddress(m_state.File_ParGen);
    m_projectAddress = scanui::projectAddressText(parts, kFormAddress);
    if (scanui::lastScanAddressApplies(m_state.Last_Scan_IP_Address, m_state.Last_Scan_Project_Address,
                                       m_projectAddress)) {
        const auto last = *scanui::addressParts(m_state.Last_Scan_IP_Address);
        for (std::size_t i = 0; i < last.size(); ++i) E_IP[i]->setText(qs(last[i]));
    } else {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i]) E_IP[i]->setText(qs(*parts[i]));
    }
    if (!m_state.Last_Scan_Port.empty()) E_Port->setText(qs(m_state.Last_Scan_Port));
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

// "." in an address part moves on to the next part; in the last part and in the reset byte
// it is ignored.
bool TFScanDecode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        for (std::size_t i = 0; i + 1 < E_IP.size(); ++i)
            if (watched == E_IP[i]) {
                E_IP[i + 1]->setFocus(Qt::TabFocusReason);
                return true;
            }
        if (watched == E_IP[3] || watched == E_Opt_App_Reset_Byte) return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && ASG_Wireless && watched == ASG_Wireless->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        gridDoubleClicked(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TFScanDecode::converterAddress() const {
    return E_IP[0]->text() + QLatin1Char('.') + E_IP[1]->text() + QLatin1Char('.') + E_IP[2]->text() +
           QLatin1Char('.') + E_IP[3]->text();
}

bool TFScanDecode::addressValid() {
    std::array<std::string, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = utf8(E_IP[i]->text().trimmed());
    const int wrong = scanui::invalidAddressPart(parts);
    if (wrong == 0) return true;
    const auto& part = parts[static_cast<std::size_t>(wrong - 1)];
    MessageBox::error(this, msg(m_state, 637) + QString::number(wrong) + QStringLiteral(" (\"") + qs(part) +
                                QStringLiteral("\")") + msg(m_state, 638));
    E_IP[static_cast<std::size_t>(wrong - 1)]->setFocus();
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
    const auto reset = scanui::appResetByte(CB_Opt_App_Reset->isChecked(), utf8(E_Opt_App_Reset_Byte->text()));
    if (reset.error != 0) {
        MessageBox::error(this, msg(m_state, reset.error));
        return;
    }
    if (m_engine.clearSlaves) m_engine.clearSlaves();
    m_wired.clear();
    m_readOuts.clear();
    VST->clear();

    scanui::WiredScanRequest request;
    request.ScanT =
        CB_ScanBy->currentIndex() == 1 ? scanui::ScanByChoice::SecondaryAddress : scanui::ScanByChoice::PrimaryAddress;
    request.SelHard =
        CB_HardwareType->currentIndex() == 1 ? scanui::HardwareChoice::Serial : scanui::HardwareChoice::Ethernet;
    request.IP_COM = utf8(converterAddress());
    request.Baud = scanui::baudFromText(utf8(CB_MBus_Baud->currentText()));
    request.Par = std::max(0, CB_MBus_Parity->currentIndex());
    request.AppReset = CB_Opt_App_Reset->isChecked();
    request.SNDNKE = CB_Opt_SND_NKE->isChecked();
    request.CutAfter = scanui::cutAfterFromText(utf8(E_Opt_Cut_After->text()));
    request.FixCField = CB_Opt_Use_Fix_C_Field->isChecked();
    request.FixCFieldValue = static_cast<std::uint8_t>(std::max(0, CB_Opt_Use_Fix_C_Field_Value->currentIndex()));
    request.RemoteTimeout = CB_Opt_Enable_Remote_Scan->isChecked();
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
    const auto port = scanui::wirelessPort(utf8(E_Port->text()));
    if (port.error != 0) {
        MessageBox::error(this, msg(m_state, port.error));
        return;
    }
    if (m_engine.clearWirelessSlaves) m_engine.clearWirelessSlaves();
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending.clear();
    }
    m_wireless.clear();
    m_meterTicks.clear();
    m_varTicks.clear();
    m_keyWaiting.clear();
    resetWirelessGrid();
    VST_Wireless->clear();
    m_shownWireless = -1;

    scanui::WirelessScanRequest request;
    request.SelHard = scanui::HardwareChoice::Ethernet;
    request.IP_COM = utf8(converterAddress());
    request.Port = static_cast<std::uint16_t>(port.value);
    request.wMBus_Mode = scanui::wMBusModeCode(CB_wMBus_Mode->currentIndex());
    request.wMBus_Radio_Channel = std::max(0, CB_wMBus_Radio_Channel->currentIndex());
    request.RemoteTimeout = CB_Opt_Enable_Remote_Scan->isChecked();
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
    const bool anything = m_resultKind == RunKind::Wireless ? !m_wireless.empty() : !m_wired.empty();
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
    m_wireless.clear();
    m_meterTicks.clear();
    m_varTicks.clear();
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending.clear();
    }
    VST->clear();
    VST_Wireless->clear();
    resetWirelessGrid();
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
        const auto type = CB_ScanBy->currentIndex() == 1 ? scan::saSecondaryAddress : scan::saPrimaryAddress;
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
    ASG_Wireless->setUpdatesEnabled(false);
    for (auto& [index, meter] : batch) {
        if (index >= static_cast<int>(m_wireless.size())) m_wireless.resize(static_cast<std::size_t>(index) + 1);
        applyTicks(index, meter);
        m_wireless[static_cast<std::size_t>(index)] = std::move(meter);
        m_keyWaiting.erase(index);  // the telegram after a key says whether the key opened it
        fillGridRow(index);
    }
    ASG_Wireless->setUpdatesEnabled(true);
    if (batch.count(m_shownWireless) != 0) showWirelessMeter(m_shownWireless);
    if (m_style == 5) Form_Style(5);  // a late telegram may be the first meter to save
}

void TFScanDecode::resetWirelessGrid() {
    ASG_Wireless->clearContents();
    ASG_Wireless->setRowCount(1);
    for (int c = 0; c < scanui::kWirelessColumns; ++c) {
        setItemText(ASG_Wireless, 0, c, QString());
        ASG_Wireless->item(0, c)->setBackground(Qt::white);
    }
}

void TFScanDecode::fillGridRow(int index) {
    if (ASG_Wireless->rowCount() < index + 1) ASG_Wireless->setRowCount(index + 1);
    const auto& meter = m_wireless[static_cast<std::size_t>(index)];
    const auto texts = scanui::wirelessGridTexts(index, meter);
    for (int c = 0; c < scanui::kWirelessColumns; ++c)
        setItemText(ASG_Wireless, index, c, qs(texts[static_cast<std::size_t>(c)]));
    const QString when = dateTimeText(meter.DateTime);
    setItemText(ASG_Wireless, index, scanui::kDateColumn, when);
    ASG_Wireless->item(index, scanui::kDateColumn)->setToolTip(when);  // wider than its column
    auto* image = ASG_Wireless->item(index, scanui::kCriptedColumn);
    image->setIcon(m_criptedIcons[meter.Cripted ? 0 : 1]);
    image->setData(Qt::UserRole, meter.Cripted ? 0 : 1);  // the image shown
    // Beside the image: why the meter stays unreadable, or what its key did.
    const QString state = qs(scanui::wirelessStateText(meter, m_keyWaiting.count(index) != 0, m_state.Messages));
    image->setText(state);
    image->setToolTip(state);
    const QColor& colour = meter.Cripted ? kEncryptedColour : kReadableColour;
    for (int c = 1; c < scanui::kWirelessColumns; ++c) ASG_Wireless->item(index, c)->setBackground(colour);
}

void TFScanDecode::applyTicks(int index, scan::TSlave_wMBus& meter) const {
    if (const auto tick = m_meterTicks.find(index); tick != m_meterTicks.end()) meter.Enable = tick->second;
    for (std::size_t v = 0; v < meter.List_Var.size(); ++v)
        if (const auto tick = m_varTicks.find({index, static_cast<int>(v)}); tick != m_varTicks.end())
            meter.List_Var[v].Enable = tick->second;
}

void TFScanDecode::showWirelessMeter(int index) {
    const QSignalBlocker block(VST_Wireless);
    if (index < 0 || index >= static_cast<int>(m_wireless.size())) {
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
    const auto& meter = m_wireless[static_cast<std::size_t>(index)];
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
    if (m_shownWireless < 0 || m_shownWireless >= static_cast<int>(m_wireless.size())) return;
    auto& meter = m_wireless[static_cast<std::size_t>(m_shownWireless)];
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
    const int row = ASG_Wireless->rowAt(viewportPos.y());
    if (row < 0 || row >= static_cast<int>(m_wireless.size()) || !m_wireless[static_cast<std::size_t>(row)].Cripted)
        return;
    const auto& meter = m_wireless[static_cast<std::size_t>(row)];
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
    auto& entered = m_wireless[static_cast<std::size_t>(row)];
    std::copy(key.begin(), key.end(), entered.Key.begin());
    entered.Enable_Key = true;
    m_keyWaiting.insert(row);
    fillGridRow(row);
}

// ---- saving

void TFScanDecode::Btn_SaveConfClick() { saveConfiguration(0); }

void TFScanDecode::Btn_SaveConfManualClick() { saveConfiguration(1); }

void TFScanDecode::Btn_ExportReadingsClick() {
    if (m_resultKind == RunKind::Wireless) {
        refreshWireless();
        m_export->exportWireless(m_wireless);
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
    options.Node_ID_Type = std::max(0, CB_ScanBy->currentIndex());
    if (wireless) {
        options.Index_Baud = 0;
        options.Index_Par = 0;
        options.SND_NKE = 0;
        options.Reset_App = 0;
        options.Cut_After = 3;
    } else {
        options.Index_Baud = std::max(0, CB_MBus_Baud->currentIndex());
        options.Index_Par = std::max(0, CB_MBus_Parity->currentIndex());
        options.SND_NKE = CB_Opt_SND_NKE->isChecked() ? 1 : 0;
        options.Reset_App = CB_Opt_App_Reset->isChecked() ? 1 : 0;
        options.Cut_After = scanui::cutAfterFromText(utf8(E_Opt_Cut_After->text()));
    }
    options.File_Name = FileName_MBus;
    const bool checkBcd = CB_Opt_Check_BCD_to_Int->isChecked();
    if (wireless) {
        m_saveFlow->saveWireless(type, options, checkBcd, m_wireless);
    } else {
        copyWiredTicks();
        m_saveFlow->saveWired(type, options, checkBcd, m_wired);
    }
    if (m_saveFlow->lastSaveWritten()) m_resultsSaved = true;
}

}  // namespace cardenor::ui
