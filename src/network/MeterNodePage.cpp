#include "network/MeterNodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/IdentificationText.h"
#include "common/NumberText.h"
#include "network/NetworkCodeTables.h"
#include "network/NetworkModel.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {

template <std::size_t N>
void fill(QComboBox* box, const std::array<std::string_view, N>& entries) {
    for (const auto entry : entries) box->addItem(QString::fromUtf8(entry.data(), static_cast<int>(entry.size())));
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setMaximumWidth(180);
    return e;
}

QString hexByte(unsigned value) {
    return "0x" + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// The wireless address as printed on the meter ("87654321"); a text that is no address as it is.
QString shownAddress(const std::string& stored) {
    const auto id = identificationFromNumberText(stored);
    return id ? qs(identificationText(*id)) : qs(stored);
}

// A key byte as on the key sheet ("0x2B"); a text that is no byte as it is.
QString shownKeyByte(const std::string& stored) {
    const auto value = parseInt32(stored);
    return value && *value >= 0 && *value <= 255 ? hexByte(static_cast<unsigned>(*value)) : qs(stored);
}

// What the user typed for the address: the 8 digits as printed become "0x" and the 8 digits (the
// document's number text for the same 4 bytes); any other text is kept and checked as typed.
std::string typedAddress(const QString& text) {
    const std::string typed = utf8(text);
    const std::string trimmed = utf8(text.trimmed());
    if (trimmed.size() == 8) {
        if (const auto id = identificationFromTyped(trimmed)) return "0x" + identificationText(*id);
    }
    return typed;
}

}  // namespace

MeterNodePage::MeterNodePage(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_wirelessModel(hasWirelessMBus(state.DeviceType)) {
    setObjectName("P_Nodes");
    auto* column = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    m_enable = named(new QCheckBox(this), "CB_Node_En");
    m_descLabel = named(new QLabel(this), "L_New_Node_Desc");
    m_desc = named(new QLineEdit(this), "E_New_Node_Desc");
    m_typeLabel = named(new QLabel(this), "L_MBus_Type");
    m_type = named(new QComboBox(this), "CB_MBus_Type");
    head->addWidget(m_enable, 0, 0, 1, 2);
    head->addWidget(m_descLabel, 1, 0);
    head->addWidget(m_desc, 1, 1);
    head->addWidget(m_typeLabel, 2, 0);
    head->addWidget(m_type, 2, 1);
    column->addLayout(head);

    // Wired fields.
    m_wired = named(new QWidget(this), "P_Wired_Node");
    auto* wired = new QGridLayout(m_wired);
    wired->setContentsMargins(0, 0, 0, 0);
    m_primary = named(new QRadioButton(m_wired), "RB_ID_Primary");
    m_pri = edit(m_wired, "E_New_Node_ID_Pri");
    m_secondary = named(new QRadioButton(m_wired), "RB_ID_Secondary");
    m_sec = edit(m_wired, "E_New_Node_ID_Sec");
    m_primary->setChecked(true);
    m_stateLabel = named(new QLabel(m_wired), "L_Node_State");
    m_nodeState = edit(m_wired, "E_Node_State");
    m_identLabel = named(new QLabel(m_wired), "L_Iden");
    m_ident = edit(m_wired, "E_Iden");
    m_bcd = named(new QCheckBox(m_wired), "CB_BCDtoINT_IN");
    m_swapLabel = named(new QLabel(m_wired), "L_Swap_IN");
    m_swap = named(new QComboBox(m_wired), "CB_Swap_IN");
    m_sndNke = named(new QCheckBox(m_wired), "CB_SND_NKE");
    m_resetApp = named(new QCheckBox(m_wired), "CB_Reset_App");
    m_varTypeLabel = named(new QLabel(m_wired), "L_Var_Type");
    m_varType = named(new QComboBox(m_wired), "CB_Var_Type");
    m_cutRow = new QWidget(m_wired);
    auto* cut = new QHBoxLayout(m_cutRow);
    cut->setContentsMargins(0, 0, 0, 0);
    m_cutLabel = named(new QLabel(m_cutRow), "L_Cut_After");
    m_cut = named(new QComboBox(m_cutRow), "CB_Cut_After");
    m_framesLabel = named(new QLabel(m_cutRow), "L_Frames");
    cut->addWidget(m_cutLabel);
    cut->addWidget(m_cut);
    cut->addWidget(m_framesLabel);
    cut->addStretch();
    int row = 0;
    wired->addWidget(m_primary, row, 0);
    wired->addWidget(m_pri, row++, 1);
    wired->addWidget(m_secondary, row, 0);
    wired->addWidget(m_sec, row++, 1);
    wired->addWidget(m_stateLabel, row, 0);
    wired->addWidget(m_nodeState, row++, 1);
    wired->addWidget(m_identLabel, row, 0);
    wired->addWidget(m_ident, row++, 1);
    wired->addWidget(m_bcd, row++, 0, 1, 2);
    wired->addWidget(m_swapLabel, row, 0);
    wired->addWidget(m_swap, row++, 1);
    wired->addWidget(m_sndNke, row++, 0, 1, 2);
    wired->addWidget(m_resetApp, row++, 0, 1, 2);
    wired->addWidget(m_varTypeLabel, row, 0);
    wired->addWidget(m_varType, row++, 1);
    wired->addWidget(m_cutRow, row++, 0, 1, 2);
    column->addWidget(m_wired);

    // Wireless panel.
    m_wireless = named(new QWidget(this), "P_wMBus_Node");
    auto* radio = new QGridLayout(m_wireless);
    radio->setContentsMargins(0, 0, 0, 0);
    m_manIdLabel = named(new QLabel(m_wireless), "L_wMBus_ManID");
    m_manId = edit(m_wireless, "E_wMBus_ManID");
    m_addLabel = named(new QLabel(m_wireless), "L_wMBus_Add");
    m_add = edit(m_wireless, "E_wMBus_Add");
    m_verLabel = named(new QLabel(m_wireless), "L_wMBus_Ver");
    m_ver = edit(m_wireless, "E_wMBus_Ver");
    m_devTypeLabel = named(new QLabel(m_wireless), "L_wMBus_DevType");
    m_devType = edit(m_wireless, "E_wMBus_DevType");
    m_enKey = named(new QCheckBox(m_wireless), "CB_wMBus_EnKey");
    row = 0;
    radio->addWidget(m_manIdLabel, row, 0);
    radio->addWidget(m_manId, row++, 1);
    radio->addWidget(m_addLabel, row, 0);
    radio->addWidget(m_add, row++, 1);
    radio->addWidget(m_verLabel, row, 0);
    radio->addWidget(m_ver, row++, 1);
    radio->addWidget(m_devTypeLabel, row, 0);
    radio->addWidget(m_devType, row++, 1);
    radio->addWidget(m_enKey, row++, 0, 1, 2);
    auto* keys = new QWidget(m_wireless);
    auto* keyGrid = new QGridLayout(keys);
    keyGrid->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 16; ++k) {
        m_keyLabels[k] = new QLabel(keys);
        m_keyLabels[k]->setObjectName(QStringLiteral("L_wMBus_K%1").arg(k + 1));
        m_keys[k] = new QLineEdit(keys);
        m_keys[k]->setObjectName(QStringLiteral("E_wMBus_K%1").arg(k + 1));
        m_keys[k]->setMaximumWidth(48);
        keyGrid->addWidget(m_keyLabels[k], k / 4, (k % 4) * 2);
        keyGrid->addWidget(m_keys[k], k / 4, (k % 4) * 2 + 1);
    }
    radio->addWidget(keys, row++, 0, 1, 2);
    m_wStateLabel = named(new QLabel(m_wireless), "L_wMBus_NodeState");
    m_wState = edit(m_wireless, "E_wMBus_NodeState");
    m_wIdentLabel = named(new QLabel(m_wireless), "L_wMBus_Ident");
    m_wIdent = edit(m_wireless, "E_wMBus_Ident");
    m_wRssiLabel = named(new QLabel(m_wireless), "L_wMBus_RSSI");
    m_wRssi = edit(m_wireless, "E_wMBus_RSSI");
    m_wAccessLabel = named(new QLabel(m_wireless), "L_wMBus_Access_Number");
    m_wAccess = edit(m_wireless, "E_wMBus_Access_Number");
    m_wBcd = named(new QCheckBox(m_wireless), "CB_wMBus_Conv_BCD");
    m_wSwapLabel = named(new QLabel(m_wireless), "L_wMBus_Swap_Ident");
    m_wSwap = named(new QComboBox(m_wireless), "CB_wMBus_Swap_Ident");
    m_wVarListLabel = named(new QLabel(m_wireless), "L_wMBus_VarList");
    m_wVarList = named(new QComboBox(m_wireless), "CB_wMBus_VarList");
    radio->addWidget(m_wStateLabel, row, 0);
    radio->addWidget(m_wState, row++, 1);
    radio->addWidget(m_wIdentLabel, row, 0);
    radio->addWidget(m_wIdent, row++, 1);
    radio->addWidget(m_wRssiLabel, row, 0);
    radio->addWidget(m_wRssi, row++, 1);
    radio->addWidget(m_wAccessLabel, row, 0);
    radio->addWidget(m_wAccess, row++, 1);
    radio->addWidget(m_wBcd, row++, 0, 1, 2);
    radio->addWidget(m_wSwapLabel, row, 0);
    radio->addWidget(m_wSwap, row++, 1);
    radio->addWidget(m_wVarListLabel, row, 0);
    radio->addWidget(m_wVarList, row++, 1);
    column->addWidget(m_wireless);

    // Manufacturer-specific data: below the wired fields, or below the wireless panel.
    m_msd = named(new QWidget(this), "P_MSD");
    auto* msd = new QGridLayout(m_msd);
    msd->setContentsMargins(0, 0, 0, 0);
    m_msdLabel = named(new QLabel(m_msd), "L_Manu_Spec_Data");
    m_msdReg = edit(m_msd, "E_Manu_Spec_Data");
    m_msdLengthLabel = named(new QLabel(m_msd), "L_MSD_Length");
    m_msdLength = edit(m_msd, "E_MSD_Length");
    m_msdOffsetLabel = named(new QLabel(m_msd), "L_MSD_Offset");
    m_msdOffset = edit(m_msd, "E_MSD_Offset");
    msd->addWidget(m_msdLabel, 0, 0);
    msd->addWidget(m_msdReg, 0, 1);
    msd->addWidget(m_msdLengthLabel, 1, 0);
    msd->addWidget(m_msdLength, 1, 1);
    msd->addWidget(m_msdOffsetLabel, 2, 0);
    msd->addWidget(m_msdOffset, 2, 1);
    column->addWidget(m_msd);

    m_accessRow = new QWidget(this);
    auto* access = new QGridLayout(m_accessRow);
    access->setContentsMargins(0, 0, 0, 0);
    m_accessLabel = named(new QLabel(m_accessRow), "L_Access_Number");
    m_access = edit(m_accessRow, "E_Access_Number");
    access->addWidget(m_accessLabel, 0, 0);
    access->addWidget(m_access, 0, 1);
    column->addWidget(m_accessRow);
    column->addStretch();

    fill(m_swap, codes::Swap_Ident);
    fill(m_wSwap, codes::Swap_Ident);
    fill(m_varType, codes::Var_List_Type);
    fill(m_wVarList, codes::Var_List_Type);
    for (int i = 1; i <= codes::kCutAfterEntries; ++i) m_cut->addItem(QString::number(i));

    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { applyMBusType(); });
    connect(m_keys[0], &QLineEdit::textEdited, this, [this](const QString& text) { spreadKey(text); });
    Nodes_Move_Elements();
}

void MeterNodePage::Nodes_Move_Elements() {
    m_typeLabel->setVisible(m_wirelessModel);
    m_type->setVisible(m_wirelessModel);
    applyMBusType();
}

void MeterNodePage::Set_Lang() {
    m_enable->setText(msg(m_state, 134));
    m_descLabel->setText(msg(m_state, 135));
    m_typeLabel->setText(msg(m_state, 298));
    {
        const QSignalBlocker quiet(m_type);
        m_type->clear();
        m_type->addItem(msg(m_state, 299));
        m_type->addItem(msg(m_state, 300));
        m_type->setCurrentIndex(0);
    }
    m_primary->setText(msg(m_state, 136));
    m_secondary->setText(msg(m_state, 137));
    m_stateLabel->setText(msg(m_state, 138));
    m_identLabel->setText(msg(m_state, 139));
    m_bcd->setText(msg(m_state, 140));
    m_swapLabel->setText(msg(m_state, 141));
    m_sndNke->setText(msg(m_state, 142));
    m_resetApp->setText(msg(m_state, 143));
    m_varTypeLabel->setText(msg(m_state, 144));
    m_cutLabel->setText(msg(m_state, 145));
    m_framesLabel->setText(msg(m_state, 146));
    m_msdLabel->setText(msg(m_state, 147));
    m_msdLengthLabel->setText(msg(m_state, 148));
    m_msdOffsetLabel->setText(msg(m_state, 149));
    m_accessLabel->setText(msg(m_state, 378));
    m_manIdLabel->setText(msg(m_state, 301));
    m_addLabel->setText(msg(m_state, 302));
    m_verLabel->setText(msg(m_state, 303));
    m_devTypeLabel->setText(msg(m_state, 304));
    m_enKey->setText(msg(m_state, 305));
    for (int k = 0; k < 16; ++k) m_keyLabels[k]->setText(msg(m_state, 306 + k));
    m_wStateLabel->setText(msg(m_state, 138));
    m_wIdentLabel->setText(msg(m_state, 139));
    m_wRssiLabel->setText(QStringLiteral("RSSI"));
    m_wAccessLabel->setText(msg(m_state, 379));
    m_wBcd->setText(msg(m_state, 140));
    m_wSwapLabel->setText(msg(m_state, 141));
    m_wVarListLabel->setText(msg(m_state, 144));
    applyMBusType();
}

bool MeterNodePage::wirelessSelected() const { return m_wirelessModel && m_type->currentIndex() == 0; }

void MeterNodePage::setOptionalFieldsShown(bool shown) {
    m_optionalShown = shown;
    applyMBusType();
}

void MeterNodePage::applyMBusType() {
    const bool wireless = wirelessSelected();
    m_wired->setVisible(!wireless);
    m_wireless->setVisible(wireless);
    m_cutRow->setVisible(m_optionalShown);
    m_msd->setVisible(m_optionalShown);
    m_accessRow->setVisible(m_optionalShown && !wireless);
}

QString MeterNodePage::selectedAddressText() const { return m_secondary->isChecked() ? m_sec->text() : m_pri->text(); }

void MeterNodePage::spreadKey(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 32) return;
    std::array<unsigned, 16> bytes{};
    for (int k = 0; k < 16; ++k) {
        bool ok = false;
        bytes[static_cast<std::size_t>(k)] = digits.mid(2 * k, 2).toUInt(&ok, 16);
        if (!ok) return;
    }
    for (int k = 0; k < 16; ++k) m_keys[k]->setText(hexByte(bytes[static_cast<std::size_t>(k)]));
}

NodePanel MeterNodePage::panel() const {
    NodePanel p;
    p.Enable = m_enable->isChecked();
    p.Description = utf8(m_desc->text());
    p.MBus_Type = m_wirelessModel ? m_type->currentIndex() : 1;
    p.Node_ID_Type = m_secondary->isChecked() ? 1 : 0;
    p.Node_Pri = utf8(m_pri->text());
    p.Node_Sec = utf8(m_sec->text());
    p.Node_State = utf8(m_nodeState->text());
    p.Ident_Num = utf8(m_ident->text());
    p.BCDtoINT_IN = m_bcd->isChecked();
    p.Swap_Ident = m_swap->currentIndex();
    p.Send_SNK = m_sndNke->isChecked();
    p.Reset_App = m_resetApp->isChecked();
    p.Var_List_Type = m_varType->currentIndex();
    p.Cut_After = m_cut->currentIndex();
    p.Manufacturer_Spec = utf8(m_msdReg->text());
    p.MSD_Length = utf8(m_msdLength->text());
    p.MSD_Offset = utf8(m_msdOffset->text());
    p.Access_Number = utf8(m_access->text());
    p.wMBus_ManID = utf8(m_manId->text());
    p.wMBus_Add = m_add->text() == m_addShown.shown ? m_addShown.stored : typedAddress(m_add->text());
    p.wMBus_Ver = utf8(m_ver->text());
    p.wMBus_DevType = utf8(m_devType->text());
    p.wMBus_En_Key = m_enKey->isChecked();
    for (int k = 0; k < 16; ++k) {
        const ShownText& shown = m_keyShown[static_cast<std::size_t>(k)];
        p.wMBus_Key[k] = m_keys[k]->text() == shown.shown ? shown.stored : utf8(m_keys[k]->text());
    }
    p.wMBus_NodeState = utf8(m_wState->text());
    p.wMBus_Ident = utf8(m_wIdent->text());
    p.wMBus_RSSI = utf8(m_wRssi->text());
    p.wMBus_Access_Number = utf8(m_wAccess->text());
    p.wMBus_Conv_BCD = m_wBcd->isChecked();
    p.wMBus_Swap_Ident = m_wSwap->currentIndex();
    p.wMBus_VarList = m_wVarList->currentIndex();
    return p;
}

void MeterNodePage::setPanel(const NodePanel& p) {
    auto choose = [](QComboBox* box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    };
    m_enable->setChecked(p.Enable);
    m_desc->setText(qs(p.Description));
    if (m_wirelessModel) choose(m_type, p.MBus_Type);
    (p.Node_ID_Type == 1 ? m_secondary : m_primary)->setChecked(true);
    m_pri->setText(qs(p.Node_Pri));
    m_sec->setText(qs(p.Node_Sec));
    m_nodeState->setText(qs(p.Node_State));
    m_ident->setText(qs(p.Ident_Num));
    m_bcd->setChecked(p.BCDtoINT_IN);
    choose(m_swap, p.Swap_Ident);
    m_sndNke->setChecked(p.Send_SNK);
    m_resetApp->setChecked(p.Reset_App);
    choose(m_varType, p.Var_List_Type);
    choose(m_cut, p.Cut_After);
    m_msdReg->setText(qs(p.Manufacturer_Spec));
    m_msdLength->setText(qs(p.MSD_Length));
    m_msdOffset->setText(qs(p.MSD_Offset));
    m_access->setText(qs(p.Access_Number));
    m_manId->setText(qs(p.wMBus_ManID));
    m_addShown = {p.wMBus_Add, shownAddress(p.wMBus_Add)};
    m_add->setText(m_addShown.shown);
    m_ver->setText(qs(p.wMBus_Ver));
    m_devType->setText(qs(p.wMBus_DevType));
    m_enKey->setChecked(p.wMBus_En_Key);
    for (int k = 0; k < 16; ++k) {
        ShownText& shown = m_keyShown[static_cast<std::size_t>(k)];
        shown = {p.wMBus_Key[k], shownKeyByte(p.wMBus_Key[k])};
        m_keys[k]->setText(shown.shown);
    }
    m_wState->setText(qs(p.wMBus_NodeState));
    m_wIdent->setText(qs(p.wMBus_Ident));
    m_wRssi->setText(qs(p.wMBus_RSSI));
    m_wAccess->setText(qs(p.wMBus_Access_Number));
    m_wBcd->setChecked(p.wMBus_Conv_BCD);
    choose(m_wSwap, p.wMBus_Swap_Ident);
    choose(m_wVarList, p.wMBus_VarList);
    applyMBusType();
}

}  // namespace cardenor::ui
