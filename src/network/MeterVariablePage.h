#pragma once

#include <QWidget>
#include <array>

#include "base/AppState.h"
#include "network/VariablePanel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace cardenor::ui {

// The "Variables" page of the network editor, laid out for the list type of the node
// ("By Type" or "By Position"). It shows a VariablePanel and gives back what the user typed.
class MeterVariablePage : public QWidget {
    Q_OBJECT
public:
    MeterVariablePage(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    VariablePanel panel() const;
    void setPanel(const VariablePanel& panel);
    // Lays the page out for a node's list type (0 "By Type", 1 "By Position").
    void Sposta_Oggetti_Var(int listType);
    void setPostOperationShown(bool shown);
    // Whether a node is selected: the time-point group follows the field rules only then.
    void setNodeSelected(bool selected) { m_nodeSelected = selected; }
    // The rules of "Type of Data", "VIFE" and "Dimension (bit)".
    void CB_Var_ToDChange();
    void CB_Var_DimChange();
    void E_TP_YearChange();

private:
    void Select_Width_ComboBox(QComboBox* box, int extra);

    AppState& m_state;
    int m_listType = 0;
    bool m_nodeSelected = false;
    bool m_postOperationShown = true;

    QCheckBox* m_enable;
    QLabel* m_descLabel;
    QLineEdit* m_desc;
    QLabel* m_todLabel;
    QComboBox* m_tod;
    QLabel* m_vifAsciiLabel;
    QLineEdit* m_vifAscii;
    QLabel* m_ffLabel;
    QComboBox* m_ff;
    QLabel* m_dimLabel;
    QComboBox* m_dim;
    QLabel* m_lengthLabel;
    QLineEdit* m_length;
    QLabel* m_unitLabel;
    QComboBox* m_unit;
    QLabel* m_regLabel;
    QLineEdit* m_reg;
    QLabel* m_scaleLabel;
    QLineEdit* m_scale;
    QLabel* m_stoLabel;
    QLineEdit* m_sto;
    QLabel* m_tariffLabel;
    QLineEdit* m_tariff;
    QLabel* m_vifeLabel;
    QComboBox* m_vife;
    QGroupBox* m_tpGroup;
    QCheckBox* m_tpRegs;
    std::array<QLabel*, 6> m_tpLabels{};
    QLineEdit* m_tpYear;
    std::array<QLineEdit*, 5> m_tpDerived{};
    QCheckBox* m_bcd;
    QCheckBox* m_float;
    QCheckBox* m_forceInt32;
    QLabel* m_postLabel;
    QComboBox* m_post;
    QLabel* m_positionLabel;
    QLineEdit* m_position;
};

}  // namespace cardenor::ui
