#include "scanui/ScanOptionsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "base/RadioModes.h"
#include "base/SerialPorts.h"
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
}  // namespace

const std::array<std::string, 4> ScanOptionsPanel::kFormAddress = {"192", "168", "2", "205"};

ScanOptionsPanel::ScanOptionsPanel(const AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName("P_Options");
    setFixedWidth(kOptionsWidth);
    createRows();
}

QLabel* ScanOptionsPanel::makeLabel(const char* name) { return named(new QLabel(this), name); }

QLineEdit* ScanOptionsPanel::makeEdit(const char* name, const QString& text) {
    return named(new QLineEdit(text, this), name);
}

QComboBox* ScanOptionsPanel::makeCombo(const char* name, const QStringList& items, int current) {
    auto* combo = named(new QComboBox(this), name);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    return combo;
}

QCheckBox* ScanOptionsPanel::makeCheck(const char* name) { return named(new QCheckBox(this), name); }

void ScanOptionsPanel::addRow(ScanOptionRow row, std::vector<Placed> items, int height) {
    for (const auto& p : items) p.widget->hide();
    m_rows[row] = OptionRow{height, std::move(items)};
}

void ScanOptionsPanel::createRows() {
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
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setObjectName(QStringLiteral("L_Dot%1").arg(i + 1));
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            ip.push_back({dot, x + kIpW, 0, kIpPitch - kIpW, kEditH - 4});
        }
    }
    addRow(R::IpAddress, std::move(ip), kRowPitch);

    L_ComPort = makeLabel("L_ComPort");
    CB_ComPort = makeCombo("CB_ComPort", {}, -1);
    Btn_COM_List = named(new QToolButton(this), "Btn_COM_List");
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
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            layoutRows();
            emit rowsChanged();
        });
}

void ScanOptionsPanel::Set_Lang() {
    const auto& s = m_state;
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
}

bool ScanOptionsPanel::wirelessMethod() const { return m_formType == 1 && CB_ScanMethod->currentIndex() == 1; }

int ScanOptionsPanel::scanBy() const { return std::max(0, CB_ScanBy->currentIndex()); }

void ScanOptionsPanel::layoutRows() {
    const auto rows = scanui::scanOptionRows(m_formType, wirelessMethod(), CB_HardwareType->currentIndex() == 1);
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
}

void ScanOptionsPanel::lockHardwareToEthernet() {
    CB_HardwareType->setCurrentIndex(0);
    CB_HardwareType->setEnabled(false);
}

std::array<std::string, 4> ScanOptionsPanel::addressParts() const {
    std::array<std::string, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = utf8(E_IP[i]->text().trimmed());
    return parts;
}

QString ScanOptionsPanel::converterAddress() const {
    return E_IP[0]->text() + QLatin1Char('.') + E_IP[1]->text() + QLatin1Char('.') + E_IP[2]->text() +
           QLatin1Char('.') + E_IP[3]->text();
}

void ScanOptionsPanel::setAddressPart(std::size_t part, const QString& text) {
    if (part < E_IP.size()) E_IP[part]->setText(text);
}

void ScanOptionsPanel::focusAddressPart(std::size_t part) {
    if (part < E_IP.size()) E_IP[part]->setFocus();
}

QString ScanOptionsPanel::portText() const { return E_Port->text(); }

void ScanOptionsPanel::setPortText(const QString& text) { E_Port->setText(text); }

scanui::CheckedNumber ScanOptionsPanel::appResetByte() const {
    return scanui::appResetByte(CB_Opt_App_Reset->isChecked(), utf8(E_Opt_App_Reset_Byte->text()));
}

void ScanOptionsPanel::fillWired(scanui::WiredScanRequest& request) const {
    request.ScanT = scanBy() == 1 ? scanui::ScanByChoice::SecondaryAddress : scanui::ScanByChoice::PrimaryAddress;
    request.SelHard =
        CB_HardwareType->currentIndex() == 1 ? scanui::HardwareChoice::Serial : scanui::HardwareChoice::Ethernet;
    request.Baud = scanui::baudFromText(utf8(CB_MBus_Baud->currentText()));
    request.Par = std::max(0, CB_MBus_Parity->currentIndex());
    request.AppReset = CB_Opt_App_Reset->isChecked();
    request.SNDNKE = CB_Opt_SND_NKE->isChecked();
    request.CutAfter = scanui::cutAfterFromText(utf8(E_Opt_Cut_After->text()));
    request.FixCField = CB_Opt_Use_Fix_C_Field->isChecked();
    request.FixCFieldValue = static_cast<std::uint8_t>(std::max(0, CB_Opt_Use_Fix_C_Field_Value->currentIndex()));
    request.RemoteTimeout = CB_Opt_Enable_Remote_Scan->isChecked();
}

void ScanOptionsPanel::fillWireless(scanui::WirelessScanRequest& request) const {
    request.wMBus_Mode = scanui::wMBusModeCode(CB_wMBus_Mode->currentIndex());
    request.wMBus_Radio_Channel = std::max(0, CB_wMBus_Radio_Channel->currentIndex());
    request.RemoteTimeout = CB_Opt_Enable_Remote_Scan->isChecked();
}

void ScanOptionsPanel::fillSaveOptions(scan::TSaveConfXML& options, bool wireless) const {
    options.Node_ID_Type = scanBy();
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
}

bool ScanOptionsPanel::checkBcd() const { return CB_Opt_Check_BCD_to_Int->isChecked(); }

// "." in an address part moves on to the next part; in the last part and in the reset byte
// it is ignored.
bool ScanOptionsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        for (std::size_t i = 0; i + 1 < E_IP.size(); ++i)
            if (watched == E_IP[i]) {
                E_IP[i + 1]->setFocus(Qt::TabFocusReason);
                return true;
            }
        if (watched == E_IP[3] || watched == E_Opt_App_Reset_Byte) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cardenor::ui
