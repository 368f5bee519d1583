#pragma once

#include <QDialog>

#include "base/AppState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cardenor::ui {

// The key of an encrypted wireless meter: a borderless strip with one edit of 32 hexadecimal
// characters (typed in upper case). OK closes it only for a complete, valid key.
class TFInsertKeyWireless : public QDialog {
    Q_OBJECT
public:
    explicit TFInsertKeyWireless(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    // Shows the meter's key now (empty when it has none), selected so that typing replaces it.
    void prepare(const QString& key = QString());
    // The key as typed (valid after OK).
    QString keyText() const;

private:
    void okClicked();

    AppState& m_state;
    QLabel* m_label;
    QLineEdit* E_Key;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
