#include "update/TFBootTCP.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>
#include <thread>

#include "ui/MessageBox.h"
#include "ui/ProgramLauncher.h"
#include "ui/UiText.h"
#include "update/EthernetUpdateJob.h"
#include "update/IcmpEchoClient.h"
#include "update/IpAddress.h"
#include "update/PingCheck.h"
#include "update/UpdateWidgets.h"
#include "update/UpdaterProgram.h"

namespace cardenor::ui {

TFBootTCP::TFBootTCP(cardenor::AppState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_echo(std::make_shared<IcmpEchoClient>()) {
    setObjectName("TFBootTCP");
    m_code = makeCodeTitle(this, qs(state.SW_Code), 18);
    m_code->setGeometry(12, 6, 200, 30);
    m_description = label(this, "L_Description", QRect(12, 38, 326, 18));

    // Page 1: address and connection check.
    m_page1 = new QWidget(this);
    m_page1->setObjectName("Page1");
    m_page1->setGeometry(0, 60, 350, 173);
    m_addressLabel = label(m_page1, "L_IP_Address", QRect(12, 2, 326, 18));
    static const char* const names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit("0", m_page1);
        field->setObjectName(names[i]);
        field->setGeometry(12 + i * 80, 22, 64, 24);
        field->setAlignment(Qt::AlignCenter);
        if (i < 3) {
            field->installEventFilter(this);
            auto* dot = label(m_page1, "", QRect(78 + i * 80, 22, 12, 24));
            dot->setText(".");
            dot->setAlignment(Qt::AlignCenter);
        }
        m_ip[static_cast<std::size_t>(i)] = field;
    }
    m_pingLabel = label(m_page1, "L_Ping", QRect(12, 54, 326, 18));
    m_ping = button(m_page1, "LbButton1", QRect(12, 76, 85, 28));
    m_pingResult = label(m_page1, "L_Ping_Result", QRect(106, 80, 232, 20));
    QFont bold = m_pingResult->font();
    bold.setBold(true);
    m_pingResult->setFont(bold);
    m_cancel = button(m_page1, "LbButton3", QRect(160, 134, 85, 28));
    m_next = button(m_page1, "LbButton2", QRect(253, 134, 85, 28));
    m_next->setDefault(true);

    // Page 2: what the update writes.
    const auto options = UpdateOptionsPage::create(this, QRect(0, 60, 350, 173));
    m_page2 = options.page;
    m_optionsLabel = options.caption;
    m_firmware = options.firmware;
    m_readFirmware = options.readFirmware;
    m_conf = options.configuration;
    m_readConf = options.readConfiguration;
    m_execute = updateButton(m_page2, "LbButton4", QRect(130, 134, 208, 28));

    connect(m_ping, &QPushButton::clicked, this, &TFBootTCP::LbButton1Click);
    connect(m_next, &QPushButton::clicked, this, &TFBootTCP::LbButton2Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_execute, &QPushButton::clicked, this, &TFBootTCP::LbButton4Click);

    setFixedSize(350, 233);
    showPage(1);
    Set_Lang();
}

TFBootTCP::~TFBootTCP() = default;

void TFBootTCP::setEchoClient(std::shared_ptr<cardenor::EchoClient> client) { m_echo = std::move(client); }

void TFBootTCP::Set_Lang() {
    setWindowTitle(msg(m_state, 57));
    m_description->setText(msg(m_state, 57));
    m_pingLabel->setText(msg(m_state, 59));
    m_ping->setText(msg(m_state, 60));
    m_cancel->setText(msg(m_state, 61));
    m_next->setText(msg(m_state, 62));
    m_optionsLabel->setText(msg(m_state, 63));
    m_firmware->setText(msg(m_state, 64));
    m_readFirmware->setText(msg(m_state, 65));
    m_conf->setText(msg(m_state, 66));
    m_readConf->setText(msg(m_state, 67));
    m_execute->setText(msg(m_state, 68));
}

void TFBootTCP::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFBootTCP::FormShow() {
    showPage(1);
    m_pingResult->clear();
    std::array<int, 4> parts{};
    if (!m_state.Last_IP_Address.empty() && Valid_IP(m_state.Last_IP_Address, parts))
        for (std::size_t i = 0; i < 4; ++i) m_ip[i]->setText(QString::number(parts[i]));
    m_addressLabel->setText(msg(m_state, 58) + qs(EthernetUpdateJob::deviceName(m_state.DeviceType)));
    m_Esegui_Ping = false;
    m_ip[0]->setFocus();
}

// A "." typed in one of the first three address fields moves on to the next field.
bool TFBootTCP::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == ".") {
        for (std::size_t i = 0; i < 3; ++i) {
            if (watched != m_ip[i]) continue;
            QLineEdit* next = m_ip[i + 1];
            if (next->isEnabled() && next->isVisible()) next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFBootTCP::showPage(int page) { showUpdatePage(m_page1, m_page2, m_firmware, page); }

std::string TFBootTCP::addressText() const {
    return utf8(m_ip[0]->text() + "." + m_ip[1]->text() + "." + m_ip[2]->text() + "." + m_ip[3]->text());
}

cardenor::UpdateOptions TFBootTCP::options() const {
    return {m_firmware->isChecked(), m_readFirmware->isChecked(), m_conf->isChecked(), m_readConf->isChecked()};
}

// The echo requests run on a worker thread; the window keeps painting and reacting meanwhile.
void TFBootTCP::LbButton1Click() {
    m_Esegui_Ping = false;
    m_pingResult->clear();
    m_ping->setEnabled(false);
    m_next->setEnabled(false);

    const auto client = m_echo;
    const std::string host = addressText();
    auto outcome = PingCheck::Outcome::Error;
    QEventLoop loop;
    std::thread worker([&loop, &outcome, client, host] {
        try {
            if (client) outcome = PingCheck::run(*client, host);
        } catch (...) {
            outcome = PingCheck::Outcome::Error;
        }
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    m_ping->setEnabled(true);
    m_next->setEnabled(true);
    m_Esegui_Ping = outcome == PingCheck::Outcome::Found;
    QPalette palette = m_pingResult->palette();
    palette.setColor(QPalette::WindowText, m_Esegui_Ping ? QColor(Qt::darkGreen) : QColor(Qt::red));
    m_pingResult->setPalette(palette);
    m_pingResult->setText(msg(m_state, PingCheck::messageIndex(outcome)));
}

void TFBootTCP::LbButton2Click() {
    if (!m_Esegui_Ping) {
        MessageBox::error(this, msg(m_state, 72));
        return;
    }
    showPage(2);
    m_state.Last_IP_Address = addressText();
}

void TFBootTCP::LbButton4Click() {
    if (!EthernetUpdateJob::startsUpdater(m_state.DeviceType)) return;
    const auto updater = EthernetUpdateJob::updaterProgram(m_state.App_Dir);
    if (const auto missing = missingUpdaterText(m_state.Messages, updater); !missing.empty()) {
        MessageBox::error(this, qs(missing));
        return;
    }
    const EthernetUpdateJob::Input job{m_state.DeviceType, addressText(), m_state.Master_Dir, m_state.Project_Dir,
                                       options()};
    const std::string error = EthernetUpdateJob::save(m_state.App_Dir, job);
    if (!error.empty()) {
        MessageBox::error(this, qs(error));
        return;
    }
    ProgramLauncher::Start_Program(this, fromPath(updater), {}, false);
}

}  // namespace cardenor::ui
