#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "base/AppState.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cardenor::ui {

// The per-node start registers of "Save Node Add. Conf.": one row per meter with its start
// register, and whether every node gets a node-state and an identification-number register.
// The rows are preset with starts the caller computes for the ticks; ticking or unticking an
// option presets again every row the user has not changed. OK checks the rows from the first and
// shows the first error only, then asks the caller's check about the starts as a whole (meters
// that would share registers) and shows its refusal.
class TFModbusStartAdd_SD : public QDialog {
    Q_OBJECT
public:
    explicit TFModbusStartAdd_SD(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    // The preset starts for the ticks (node state, identification number), one per meter.
    using StartPresets = std::function<std::vector<int>(bool nodeState, bool identNumber)>;
    // The check of accepted starts with the ticks; an empty text accepts them.
    using StartsCheck = std::function<std::string(const std::vector<int>& starts, bool nodeState, bool identNumber)>;

    // One row per meter, its label in column 0 and its preset start in column 1 (1 without
    // presets). The ticks keep their state.
    void fill(const std::vector<std::string>& meterLabels, StartPresets presets = {}, StartsCheck check = {});
    // Column 1 as the user left it, row by row.
    std::vector<std::string> startCells() const;
    bool En_NodeState() const;
    bool En_IdeNum() const;

private:
    void okClicked();
    void presetAgain();
    std::vector<int> presetsForTicks() const;

    AppState& m_state;
    QLabel* m_title;
    QTableWidget* m_grid;
    QCheckBox* m_nodeState;
    QCheckBox* m_ideNum;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    StartPresets m_presets;
    StartsCheck m_check;
    std::vector<int> m_shownPresets;  // what each row was preset with
};

}  // namespace cardenor::ui
