#pragma once

#include <QDialog>

#include "base/AppState.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace cardenor::ui {

// Lists the configurations in PROJECTS and lets the user choose one.
class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(AppState& state, QWidget* parent = nullptr);
    void Set_Lang();

    QString Name_Conf;  // the entry selected when OK is pressed; empty with an empty list

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppState& m_state;
    QLabel* m_subtitle;
    QLabel* m_listLabel;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
