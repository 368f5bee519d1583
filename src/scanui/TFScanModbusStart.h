#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "base/AppState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cardenor::ui {

// The first Modbus register of a network appended to an existing document. OK accepts a
// number 1..65535 into StartModAdd; anything else gives message 506 and the dialog stays. A
// number the network cannot take (the new meters would share registers with it) is refused with
// the reason the check gives, and the dialog stays as well.
class TFScanModbusStart : public QDialog {
    Q_OBJECT
public:
    explicit TFScanModbusStart(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    int StartModAdd() const { return m_startModAdd; }
    // Before showing: the register the edit offers, and the check of a start in range (an empty
    // text accepts it).
    using StartCheck = std::function<std::string(int start)>;
    void prepare(int suggested, StartCheck check);

private:
    void okClicked();

    AppState& m_state;
    int m_startModAdd = 1;
    StartCheck m_check;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_label;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
