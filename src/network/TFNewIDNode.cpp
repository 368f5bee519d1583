#include "network/TFNewIDNode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {

constexpr int kIndexColumn = 1;

}  // namespace

TFNewIDNode::TFNewIDNode(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFNewIDNode");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* code = named(new QLabel(qs(state.SW_Code), this), "L_SW_Code");
    QFont big = code->font();
    big.setPointSize(16);
    big.setBold(true);
    code->setFont(big);
    m_title = named(new QLabel(this), "L_Title");
    column->addWidget(code);
    column->addWidget(m_title);

    auto* fields = new QGridLayout;
    m_primary = named(new QRadioButton(this), "RB_ID_Primary");
    m_pri = named(new QLineEdit(this), "E_New_Node_ID_Pri");
    m_secondary = named(new QRadioButton(this), "RB_ID_Secondary");
    m_sec = named(new QLineEdit(this), "E_New_Node_ID_Sec");
    m_primary->setChecked(true);
    m_addLabel = named(new QLabel(this), "L_wMBus_Add");
    m_add = named(new QLineEdit(this), "E_wMBus_Add");
    m_stateLabel = named(new QLabel(this), "L_MR_NodeState");
    m_nodeState = named(new QLineEdit(this), "E_MR_NodeState");
    m_identLabel = named(new QLabel(this), "L_MR_IdentNum");
    m_ident = named(new QLineEdit(this), "E_MR_IdentNum");
    m_rssiLabel = named(new QLabel(this), "L_wMBus_RSSI");
    m_rssi = named(new QLineEdit(this), "E_wMBus_RSSI");
    int row = 0;
    fields->addWidget(m_primary, row, 0);
    fields->addWidget(m_pri, row++, 1);
    fields->addWidget(m_secondary, row, 0);
    fields->addWidget(m_sec, row++, 1);
    fields->addWidget(m_addLabel, row, 0);
    fields->addWidget(m_add, row++, 1);
    fields->addWidget(m_stateLabel, row, 0);
    fields->addWidget(m_nodeState, row++, 1);
    fields->addWidget(m_identLabel, row, 0);
    fields->addWidget(m_ident, row++, 1);
    fields->addWidget(m_rssiLabel, row, 0);
    fields->addWidget(m_rssi, row++, 1);
    column->addLayout(fields);

    m_gridLabel = named(new QLabel(this), "L_MR_Var");
    m_grid = named(new QTableWidget(0, 3, this), "ASG_MR_Var");
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Desc. Reg."), QStringLiteral("Index"), QStringLiteral("Description Variable")});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 150);
    m_grid->setColumnWidth(1, 90);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    column->addWidget(m_gridLabel);
    column->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_ok = named(new QPushButton(this), "Btn_OK");
    m_cancel = named(new QPushButton(this), "Btn_Cancel");
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFNewIDNode::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(520, 560);
    Set_Lang();
}

void TFNewIDNode::Set_Lang() {
    const bool variable = m_entries.Form_Type == 2;
    setWindowTitle(msg(m_state, variable ? 258 : 257));
    m_title->setText(msg(m_state, variable ? 260 : 259));
    m_primary->setText(msg(m_state, 263));
    m_secondary->setText(msg(m_state, 264));
    m_addLabel->setText(msg(m_state, 342));
    m_stateLabel->setText(msg(m_state, 265));
    m_identLabel->setText(msg(m_state, 266));
    m_rssiLabel->setText(msg(m_state, 376));
    m_gridLabel->setText(msg(m_state, 267));
    m_ok->setText(msg(m_state, 261));
    m_cancel->setText(msg(m_state, 262));
    fillGrid();
}

void TFNewIDNode::prepare(const NewIdEntries& entries, Checker checker) {
    m_entries = entries;
    m_checker = std::move(checker);
    const int form = entries.Form_Type;
    for (QWidget* w : std::initializer_list<QWidget*>{m_primary, m_pri, m_secondary, m_sec}) w->setVisible(form == 1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_addLabel, m_add, m_rssiLabel, m_rssi}) w->setVisible(form == 3);
    for (QWidget* w : std::initializer_list<QWidget*>{m_stateLabel, m_nodeState, m_identLabel, m_ident})
        w->setVisible(form != 2);
    (entries.Node_ID_Type == 1 ? m_secondary : m_primary)->setChecked(true);
    m_pri->setText(qs(entries.Node_Pri));
    m_sec->setText(qs(entries.Node_Sec));
    m_add->setText(qs(entries.wMBus_Add));
    m_nodeState->setText(qs(entries.Node_State));
    m_ident->setText(qs(entries.Ident_Num));
    m_rssi->setText(qs(entries.RSSI));
    Set_Lang();
}

// Three rows per variable: register, scale and time-point register; only "Index" is editable.
void TFNewIDNode::fillGrid() {
    auto cell = [](const QString& text, bool editable) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        return item;
    };
    const auto& blocks = m_entries.blocks;
    m_grid->clearContents();
    if (blocks.empty()) {
        m_grid->setRowCount(1);  // a copy without variables gives one empty row
        for (int c = 0; c < 3; ++c) m_grid->setItem(0, c, cell(QString(), false));
        return;
    }
    m_grid->setRowCount(static_cast<int>(blocks.size() * 3));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& b = blocks[i];
        const std::string* values[] = {&b.Modbus_Register, &b.Modbus_Scale, &b.TP_Mod_Year};
        for (int r = 0; r < 3; ++r) {
            const int row = static_cast<int>(i * 3) + r;
            m_grid->setItem(row, 0, cell(msg(m_state, 252 + r), false));
            m_grid->setItem(row, kIndexColumn, cell(qs(*values[r]), true));
            m_grid->setItem(row, 2, cell(qs(b.Description), false));
        }
    }
}

NewIdEntries TFNewIDNode::entries() const {
    NewIdEntries e = m_entries;
    e.Node_ID_Type = m_secondary->isChecked() ? 1 : 0;
    e.Node_Pri = utf8(m_pri->text());
    e.Node_Sec = utf8(m_sec->text());
    e.wMBus_Add = utf8(m_add->text());
    e.Node_State = utf8(m_nodeState->text());
    e.Ident_Num = utf8(m_ident->text());
    e.RSSI = utf8(m_rssi->text());
    auto text = [this](int row) {
        const auto* item = m_grid->item(row, kIndexColumn);
        return item ? utf8(item->text()) : std::string();
    };
    for (std::size_t i = 0; i < e.blocks.size(); ++i) {
        const int row = static_cast<int>(i * 3);
        e.blocks[i].Modbus_Register = text(row);
        e.blocks[i].Modbus_Scale = text(row + 1);
        e.blocks[i].TP_Mod_Year = text(row + 2);
    }
    return e;
}

void TFNewIDNode::okClicked() {
    // A cell still being edited counts with what the user typed.
    m_grid->setCurrentItem(nullptr);
    const auto result = m_checker ? m_checker(entries()) : CheckResult{};
    for (const auto& m : result.messages) MessageBox::error(this, qs(m.text));
    if (result.ok) accept();
}

}  // namespace cardenor::ui
