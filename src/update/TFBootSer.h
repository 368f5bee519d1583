#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/AppState.h"
#include "update/UpdateOptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace cardenor::ui {

// The serial update: the dialog explains how to put the converter into boot mode, lets the user
// pick the serial port and what to write, and starts the model's serial updater with the port,
// the options, the firmware file and the project's "bin" folder as its arguments. Created once
// per run and shown after every successful Update Device; the port list is read again on every
// showing, the option boxes keep their state.
class TFBootSer : public QDialog {
    Q_OBJECT
public:
    using PortSource = std::function<std::vector<std::string>()>;

    explicit TFBootSer(cardenor::AppState& state, QWidget* parent = nullptr);
    ~TFBootSer() override;

    void Set_Lang();

    // Where the port list comes from: EnumPorts() unless a test gives another source.
    void setPortSource(PortSource source);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void update_ComPort();
    void Btn_NextClick();
    void Btn_UpdateClick();
    void showPage(int page);
    cardenor::UpdateOptions options() const;

    cardenor::AppState& m_state;
    PortSource m_ports;

    QLabel* m_code;
    QLabel* m_description;
    QWidget* m_page1;
    QWidget* m_page2;
    std::array<QLabel*, 5> m_steps;
    QComboBox* m_com;
    QPushButton* m_comList;
    QPushButton* m_cancel;
    QPushButton* m_next;
    QLabel* m_optionsLabel;
    QCheckBox* m_firmware;
    QCheckBox* m_readFirmware;
    QCheckBox* m_conf;
    QCheckBox* m_readConf;
    QPushButton* m_update;
};

}  // namespace cardenor::ui
