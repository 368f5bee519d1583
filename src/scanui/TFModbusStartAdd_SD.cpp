#include "scanui/TFModbusStartAdd_SD.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "scanui/ScanEntries.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {
constexpr int kStartColumn = 1;
}

TFModbusStartAdd_SD::TFModbusStartAdd_SD(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFModbusStartAdd_SD");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(makeCodeTitle(this, qs(state.SW_Code), 16));
    m_title = named(new QLabel(this), "L_Title");
    column->addWidget(m_title);

    m_grid = named(new QTableWidget(0, 2, this), "ASG_ModStartAdd");
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 200);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Arrows move between the cells; Tab leaves the grid for the ticks and the buttons.
    m_grid->setTabKeyNavigation(false);
    column->addWidget(m_grid, 1);

    m_nodeState = named(new QCheckBox(this), "CB_En_NodeState");
    m_ideNum = named(new QCheckBox(this), "CB_En_IdeNum");
    column->addWidget(m_nodeState);
    column->addWidget(m_ideNum);

    auto* buttons = new QHBoxLayout;
    m_ok = named(new QPushButton(this), "Btn_OK");
    m_cancel = named(new QPushButton(this), "Btn_Cancel");
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true);  // Enter is OK
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFModbusStartAdd_SD::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nodeState, &QCheckBox::toggled, this, &TFModbusStartAdd_SD::presetAgain);
    connect(m_ideNum, &QCheckBox::toggled, this, &TFModbusStartAdd_SD::presetAgain);
    resize(420, 420);
    Set_Lang();
}

void TFModbusStartAdd_SD::Set_Lang() {
    setWindowTitle(msg(m_state, 700));
    m_title->setText(msg(m_state, 701));
    m_grid->setHorizontalHeaderLabels({msg(m_state, 704), msg(m_state, 705)});
    m_nodeState->setText(msg(m_state, 702));
    m_ideNum->setText(msg(m_state, 703));
    m_ok->setText(msg(m_state, 706));
    m_cancel->setText(msg(m_state, 707));
}

void TFModbusStartAdd_SD::fill(const std::vector<std::string>& meterLabels, StartPresets presets, StartsCheck check) {
    m_presets = std::move(presets);
    m_check = std::move(check);
    m_grid->clearContents();
    m_grid->setRowCount(static_cast<int>(meterLabels.size()));
    m_shownPresets = presetsForTicks();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        auto* label = new QTableWidgetItem(qs(meterLabels[static_cast<std::size_t>(row)]));
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(row, 0, label);
        m_grid->setItem(row, kStartColumn,
                        new QTableWidgetItem(QString::number(m_shownPresets[static_cast<std::size_t>(row)])));
    }
}

std::vector<int> TFModbusStartAdd_SD::presetsForTicks() const {
    const auto rows = static_cast<std::size_t>(m_grid->rowCount());
    auto presets = m_presets ? m_presets(En_NodeState(), En_IdeNum()) : std::vector<int>();
    presets.resize(rows, 1);
    return presets;
}

void TFModbusStartAdd_SD::presetAgain() {
    if (!m_presets) return;
    m_grid->setCurrentItem(nullptr);  // a cell being edited keeps what the user typed
    const auto presets = presetsForTicks();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const auto r = static_cast<std::size_t>(row);
        auto* item = m_grid->item(row, kStartColumn);
        if (item && r < m_shownPresets.size() && item->text() == QString::number(m_shownPresets[r]))
            item->setText(QString::number(presets[r]));
    }
    m_shownPresets = presets;
}

std::vector<std::string> TFModbusStartAdd_SD::startCells() const {
    std::vector<std::string> cells;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const auto* item = m_grid->item(row, kStartColumn);
        cells.push_back(item ? utf8(item->text()) : std::string());
    }
    return cells;
}

bool TFModbusStartAdd_SD::En_NodeState() const { return m_nodeState->isChecked(); }

bool TFModbusStartAdd_SD::En_IdeNum() const { return m_ideNum->isChecked(); }

void TFModbusStartAdd_SD::okClicked() {
    // A cell still being edited counts with what the user typed.
    m_grid->setCurrentItem(nullptr);
    if (const auto error = scanui::checkNodeStartCells(startCells(), m_state.Messages)) {
        MessageBox::error(this, qs(error->text));
        return;
    }
    if (m_check) {
        std::vector<int> starts;
        for (const auto& cell : startCells()) starts.push_back(scanui::nodeStartValue(cell));
        if (const auto refused = m_check(starts, En_NodeState(), En_IdeNum()); !refused.empty()) {
            MessageBox::error(this, qs(refused));
            return;
        }
    }
    accept();
}

}  // namespace cardenor::ui
