#pragma once

#include <QDialog>

#include "base/AppState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cardenor::ui {

// The first Modbus register of a network appended to an existing document. OK accepts a
// number 1..65535 into StartModAdd; anything else gives message 506 and the dialog stays.
class TFScanModbusStart : public QDialog {
    Q_OBJECT
public:
    explicit TFScanModbusStart(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    int StartModAdd() const { return m_startModAdd; }

private:
    void okClicked();

    AppState& m_state;
    int m_startModAdd = 1;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_label;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
