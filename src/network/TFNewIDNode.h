#pragma once

#include <QDialog>
#include <functional>

#include "base/AppState.h"
#include "network/CheckMessage.h"
#include "network/NewIdEntries.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace cardenor::ui {

// The paste dialog: new address and registers for a pasted node, or new registers for a
// pasted variable. Its OK closes the dialog only when the entries pass their check.
class TFNewIDNode : public QDialog {
    Q_OBJECT
public:
    using Checker = std::function<CheckResult(const NewIdEntries&)>;

    TFNewIDNode(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    // Prepares the dialog for one paste: Form_Type 1 (wired node), 2 (variable), 3 (wireless node).
    void prepare(const NewIdEntries& entries, Checker checker);
    // What the user entered (valid after OK).
    NewIdEntries entries() const;
    int Form_Type() const { return m_entries.Form_Type; }

private:
    void okClicked();
    void fillGrid();

    AppState& m_state;
    NewIdEntries m_entries;
    Checker m_checker;

    QLabel* m_title;
    QRadioButton* m_primary;
    QLineEdit* m_pri;
    QRadioButton* m_secondary;
    QLineEdit* m_sec;
    QLabel* m_addLabel;
    QLineEdit* m_add;
    QLabel* m_stateLabel;
    QLineEdit* m_nodeState;
    QLabel* m_identLabel;
    QLineEdit* m_ident;
    QLabel* m_rssiLabel;
    QLineEdit* m_rssi;
    QLabel* m_gridLabel;
    QTableWidget* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
