#pragma once

#include <QDialog>

#include "base/AppState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cardenor::ui {

// Creates a configuration folder (with its "bin" folder) and makes it the active one.
class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    explicit TFNew_Project(AppState& state, QWidget* parent = nullptr);
    void Set_Lang();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();

    AppState& m_state;
    QLabel* m_subtitle;
    QLabel* m_prompt;
    QLineEdit* m_name;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
