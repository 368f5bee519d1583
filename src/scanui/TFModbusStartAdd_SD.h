#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "base/AppState.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cardenor::ui {

// The per-node start registers of "Save Node Add. Conf.": one row per meter with its start
// register (preset 1), and whether every node gets a node-state and an identification-number
// register. OK checks the rows from the first and shows the first error only.
class TFModbusStartAdd_SD : public QDialog {
    Q_OBJECT
public:
    explicit TFModbusStartAdd_SD(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    // One row per meter, its label in column 0 and "1" in column 1. The ticks keep their state.
    void fill(const std::vector<std::string>& meterLabels);
    // Column 1 as the user left it, row by row.
    std::vector<std::string> startCells() const;
    bool En_NodeState() const;
    bool En_IdeNum() const;

private:
    void okClicked();

    AppState& m_state;
    QLabel* m_title;
    QTableWidget* m_grid;
    QCheckBox* m_nodeState;
    QCheckBox* m_ideNum;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
