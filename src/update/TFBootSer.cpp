#include "update/TFBootSer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "base/SerialPorts.h"
#include "ui/MessageBox.h"
#include "ui/ProgramLauncher.h"
#include "ui/UiText.h"
#include "update/SerialUpdateCommand.h"
#include "update/UpdateWidgets.h"
#include "update/UpdaterProgram.h"

namespace cardenor::ui {

TFBootSer::TFBootSer(cardenor::AppState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_ports([] { return cardenor::EnumPorts(); }) {
    setObjectName("TFBootSer");
    m_code = makeCodeTitle(this, qs(state.SW_Code), 18);
    m_code->setGeometry(12, 6, 200, 30);
    m_description = label(this, "L_Description", QRect(12, 38, 326, 18));

    // Page 1: boot-mode instructions and the port.
    m_page1 = new QWidget(this);
    m_page1->setObjectName("Page1");
    m_page1->setGeometry(0, 58, 350, 175);
    static const char* const steps[] = {"L_Steps1", "L_Steps2", "L_Steps3", "L_Steps4", "L_Steps5"};
    const int stepTop[] = {0, 18, 36, 54, 100};  // the port list sits between steps 3 and 4
    for (std::size_t i = 0; i < 5; ++i) m_steps[i] = label(m_page1, steps[i], QRect(12, stepTop[i], 326, 18));
    m_com = new QComboBox(m_page1);
    m_com->setObjectName("CB_Com");
    m_com->setGeometry(30, 74, 220, 24);
    m_com->setEditable(false);
    m_comList = button(m_page1, "Btn_COM_List", QRect(256, 74, 28, 24));
    m_comList->setText(QStringLiteral("\u21BB"));
    m_cancel = button(m_page1, "Btn_Cancel", QRect(160, 138, 85, 28));
    m_next = button(m_page1, "Btn_Next", QRect(253, 138, 85, 28));
    m_next->setDefault(true);

    // Page 2: what the update writes.
    const auto options = UpdateOptionsPage::create(this, QRect(0, 58, 350, 175));
    m_page2 = options.page;
    m_optionsLabel = options.caption;
    m_firmware = options.firmware;
    m_readFirmware = options.readFirmware;
    m_conf = options.configuration;
    m_readConf = options.readConfiguration;
    m_update = updateButton(m_page2, "Btn_Update", QRect(130, 138, 208, 28));

    connect(m_comList, &QPushButton::clicked, this, &TFBootSer::update_ComPort);
    connect(m_next, &QPushButton::clicked, this, &TFBootSer::Btn_NextClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update, &QPushButton::clicked, this, &TFBootSer::Btn_UpdateClick);

    setFixedSize(350, 233);
    showPage(1);
    Set_Lang();
}

TFBootSer::~TFBootSer() = default;

void TFBootSer::setPortSource(PortSource source) { m_ports = std::move(source); }

void TFBootSer::Set_Lang() {
    setWindowTitle(msg(m_state, 73));
    m_description->setText(msg(m_state, 74));
    for (std::size_t i = 0; i < 5; ++i) m_steps[i]->setText(msg(m_state, 75 + static_cast<int>(i)));
    m_comList->setToolTip(msg(m_state, 80));
    m_optionsLabel->setText(msg(m_state, 81));
    m_firmware->setText(msg(m_state, 82));
    m_readFirmware->setText(msg(m_state, 83));
    m_conf->setText(msg(m_state, 84));
    m_readConf->setText(msg(m_state, 85));
    m_cancel->setText(msg(m_state, 86));
    m_next->setText(msg(m_state, 87));
    m_update->setText(msg(m_state, 88));
}

void TFBootSer::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        update_ComPort();
        showPage(1);
    }
    QDialog::showEvent(event);
}

void TFBootSer::update_ComPort() {
    m_com->clear();
    for (const auto& port : m_ports()) {
#ifdef _WIN32
        m_com->addItem("COM" + qs(port));
#else
        m_com->addItem(qs(port));  // the device path, as /dev/ttyUSB0
#endif
    }
    if (m_com->count() > 0) m_com->setCurrentIndex(0);
}

void TFBootSer::showPage(int page) { showUpdatePage(m_page1, m_page2, m_firmware, page); }

void TFBootSer::Btn_NextClick() {
    if (m_com->currentText().isEmpty()) {
        MessageBox::error(this, msg(m_state, 89));
        return;
    }
    showPage(2);
}

cardenor::UpdateOptions TFBootSer::options() const {
    return {m_firmware->isChecked(), m_readFirmware->isChecked(), m_conf->isChecked(), m_readConf->isChecked()};
}

void TFBootSer::Btn_UpdateClick() {
    const auto command =
        cardenor::SerialUpdateCommand::build({m_state.DeviceType, utf8(m_com->currentText()), m_state.App_Dir,
                                              m_state.Master_Dir, m_state.Project_Dir, options()});
    if (!command) return;
    if (const auto missing = missingUpdaterText(m_state.Messages, command->program); !missing.empty()) {
        MessageBox::error(this, qs(missing));
        return;
    }
    QStringList arguments;
    for (const auto& argument : command->arguments) arguments << qs(argument);
    ProgramLauncher::Start_Program(this, fromPath(command->program), arguments, false);
}

}  // namespace cardenor::ui
