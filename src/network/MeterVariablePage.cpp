#include "network/MeterVariablePage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "network/NetworkCodeTables.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {

template <std::size_t N>
void fill(QComboBox* box, const std::array<std::string_view, N>& entries) {
    for (const auto entry : entries) box->addItem(QString::fromUtf8(entry.data(), static_cast<int>(entry.size())));
}

}  // namespace

MeterVariablePage::MeterVariablePage(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName("P_Variables");
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);

    m_enable = named(new QCheckBox(this), "CB_Var_En");
    m_descLabel = named(new QLabel(this), "L_New_Var_Desc");
    m_desc = named(new QLineEdit(this), "E_New_Var_Desc");
    m_todLabel = named(new QLabel(this), "L_Var_ToD");
    m_tod = named(new QComboBox(this), "CB_Var_ToD");
    m_vifAsciiLabel = named(new QLabel(this), "L_VIF_ASCII");
    m_vifAscii = named(new QLineEdit(this), "E_VIF_ASCII");
    m_ffLabel = named(new QLabel(this), "L_Var_FF");
    m_ff = named(new QComboBox(this), "CB_Var_FF");
    m_dimLabel = named(new QLabel(this), "L_Var_Dim");
    m_dim = named(new QComboBox(this), "CB_Var_Dim");
    m_lengthLabel = named(new QLabel(this), "L_Length");
    m_length = named(new QLineEdit(this), "E_Length");
    m_unitLabel = named(new QLabel(this), "L_Var_Unit");
    m_unit = named(new QComboBox(this), "CB_Var_Unit");
    m_regLabel = named(new QLabel(this), "L_Var_MR");
    m_reg = named(new QLineEdit(this), "E_Var_MR");
    m_scaleLabel = named(new QLabel(this), "L_Scale_MB");
    m_scale = named(new QLineEdit(this), "E_Scale_MB");
    m_stoLabel = named(new QLabel(this), "L_Sto_Num");
    m_sto = named(new QLineEdit(this), "E_Sto_Num");
    m_tariffLabel = named(new QLabel(this), "L_Tariff");
    m_tariff = named(new QLineEdit(this), "E_Tariff");
    m_vifeLabel = named(new QLabel(this), "L_VIFE");
    m_vife = named(new QComboBox(this), "CB_VIFE");

    int row = 0;
    grid->addWidget(m_enable, row++, 0, 1, 2);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {m_descLabel, m_desc},   {m_todLabel, m_tod},       {m_vifAsciiLabel, m_vifAscii}, {m_ffLabel, m_ff},
        {m_dimLabel, m_dim},     {m_lengthLabel, m_length}, {m_unitLabel, m_unit},         {m_regLabel, m_reg},
        {m_scaleLabel, m_scale}, {m_stoLabel, m_sto},       {m_tariffLabel, m_tariff},     {m_vifeLabel, m_vife},
    };
    for (const auto& [label, field] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }

    m_tpGroup = named(new QGroupBox(this), "GB_Time_Point");
    auto* tp = new QGridLayout(m_tpGroup);
    m_tpRegs = named(new QCheckBox(m_tpGroup), "CB_TP_MR");
    tp->addWidget(m_tpRegs, 0, 0, 1, 6);
    static const char* const kTpFields[] = {"E_TP_Year", "E_TP_Month",  "E_TP_Day",
                                            "E_TP_Hour", "E_TP_Minute", "E_TP_Second"};
    for (int i = 0; i < 6; ++i) {
        m_tpLabels[i] = new QLabel(m_tpGroup);
        auto* field = named(new QLineEdit(m_tpGroup), kTpFields[i]);
        field->setMaximumWidth(70);
        if (i == 0) {
            m_tpYear = field;
        } else {
            field->setReadOnly(true);
            m_tpDerived[i - 1] = field;
        }
        tp->addWidget(m_tpLabels[i], 1, i);
        tp->addWidget(field, 2, i);
    }
    grid->addWidget(m_tpGroup, row++, 0, 1, 2);

    m_bcd = named(new QCheckBox(this), "CB_BCDtoINT");
    grid->addWidget(m_bcd, row++, 0, 1, 2);
    auto* both = new QHBoxLayout;
    m_float = named(new QCheckBox(this), "CB_Float");
    m_forceInt32 = named(new QCheckBox(this), "CB_Force_Int32");
    both->addWidget(m_float);
    both->addWidget(m_forceInt32);
    both->addStretch();
    grid->addLayout(both, row++, 0, 1, 2);
    m_postLabel = named(new QLabel(this), "L_PostOpe");
    m_post = named(new QComboBox(this), "CB_PostOpe");
    grid->addWidget(m_postLabel, row, 0);
    grid->addWidget(m_post, row++, 1);
    m_positionLabel = named(new QLabel(this), "L_Position");
    m_position = named(new QLineEdit(this), "E_Position");
    grid->addWidget(m_positionLabel, row, 0);
    grid->addWidget(m_position, row++, 1);
    column->addStretch();

    fill(m_tod, codes::Type_Of_Data);
    fill(m_ff, codes::Function_Field);
    fill(m_dim, codes::Dimension);
    for (int u = 0; u < codes::kUnitEntries; ++u) m_unit->addItem(QString::number(u));
    fill(m_vife, codes::VIFE);
    fill(m_post, codes::Post_Operation);
    // The boxes take the page's width, not their longest entry's: the page fits its panel without a
    // horizontal scroll bar, and the opened lists are as wide as their entries.
    for (auto* box : {m_tod, m_ff, m_dim, m_unit, m_vife, m_post}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    Select_Width_ComboBox(m_tod, 30);
    Select_Width_ComboBox(m_vife, 65);

    connect(m_tod, &QComboBox::currentIndexChanged, this, [this] { CB_Var_ToDChange(); });
    connect(m_vife, &QComboBox::currentIndexChanged, this, [this] { CB_Var_ToDChange(); });
    connect(m_dim, &QComboBox::currentIndexChanged, this, [this] { CB_Var_DimChange(); });
    connect(m_tpYear, &QLineEdit::textChanged, this, [this] { E_TP_YearChange(); });
    setPanel(VariablePanel{});
}

// The drop-down list is made wide enough for its widest entry.
void MeterVariablePage::Select_Width_ComboBox(QComboBox* box, int extra) {
    const QFontMetrics metrics(box->view()->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    int width = widest + 12 + extra;
    if (box->count() > box->maxVisibleItems()) width += box->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (width > box->width()) box->view()->setMinimumWidth(width);
}

void MeterVariablePage::Set_Lang() {
    m_enable->setText(msg(m_state, 152));
    m_descLabel->setText(msg(m_state, 153));
    m_todLabel->setText(msg(m_state, 154));
    m_vifAsciiLabel->setText(msg(m_state, 155));
    m_ffLabel->setText(msg(m_state, 156));
    m_dimLabel->setText(msg(m_state, 157));
    m_lengthLabel->setText(msg(m_state, 158));
    m_unitLabel->setText(msg(m_state, 159));
    m_regLabel->setText(msg(m_state, 160));
    m_scaleLabel->setText(msg(m_state, 161));
    m_stoLabel->setText(msg(m_state, 162));
    m_tariffLabel->setText(msg(m_state, 163));
    m_vifeLabel->setText(msg(m_state, 164));
    m_tpGroup->setTitle(msg(m_state, 165));
    m_tpRegs->setText(msg(m_state, 166));
    for (int i = 0; i < 5; ++i) m_tpLabels[i]->setText(msg(m_state, 167 + i));
    m_tpLabels[5]->setText(QStringLiteral("SS"));
    m_bcd->setText(msg(m_state, 172));
    m_float->setText(msg(m_state, 173));
    m_forceInt32->setText(QStringLiteral("Force Integer 32"));
    m_postLabel->setText(msg(m_state, 345));
    m_positionLabel->setText(msg(m_state, 174));
}

void MeterVariablePage::Sposta_Oggetti_Var(int listType) {
    m_listType = listType;
    const bool byType = listType != 1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_todLabel, m_tod, m_vifAsciiLabel, m_vifAscii, m_ffLabel, m_ff, m_unitLabel,
                                         m_unit, m_stoLabel, m_sto, m_tariffLabel, m_tariff, m_vifeLabel, m_vife})
        w->setVisible(byType);
    m_positionLabel->setVisible(!byType);
    m_position->setVisible(!byType);
    m_postLabel->setVisible(m_postOperationShown);
    m_post->setVisible(m_postOperationShown);
    if (!byType) m_tpGroup->setEnabled(true);
}

void MeterVariablePage::setPostOperationShown(bool shown) {
    m_postOperationShown = shown;
    Sposta_Oggetti_Var(m_listType);
}

void MeterVariablePage::CB_Var_ToDChange() {
    m_vifAscii->setEnabled(m_tod->currentIndex() == codes::kTypeVifAscii);
    if (m_nodeSelected) m_tpGroup->setEnabled(m_listType == 1 || m_tod->currentIndex() == codes::kTypeTimePoint);
}

void MeterVariablePage::CB_Var_DimChange() {
    const bool variable = m_dim->currentIndex() == codes::kDimVariableLength;
    m_length->setEnabled(variable);
    if (variable) m_float->setChecked(false);
    m_float->setEnabled(!variable);
}

void MeterVariablePage::E_TP_YearChange() {
    const auto year = parseInt32(utf8(m_tpYear->text()));
    for (int i = 0; i < 5; ++i)
        m_tpDerived[i]->setText(year && *year > 0 ? QString::number(static_cast<long long>(*year) + i + 1)
                                                  : QStringLiteral("0"));
}

VariablePanel MeterVariablePage::panel() const {
    VariablePanel p;
    p.Enable = m_enable->isChecked();
    p.Description = utf8(m_desc->text());
    p.Type_Of_Data = m_tod->currentIndex();
    p.VIF_ASCII = utf8(m_vifAscii->text());
    p.Function_Field = m_ff->currentIndex();
    p.Dimension = m_dim->currentIndex();
    p.Length = utf8(m_length->text());
    p.Unita = m_unit->currentIndex();
    p.Modbus_Register = utf8(m_reg->text());
    p.Modbus_Scale = utf8(m_scale->text());
    p.Storage_Number = utf8(m_sto->text());
    p.Tariff = utf8(m_tariff->text());
    p.VIFE = m_vife->currentIndex();
    p.TP_Mod_Regs = m_tpRegs->isChecked();
    p.TP_Mod_Year = utf8(m_tpYear->text());
    p.BCDtoINT = m_bcd->isChecked();
    p.Conv_Float = m_float->isChecked();
    p.Force_Int32 = m_forceInt32->isChecked();
    p.Post_Operation = m_post->currentIndex();
    p.Position = utf8(m_position->text());
    return p;
}

void MeterVariablePage::setPanel(const VariablePanel& p) {
    auto choose = [](QComboBox* box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    };
    m_enable->setChecked(p.Enable);
    m_desc->setText(qs(p.Description));
    choose(m_tod, p.Type_Of_Data);
    m_vifAscii->setText(qs(p.VIF_ASCII));
    choose(m_ff, p.Function_Field);
    choose(m_dim, p.Dimension);
    m_length->setText(qs(p.Length));
    choose(m_unit, p.Unita);
    m_reg->setText(qs(p.Modbus_Register));
    m_scale->setText(qs(p.Modbus_Scale));
    m_sto->setText(qs(p.Storage_Number));
    m_tariff->setText(qs(p.Tariff));
    choose(m_vife, p.VIFE);
    m_tpRegs->setChecked(p.TP_Mod_Regs);
    m_tpYear->setText(qs(p.TP_Mod_Year));
    m_bcd->setChecked(p.BCDtoINT);
    m_float->setChecked(p.Conv_Float);
    m_forceInt32->setChecked(p.Force_Int32);
    choose(m_post, p.Post_Operation);
    m_position->setText(qs(p.Position));
    CB_Var_ToDChange();
    CB_Var_DimChange();
    E_TP_YearChange();
}

}  // namespace cardenor::ui
