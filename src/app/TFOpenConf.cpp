#include "app/TFOpenConf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/UiText.h"
#include "ui/WidgetNames.h"
#include "base/Workspace.h"

namespace cardenor::ui {

TFOpenConf::TFOpenConf(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFOpenConf");
    auto* code = makeCodeTitle(this, qs(state.SW_Code), 18);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName("L_Subtitle");
    m_listLabel = new QLabel(this);
    m_listLabel->setObjectName("L_List_Conf");
    m_list = new QListWidget(this);
    m_list->setObjectName("LB_Conf");
    m_ok = new QPushButton(this);
    m_ok->setObjectName("Btn_OK");
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("Btn_Cancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_listLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString& text) { Name_Conf = text; });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    setWindowTitle(msg(m_state, 33));
    m_subtitle->setText(msg(m_state, 34));
    m_listLabel->setText(msg(m_state, 35));
    m_ok->setText(msg(m_state, 36));
    m_cancel->setText(msg(m_state, 37));
}

void TFOpenConf::showEvent(QShowEvent* event) {
    const auto names = listConfigurations(m_state);
    m_list->clear();
    for (const auto& name : names) m_list->addItem(qs(name));
    Name_Conf.clear();
    const int selected = preselectConfiguration(names, m_state);
    if (selected >= 0) m_list->setCurrentRow(selected);
    QDialog::showEvent(event);
}

}  // namespace cardenor::ui
