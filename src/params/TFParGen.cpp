#include "params/TFParGen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>

#include "base/DeviceCapabilities.h"
#include "params/ParGenChecks.h"
#include "params/ParGenDocument.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

using cardenor::ParGenFields;
using cardenor::ParGenGroup;
using cardenor::ParGenRow;
using cardenor::ui::msg;
using cardenor::ui::qs;
using cardenor::ui::utf8;

namespace {

// Layout rules: one column of groups, rows 34 pixels apart.
constexpr int kClientWidth = 312;
constexpr int kLeft = 8;
constexpr int kGroupWidth = kClientWidth - 2 * kLeft;
constexpr int kFirstGroupTop = 70;
constexpr int kGroupGap = 6;
constexpr int kFirstRowTop = 24;
constexpr int kRowPitch = 34;
constexpr int kGroupBottomPad = 15;
constexpr int kSelectGroupHeight = 58;
constexpr int kCollapsedHeight = 26;
constexpr int kButtonsGap = 13;
constexpr int kClientBelowLastGroup = 54;

// Places inside a group.
constexpr int kLabelX = 10;
constexpr int kLabelW = 138;
constexpr int kFieldX = 150;
constexpr int kFieldW = kGroupWidth - kFieldX - 10;
constexpr int kFullW = kGroupWidth - 2 * kLabelX;
constexpr int kEditH = 21;
constexpr int kComboH = 22;

std::size_t idx(ParGenGroup g) { return static_cast<std::size_t>(g); }

constexpr const char* kGroupNames[cardenor::kParGenGroupCount] = {
    "GB_Select_Device",
    "GB_Sel_Dev_Wire_Present",
    "GB_Ethernet_Connection",
    "GB_Modbus_TCP_Slave",
    "GB_Modbus_Slave",
    "GB_wMBus",
    "GB_MBus",
};

void fill(QComboBox* combo, const std::vector<std::string>& entries) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& e : entries) combo->addItem(qs(e));
}

// Puts a choice index into a combo box; an index without an entry leaves it empty.
void setChoice(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

}  // namespace

TFParGen::TFParGen(cardenor::AppState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_type(state.DeviceType) {
    setObjectName("TFParGen");
    FormCreate();
}

void TFParGen::FormCreate() {
    createWidgets();
    fill(CB_Select_Device, cardenor::selectDeviceEntries(m_type));
    CB_Select_Device->setCurrentIndex(0);
    Collapse_Expand_Creation();
    Move_GroupBoxs();
    Set_Lang();
}

QGroupBox* TFParGen::makeGroup(ParGenGroup group) {
    const char* name = kGroupNames[idx(group)];
    auto* box = new QGroupBox(this);
    box->setObjectName(name);
    box->hide();
    auto* collapse = new QToolButton(box);
    collapse->setObjectName(QStringLiteral("Btn_Collapse_") + name);
    collapse->setArrowType(Qt::UpArrow);
    collapse->setAutoRaise(true);
    collapse->setFocusPolicy(Qt::NoFocus);
    auto* expand = new QToolButton(box);
    expand->setObjectName(QStringLiteral("Btn_Expand_") + name);
    expand->setArrowType(Qt::DownArrow);
    expand->setAutoRaise(true);
    expand->setFocusPolicy(Qt::NoFocus);
    connect(collapse, &QToolButton::clicked, this, [this, group] { Btn_GB_Collapse(group); });
    connect(expand, &QToolButton::clicked, this, [this, group] { Btn_GB_Expande(group); });
    m_groups[idx(group)] = box;
    m_collapseButtons[idx(group)] = collapse;
    m_expandButtons[idx(group)] = expand;
    return box;
}

QLabel* TFParGen::makeLabel(QGroupBox* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* TFParGen::makeEdit(QGroupBox* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textChanged, this, [this] { On_Change(); });
    return edit;
}

QComboBox* TFParGen::makeCombo(QGroupBox* parent, const char* name, const std::vector<std::string>& entries) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    fill(combo, entries);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { On_Change(); });
    return combo;
}

QCheckBox* TFParGen::makeCheck(QGroupBox* parent, const char* name) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(name);
    connect(check, &QCheckBox::toggled, this, [this] { On_Click(); });
    return check;
}

void TFParGen::addRow(ParGenRow row, ParGenGroup group, std::vector<Placed> items, int height) {
    m_rows[row] = Row{group, height, std::move(items)};
}

void TFParGen::addAddressRow(ParGenRow row, QWidget* caption, const std::array<QLineEdit*, 4>& edits) {
    std::vector<Placed> items{{caption, kLabelX, 0, 92, kEditH}};
    for (int i = 0; i < 4; ++i) {
        const int x = 104 + i * 46;
        items.push_back({edits[static_cast<std::size_t>(i)], x, 0, 36, kEditH});
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), caption->parentWidget());
            dot->setObjectName(caption->objectName() + "_Dot" + QString::number(i + 1));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            items.push_back({dot, x + 36, 0, 10, kEditH - 4});
        }
    }
    addRow(row, ParGenGroup::Modbus_TCP_Slave, std::move(items));
}

void TFParGen::createWidgets() {
    L_SW_Code = cardenor::ui::makeCodeTitle(this, qs(m_state.SW_Code), 18);
    L_SW_Code->setGeometry(kLeft, 6, kGroupWidth, 32);
    L_Title = new QLabel(this);
    L_Title->setObjectName("L_Title");
    QFont sub = L_Title->font();
    sub.setBold(true);
    L_Title->setFont(sub);
    L_Title->setGeometry(kLeft, 40, kGroupWidth, 20);

    // 1. Select Device
    auto* gbSel = makeGroup(ParGenGroup::Select_Device);
    CB_Select_Device = makeCombo(gbSel, "CB_Select_Device", {});
    addRow(ParGenRow::Select_Device, ParGenGroup::Select_Device, {{CB_Select_Device, kLabelX, 0, kFullW, kComboH}});
    connect(CB_Select_Device, &QComboBox::currentIndexChanged, this, [this] { Move_GroupBoxs(); });

    // 2. Select Device with M-Bus on Wire
    auto* gbWire = makeGroup(ParGenGroup::Sel_Dev_Wire_Present);
    L_Wire_Present = makeLabel(gbWire, "L_Wire_Present");
    CB_SD_Wire_Present_MBus = makeCombo(gbWire, "CB_SD_Wire_Present_MBus", cardenor::wirePresentEntries());
    addRow(ParGenRow::Wire_Present, ParGenGroup::Sel_Dev_Wire_Present,
           {{L_Wire_Present, kLabelX, 2, kLabelW, kEditH}, {CB_SD_Wire_Present_MBus, kFieldX, 0, kFieldW, kComboH}});
    connect(CB_SD_Wire_Present_MBus, &QComboBox::currentIndexChanged, this, [this] {
        applyPollingRules();
        Move_GroupBoxs();
    });

    // 3. Ethernet Connection
    auto* gbEth = makeGroup(ParGenGroup::Ethernet_Connection);
    CB_EthConn_En_DHCP_Cable = makeCheck(gbEth, "CB_EthConn_En_DHCP_Cable");
    addRow(ParGenRow::DHCP, ParGenGroup::Ethernet_Connection, {{CB_EthConn_En_DHCP_Cable, kLabelX, 0, kFullW, kEditH}});
    connect(CB_EthConn_En_DHCP_Cable, &QCheckBox::toggled, this, [this] { Move_GroupBoxs(); });

    // 4. Modbus TCP Slave / Ethernet
    auto* gbTcp = makeGroup(ParGenGroup::Modbus_TCP_Slave);
    L_IP = makeLabel(gbTcp, "L_IP_Address");
    L_SM = makeLabel(gbTcp, "L_Subnet_Mask");
    CB_ModTCPs_EN_GAT = makeCheck(gbTcp, "CB_ModTCPs_EN_GAT");
    const char* ipNames[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char* smNames[] = {"E_SM1", "E_SM2", "E_SM3", "E_SM4"};
    const char* gaNames[] = {"E_GAT1", "E_GAT2", "E_GAT3", "E_GAT4"};
    for (std::size_t i = 0; i < 4; ++i) E_IP[i] = makeEdit(gbTcp, ipNames[i]);
    for (std::size_t i = 0; i < 4; ++i) E_SM[i] = makeEdit(gbTcp, smNames[i]);
    for (std::size_t i = 0; i < 4; ++i) E_GAT[i] = makeEdit(gbTcp, gaNames[i]);
    addAddressRow(ParGenRow::IP_Address, L_IP, E_IP);
    addAddressRow(ParGenRow::Subnet_Mask, L_SM, E_SM);
    addAddressRow(ParGenRow::Gateway, CB_ModTCPs_EN_GAT, E_GAT);
    for (auto* chain : {&E_IP, &E_SM, &E_GAT})
        for (auto* e : *chain) {
            m_addressChain.push_back(e);
            e->installEventFilter(this);
        }
    L_Port = makeLabel(gbTcp, "L_Port");
    E_PORT = makeEdit(gbTcp, "E_PORT");
    addRow(ParGenRow::Port, ParGenGroup::Modbus_TCP_Slave,
           {{L_Port, kLabelX, 2, kLabelW, kEditH}, {E_PORT, kFieldX, 0, kFieldW, kEditH}});
    L_Conn_TO = makeLabel(gbTcp, "L_Conn_TimeOut");
    E_MTCPs_Conn_TO = makeEdit(gbTcp, "E_MTCPs_Conn_TO");
    addRow(ParGenRow::Conn_TimeOut, ParGenGroup::Modbus_TCP_Slave,
           {{L_Conn_TO, kLabelX, 2, 180, kEditH}, {E_MTCPs_Conn_TO, 196, 0, kGroupWidth - 196 - 10, kEditH}});
    CB_Ethernet_Reset_24h = makeCheck(gbTcp, "CB_Ethernet_Reset_24h");
    addRow(ParGenRow::Reset_24h, ParGenGroup::Modbus_TCP_Slave, {{CB_Ethernet_Reset_24h, kLabelX, 0, kFullW, kEditH}});

    // 5. Modbus Slave
    auto* gbMod = makeGroup(ParGenGroup::Modbus_Slave);
    auto labelled = [&](ParGenRow row, ParGenGroup group, QLabel*& label, const char* labelName, QWidget* field,
                        int fieldH) {
        label = makeLabel(m_groups[idx(group)], labelName);
        addRow(row, group, {{label, kLabelX, 2, kLabelW, kEditH}, {field, kFieldX, 0, kFieldW, fieldH}});
    };
    CB_Serial_Modbus_Slave = makeCombo(gbMod, "CB_Serial_Modbus_Slave", cardenor::serialEntries());
    labelled(ParGenRow::Mod_Serial, ParGenGroup::Modbus_Slave, L_Mod_Serial, "L_Mod_Serial", CB_Serial_Modbus_Slave,
             kComboH);
    CB_Baud_Modbus_Slave = makeCombo(gbMod, "CB_Baud_Modbus_Slave", cardenor::modBaudEntries());
    labelled(ParGenRow::Mod_Baud, ParGenGroup::Modbus_Slave, L_Mod_Baud, "L_Mod_Baud", CB_Baud_Modbus_Slave, kComboH);
    CB_Par_Modbus_Slave = makeCombo(gbMod, "CB_Par_Modbus_Slave", cardenor::parityEntries());
    labelled(ParGenRow::Mod_Parity, ParGenGroup::Modbus_Slave, L_Mod_Parity, "L_Mod_Parity", CB_Par_Modbus_Slave,
             kComboH);
    CB_ModSlave_StopBits = makeCombo(gbMod, "CB_ModSlave_StopBits", cardenor::stopBitsEntries());
    labelled(ParGenRow::Mod_StopBits, ParGenGroup::Modbus_Slave, L_Mod_StopBits, "L_Mod_StopBits", CB_ModSlave_StopBits,
             kComboH);
    E_ID_Modbus_Slave = makeEdit(gbMod, "E_ID_Modbus_Slave");
    labelled(ParGenRow::Mod_Id, ParGenGroup::Modbus_Slave, L_Mod_Id, "L_Mod_Id", E_ID_Modbus_Slave, kEditH);
    CB_Protocol_Modbus_Slave = makeCombo(gbMod, "CB_Protocol_Modbus_Slave", cardenor::protocolEntries());
    labelled(ParGenRow::Mod_Protocol, ParGenGroup::Modbus_Slave, L_Mod_Protocol, "L_Mod_Protocol",
             CB_Protocol_Modbus_Slave, kComboH);

    // 6. wM-Bus
    auto* gbW = makeGroup(ParGenGroup::wMBus);
    CB_wMBus_Mode = makeCombo(gbW, "CB_wMBus_Mode", cardenor::wMBusModeEntries());
    labelled(ParGenRow::wMBus_Mode, ParGenGroup::wMBus, L_wMBus_Mode, "L_wMBus_Mode", CB_wMBus_Mode, kComboH);
    CB_wMBus_Radio_Channel = makeCombo(gbW, "CB_wMBus_Radio_Channel", cardenor::radioChannelEntries());
    CB_wMBus_Radio_Channel->setMaxVisibleItems(9);
    labelled(ParGenRow::wMBus_Channel, ParGenGroup::wMBus, L_wMBus_Channel, "L_wMBus_Channel", CB_wMBus_Radio_Channel,
             kComboH);

    // 7. M-Bus
    auto* gbM = makeGroup(ParGenGroup::MBus);
    CB_MBus_Serial = makeCombo(gbM, "CB_MBus_Serial", cardenor::serialEntries());
    labelled(ParGenRow::MBus_Serial, ParGenGroup::MBus, L_MBus_Serial, "L_MBus_Serial", CB_MBus_Serial, kComboH);
    CB_MBus_Baud = makeCombo(gbM, "CB_MBus_Baud", cardenor::meterBaudEntries());
    labelled(ParGenRow::MBus_Baud, ParGenGroup::MBus, L_MBus_Baud, "L_MBus_Baud", CB_MBus_Baud, kComboH);
    CB_MBus_Parity = makeCombo(gbM, "CB_MBus_Parity", cardenor::parityEntries());
    labelled(ParGenRow::MBus_Parity, ParGenGroup::MBus, L_MBus_Parity, "L_MBus_Parity", CB_MBus_Parity, kComboH);
    CB_MBus_Polls = makeCombo(gbM, "CB_MBus_Polls", {});
    labelled(ParGenRow::MBus_Polls, ParGenGroup::MBus, L_MBus_Polls, "L_MBus_Polls", CB_MBus_Polls, kComboH);
    connect(CB_MBus_Polls, &QComboBox::currentIndexChanged, this, [this] { applyPollingRules(); });
    E_MBus_Delay = makeEdit(gbM, "E_MBus_Delay");
    labelled(ParGenRow::MBus_Delay, ParGenGroup::MBus, L_MBus_Delay, "L_MBus_Delay", E_MBus_Delay, kEditH);
    L_MBus_NodeState1 = makeLabel(gbM, "L_MBus_NodeState1");
    L_MBus_NodeState2 = makeLabel(gbM, "L_MBus_NodeState2");
    E_MBus_NodeState = makeEdit(gbM, "E_MBus_NodeState");
    for (auto* label : {L_MBus_NodeState1, L_MBus_NodeState2}) {  // the long caption fits beside the field
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        label->setFont(small);
    }
    addRow(ParGenRow::MBus_NodeState, ParGenGroup::MBus,
           {{L_MBus_NodeState1, kLabelX, -4, 238, 16},
            {L_MBus_NodeState2, kLabelX, 10, 238, 16},
            {E_MBus_NodeState, 248, 0, kGroupWidth - 248 - 10, kEditH}});
    CB_MBus_Fix_CField = makeCheck(gbM, "CB_MBus_Fix_CField");
    CB_MBus_Fix_CField_Val = makeCombo(gbM, "CB_MBus_Fix_CField_Val", cardenor::fixCFieldEntries());
    addRow(ParGenRow::MBus_Fix_CField, ParGenGroup::MBus,
           {{CB_MBus_Fix_CField, kLabelX, 0, kLabelW, kEditH}, {CB_MBus_Fix_CField_Val, kFieldX, 0, kFieldW, kComboH}});
    CB_MBus_Exception_Until_First_Read = makeCheck(gbM, "CB_MBus_Exception_Until_First_Read");
    addRow(ParGenRow::MBus_Exception, ParGenGroup::MBus,
           {{CB_MBus_Exception_Until_First_Read, kLabelX, 0, kFullW, kEditH}});
    L_MBus_ConvInFloatOpt = makeLabel(gbM, "L_MBus_ConvInFloatOpt");
    CB_MBus_ConvInFloatOpt = makeCombo(gbM, "CB_MBus_ConvInFloatOpt", {});
    addRow(ParGenRow::MBus_FloatOrder, ParGenGroup::MBus,
           {{L_MBus_ConvInFloatOpt, kLabelX, 0, kFullW, 16}, {CB_MBus_ConvInFloatOpt, kLabelX, 18, kFullW, kComboH}},
           kRowPitch + 18);
    E_MBus_Ext_TimeOut = makeEdit(gbM, "E_MBus_Ext_TimeOut");
    labelled(ParGenRow::MBus_ExtTimeOut, ParGenGroup::MBus, L_MBus_Ext_TimeOut, "L_MBus_Ext_TimeOut",
             E_MBus_Ext_TimeOut, kEditH);

    // Type 4: at most one of the two serial ports is RS232 (user choices only).
    connect(CB_MBus_Serial, &QComboBox::activated, this, [this](int index) {
        if (m_type == 4 && index == 1) CB_Serial_Modbus_Slave->setCurrentIndex(0);
    });
    connect(CB_Serial_Modbus_Slave, &QComboBox::activated, this, [this](int index) {
        if (m_type == 4 && index == 1) CB_MBus_Serial->setCurrentIndex(0);
    });

    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName("Btn_Cancel");
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });
}

void TFParGen::Collapse_Expand_Creation() {
    m_groupExpanded.fill(true);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        m_collapseButtons[i]->show();
        m_expandButtons[i]->hide();
    }
}

void TFParGen::Set_Lang() {
    const auto& s = m_state;
    setWindowTitle(msg(s, 90));
    L_Title->setText(msg(s, 91));
    Btn_OK->setText(msg(s, 92));
    Btn_Cancel->setText(msg(s, 93));

    m_groups[idx(ParGenGroup::Select_Device)]->setTitle(msg(s, 94));
    m_groups[idx(ParGenGroup::Sel_Dev_Wire_Present)]->setTitle(qs(cardenor::kWirePresentCaption));
    L_Wire_Present->setText(QStringLiteral("M-Bus on Wire"));
    m_groups[idx(ParGenGroup::Ethernet_Connection)]->setTitle(msg(s, 395));
    CB_EthConn_En_DHCP_Cable->setText(msg(s, 396));
    const int tcpCaption = m_type == 6 ? 273 : (m_type == 2 || m_type == 3) ? 354 : 95;
    m_groups[idx(ParGenGroup::Modbus_TCP_Slave)]->setTitle(msg(s, tcpCaption));
    L_IP->setText(msg(s, 96));
    L_SM->setText(msg(s, 97));
    CB_ModTCPs_EN_GAT->setText(msg(s, 98));
    L_Port->setText(msg(s, 99));
    L_Conn_TO->setText(msg(s, 100));
    CB_Ethernet_Reset_24h->setText(msg(s, 393));

    m_groups[idx(ParGenGroup::Modbus_Slave)]->setTitle(msg(s, 277));
    L_Mod_Serial->setText(msg(s, 278));
    L_Mod_Baud->setText(msg(s, 279));
    L_Mod_Parity->setText(msg(s, 280));
    L_Mod_StopBits->setText(msg(s, 352));
    L_Mod_Id->setText(msg(s, 281));
    L_Mod_Protocol->setText(msg(s, 282));

    m_groups[idx(ParGenGroup::wMBus)]->setTitle(msg(s, 283));
    L_wMBus_Mode->setText(msg(s, 284));
    L_wMBus_Channel->setText(msg(s, 344));

    m_groups[idx(ParGenGroup::MBus)]->setTitle(msg(s, 101));
    L_MBus_Serial->setText(QStringLiteral("Serial"));
    L_MBus_Baud->setText(msg(s, 102));
    L_MBus_Parity->setText(msg(s, 103));
    L_MBus_Polls->setText(msg(s, 104));
    L_MBus_Delay->setText(msg(s, 105));
    L_MBus_NodeState1->setText(msg(s, 106));
    L_MBus_NodeState2->setText(msg(s, 107));
    CB_MBus_Fix_CField->setText(msg(s, 377));
    CB_MBus_Exception_Until_First_Read->setText(msg(s, 388));
    L_MBus_ConvInFloatOpt->setText(msg(s, 389));
    L_MBus_Ext_TimeOut->setText(msg(s, 392));

    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        m_collapseButtons[i]->setToolTip(msg(s, 108));
        m_expandButtons[i]->setToolTip(msg(s, 109));
    }

    std::vector<std::string> polls = {s.Messages[274], s.Messages[275]};
    if (m_type == 3) polls.push_back(s.Messages[276]);
    fill(CB_MBus_Polls, polls);
    CB_MBus_Polls->setCurrentIndex(0);
    fill(CB_MBus_ConvInFloatOpt, {s.Messages[390], s.Messages[391]});
    CB_MBus_ConvInFloatOpt->setCurrentIndex(0);
    applyPollingRules();
}

void TFParGen::Move_GroupBoxs() {
    const auto layout =
        cardenor::parGenLayout(m_type, CB_Select_Device->currentIndex(), CB_SD_Wire_Present_MBus->currentIndex() == 1);
    for (auto* g : m_groups) g->hide();
    for (auto& [row, r] : m_rows)
        for (auto& p : r.items) p.widget->hide();

    int top = kFirstGroupTop;
    int lastBottom = kFirstGroupTop;
    for (const auto& gl : layout) {
        const auto gi = idx(gl.group);
        auto* box = m_groups[gi];
        const bool expanded = m_groupExpanded[gi];
        int height = kCollapsedHeight;
        if (expanded) {
            int y = kFirstRowTop;
            int bottom = 0;
            for (const auto row : gl.rows) {
                const auto& r = m_rows.at(row);
                for (const auto& p : r.items) {
                    p.widget->setGeometry(p.x, y + p.dy, p.w, p.h);
                    p.widget->show();
                    bottom = std::max(bottom, y + p.dy + p.h);
                }
                y += r.height;
            }
            height = bottom + kGroupBottomPad;
            if (gl.group == ParGenGroup::Select_Device || gl.group == ParGenGroup::Sel_Dev_Wire_Present)
                height = kSelectGroupHeight;
        }
        box->setGeometry(kLeft, top, kGroupWidth, height);
        m_collapseButtons[gi]->setGeometry(kGroupWidth - 22, 2, 18, 16);
        m_expandButtons[gi]->setGeometry(kGroupWidth - 22, 2, 18, 16);
        m_collapseButtons[gi]->setVisible(expanded);
        m_expandButtons[gi]->setVisible(!expanded);
        box->show();
        lastBottom = top + height;
        top = lastBottom + kGroupGap;
    }

    // Tab order follows the visible fields from top to bottom, then OK and Cancel.
    QWidget* previous = nullptr;
    for (const auto& gl : layout)
        for (const auto row : gl.rows)
            for (const auto& p : m_rows.at(row).items) {
                if (p.widget->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(p.widget)) continue;
                if (previous) QWidget::setTabOrder(previous, p.widget);
                previous = p.widget;
            }
    if (previous) QWidget::setTabOrder(previous, Btn_OK);
    QWidget::setTabOrder(Btn_OK, Btn_Cancel);

    const int buttonsTop = lastBottom + kButtonsGap;
    Btn_OK->setGeometry(kClientWidth / 2 - 95, buttonsTop, 90, 26);
    Btn_Cancel->setGeometry(kClientWidth / 2 + 5, buttonsTop, 90, 26);
    setFixedSize(kClientWidth, lastBottom + kClientBelowLastGroup);
    applyDhcpRule();
}

void TFParGen::Btn_GB_Collapse(ParGenGroup group) {
    m_groupExpanded[idx(group)] = false;
    Move_GroupBoxs();
}

void TFParGen::Btn_GB_Expande(ParGenGroup group) {
    m_groupExpanded[idx(group)] = true;
    Move_GroupBoxs();
}

void TFParGen::On_Change() { m_isChange = true; }

void TFParGen::On_Click() { m_isChange = true; }

// Types 1 and 1001: DHCP (shown with variant 1, collapsed or not) disables the addresses.
void TFParGen::applyDhcpRule() {
    const bool dhcp = cardenor::deviceCapabilities(m_type).dhcp && CB_Select_Device->currentIndex() == 1 &&
                      CB_EthConn_En_DHCP_Cable->isChecked();
    for (auto* e : m_addressChain) e->setEnabled(!dhcp);
    CB_ModTCPs_EN_GAT->setEnabled(!dhcp);
}

void TFParGen::applyPollingRules() {
    if (cardenor::pollsFixedCyclic(m_type)) {
        if (CB_MBus_Polls->currentIndex() != cardenor::kPollsCyclic)
            CB_MBus_Polls->setCurrentIndex(cardenor::kPollsCyclic);
        CB_MBus_Polls->setEnabled(false);
    }
    if (cardenor::deviceCapabilities(m_type).exceptionUntilFirstRead)
        CB_MBus_Exception_Until_First_Read->setEnabled(CB_MBus_Polls->currentIndex() == cardenor::kPollsCyclic);
}

void TFParGen::setFields(const ParGenFields& f) {
    setChoice(CB_Select_Device, f.Sel_Dev);
    setChoice(CB_SD_Wire_Present_MBus, f.Sel_Dev_MBus_Present);
    CB_EthConn_En_DHCP_Cable->setChecked(f.Eth_Conn_DHCP_Cable);
    const std::array<const std::string*, 4> ip{&f.IP_1, &f.IP_2, &f.IP_3, &f.IP_4};
    const std::array<const std::string*, 4> sm{&f.SM_1, &f.SM_2, &f.SM_3, &f.SM_4};
    const std::array<const std::string*, 4> ga{&f.GA_1, &f.GA_2, &f.GA_3, &f.GA_4};
    for (std::size_t i = 0; i < 4; ++i) {
        E_IP[i]->setText(qs(*ip[i]));
        E_SM[i]->setText(qs(*sm[i]));
        E_GAT[i]->setText(qs(*ga[i]));
    }
    CB_ModTCPs_EN_GAT->setChecked(f.Gat_Enable);
    E_PORT->setText(qs(f.TCP_Port));
    E_MTCPs_Conn_TO->setText(qs(f.TCP_Conn_TimeOut));
    CB_Ethernet_Reset_24h->setChecked(f.Reset_24H);
    setChoice(CB_MBus_Baud, f.Meter_Baud);
    setChoice(CB_MBus_Parity, f.Meter_Par);
    setChoice(CB_MBus_Polls, f.Meter_Polls);
    E_MBus_Delay->setText(qs(f.Meter_Req_Delay));
    E_MBus_NodeState->setText(qs(f.Node_State));
    CB_MBus_Fix_CField->setChecked(f.Enable_Use_Fix_C_Field);
    setChoice(CB_MBus_Fix_CField_Val, f.Use_Fix_C_Field_Value);
    CB_MBus_Exception_Until_First_Read->setChecked(f.Reply_Exception_Until_First_Read);
    setChoice(CB_MBus_ConvInFloatOpt, f.MBus_Convert_Float_Option_Words_Order);
    E_MBus_Ext_TimeOut->setText(qs(f.Meter_Extention_TimeOut));
    setChoice(CB_MBus_Serial, f.MBUS_Ser);
    setChoice(CB_Serial_Modbus_Slave, f.Mod_Ser);
    setChoice(CB_Baud_Modbus_Slave, f.Mod_Baud);
    setChoice(CB_Par_Modbus_Slave, f.Mod_Par);
    E_ID_Modbus_Slave->setText(qs(f.Mod_Id));
    setChoice(CB_ModSlave_StopBits, f.Mod_StopBit);
    setChoice(CB_Protocol_Modbus_Slave, f.Mod_Protocol);
    setChoice(CB_wMBus_Mode, f.wMBus_Mode);
    setChoice(CB_wMBus_Radio_Channel, f.wMBus_Radio_Channel);
}

ParGenFields TFParGen::currentFields() const {
    ParGenFields f;
    f.Sel_Dev = CB_Select_Device->currentIndex();
    f.Sel_Dev_MBus_Present = CB_SD_Wire_Present_MBus->currentIndex();
    f.Eth_Conn_DHCP_Cable = CB_EthConn_En_DHCP_Cable->isChecked();
    const std::array<std::string*, 4> ip{&f.IP_1, &f.IP_2, &f.IP_3, &f.IP_4};
    const std::array<std::string*, 4> sm{&f.SM_1, &f.SM_2, &f.SM_3, &f.SM_4};
    const std::array<std::string*, 4> ga{&f.GA_1, &f.GA_2, &f.GA_3, &f.GA_4};
    for (std::size_t i = 0; i < 4; ++i) {
        *ip[i] = utf8(E_IP[i]->text());
        *sm[i] = utf8(E_SM[i]->text());
        *ga[i] = utf8(E_GAT[i]->text());
    }
    f.Gat_Enable = CB_ModTCPs_EN_GAT->isChecked();
    f.TCP_Port = utf8(E_PORT->text());
    f.TCP_Conn_TimeOut = utf8(E_MTCPs_Conn_TO->text());
    f.Reset_24H = CB_Ethernet_Reset_24h->isChecked();
    f.Meter_Baud = CB_MBus_Baud->currentIndex();
    f.Meter_Par = CB_MBus_Parity->currentIndex();
    f.Meter_Polls = CB_MBus_Polls->currentIndex();
    f.Meter_Req_Delay = utf8(E_MBus_Delay->text());
    f.Node_State = utf8(E_MBus_NodeState->text());
    f.Enable_Use_Fix_C_Field = CB_MBus_Fix_CField->isChecked();
    f.Use_Fix_C_Field_Value = CB_MBus_Fix_CField_Val->currentIndex();
    f.Reply_Exception_Until_First_Read = CB_MBus_Exception_Until_First_Read->isChecked();
    f.MBus_Convert_Float_Option_Words_Order = CB_MBus_ConvInFloatOpt->currentIndex();
    f.Meter_Extention_TimeOut = utf8(E_MBus_Ext_TimeOut->text());
    f.MBUS_Ser = CB_MBus_Serial->currentIndex();
    f.Mod_Ser = CB_Serial_Modbus_Slave->currentIndex();
    f.Mod_Baud = CB_Baud_Modbus_Slave->currentIndex();
    f.Mod_Par = CB_Par_Modbus_Slave->currentIndex();
    f.Mod_Id = utf8(E_ID_Modbus_Slave->text());
    f.Mod_StopBit = CB_ModSlave_StopBits->currentIndex();
    f.Mod_Protocol = CB_Protocol_Modbus_Slave->currentIndex();
    f.wMBus_Mode = CB_wMBus_Mode->currentIndex();
    f.wMBus_Radio_Channel = CB_wMBus_Radio_Channel->currentIndex();
    return f;
}

void TFParGen::FormShow() {
    const auto document = cardenor::ParGenDocument::load(m_state.File_ParGen);
    setFields(document.fields(m_type));
    applyPollingRules();
    m_isChange = false;
    Move_GroupBoxs();
}

void TFParGen::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
        if (auto* s = screen()) {
            const QRect avail = s->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(avail.center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

bool TFParGen::event(QEvent* event) {
    // Moved down to the top edge of the screen whenever activated with its top above it.
    if (event->type() == QEvent::WindowActivate) {
        if (auto* s = screen()) {
            const int screenTop = s->availableGeometry().top();
            if (frameGeometry().top() < screenTop) move(x(), y() + (screenTop - frameGeometry().top()));
        }
    }
    return QDialog::event(event);
}

// The "." key in an address field moves on to the next field of the chain.
bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == QStringLiteral(".")) {
            const auto it = std::find(m_addressChain.begin(), m_addressChain.end(), watched);
            if (it != m_addressChain.end() && std::next(it) != m_addressChain.end()) {
                QLineEdit* next = *std::next(it);
                if (next->isEnabled() && next->isVisible() && next->focusPolicy() != Qt::NoFocus)
                    next->setFocus(Qt::TabFocusReason);  // selects its text, as tabbing in does
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button (with its question); the title bar's close discards.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFParGen::Controllo_Dati() {
    const auto failure = cardenor::Controllo_Dati(currentFields(), m_type, m_state.Messages);
    if (!failure) return true;
    cardenor::ui::MessageBox::error(this, qs(failure->text));
    return false;
}

void TFParGen::Btn_OKClick() {
    if (!Controllo_Dati()) return;
    const auto error = cardenor::saveParGen(m_state.File_ParGen, currentFields(), m_type);
    if (!error.empty()) {
        cardenor::ui::MessageBox::error(this, qs(error));
        return;
    }
    accept();
}

void TFParGen::Btn_CancelClick() {
    if (m_isChange && !cardenor::ui::MessageBox::askConfirmation(this, msg(m_state, 126))) return;
    reject();
}
