#include "scanui/TFScanModbusStart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "scanui/ScanEntries.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

TFScanModbusStart::TFScanModbusStart(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFScanModbusStart");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    m_title = named(new QLabel(this), "L_Title");
    QFont big = m_title->font();
    big.setPointSize(16);
    big.setBold(true);
    m_title->setFont(big);
    m_subtitle = named(new QLabel(this), "L_SubTitle");
    m_label = named(new QLabel(this), "L_StartAdd");
    m_edit = named(new QLineEdit(QString::number(m_startModAdd), this), "E_StartModAdd");
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addSpacing(8);
    column->addWidget(m_label);
    column->addWidget(m_edit);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    m_ok = named(new QPushButton(this), "Btn_OK");
    m_cancel = named(new QPushButton(this), "Btn_Cancel");
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TFScanModbusStart::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(360, 200);
    Set_Lang();
}

void TFScanModbusStart::Set_Lang() {
    setWindowTitle(msg(m_state, 500));
    m_title->setText(labelText(m_state, 501));
    m_subtitle->setText(msg(m_state, 502));
    m_label->setText(msg(m_state, 503));
    m_ok->setText(msg(m_state, 504));
    m_cancel->setText(msg(m_state, 505));
}

void TFScanModbusStart::prepare(int suggested, StartCheck check) {
    m_edit->setText(QString::number(suggested));
    m_edit->selectAll();
    m_check = std::move(check);
}

void TFScanModbusStart::okClicked() {
    const auto entry = scanui::startRegister(utf8(m_edit->text()));
    if (entry.error != 0) {
        MessageBox::error(this, msg(m_state, entry.error));
        return;
    }
    if (m_check) {
        if (const auto refused = m_check(entry.value); !refused.empty()) {
            MessageBox::error(this, qs(refused));
            return;
        }
    }
    m_startModAdd = entry.value;
    accept();
}

}  // namespace cardenor::ui
