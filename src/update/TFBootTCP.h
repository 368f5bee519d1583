#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "base/AppState.h"
#include "update/EchoClient.h"
#include "update/UpdateOptions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace cardenor::ui {

// The Ethernet update: the user enters the converter's address, checks that it answers to ping,
// picks what to write, and the dialog writes the job file "Ethernet_Update.xml" beside the
// program and starts the Ethernet updater. Created once per run and shown after every
// successful Update Device; the option boxes keep their state between showings.
class TFBootTCP : public QDialog {
    Q_OBJECT
public:
    explicit TFBootTCP(cardenor::AppState& state, QWidget* parent = nullptr);
    ~TFBootTCP() override;

    void Set_Lang();

    // The echo client of the ping check; an ICMP client unless a test gives another.
    void setEchoClient(std::shared_ptr<cardenor::EchoClient> client);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void LbButton1Click();  // Ping
    void LbButton2Click();  // Next
    void LbButton4Click();  // Execute update
    void showPage(int page);
    std::string addressText() const;
    cardenor::UpdateOptions options() const;

    cardenor::AppState& m_state;
    std::shared_ptr<cardenor::EchoClient> m_echo;
    bool m_Esegui_Ping = false;

    QLabel* m_code;
    QLabel* m_description;
    QWidget* m_page1;
    QWidget* m_page2;
    QLabel* m_addressLabel;
    std::array<QLineEdit*, 4> m_ip;
    QLabel* m_pingLabel;
    QPushButton* m_ping;
    QLabel* m_pingResult;
    QPushButton* m_cancel;
    QPushButton* m_next;
    QLabel* m_optionsLabel;
    QCheckBox* m_firmware;
    QCheckBox* m_readFirmware;
    QCheckBox* m_conf;
    QCheckBox* m_readConf;
    QPushButton* m_execute;
};

}  // namespace cardenor::ui
