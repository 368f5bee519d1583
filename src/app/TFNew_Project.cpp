#include "app/TFNew_Project.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"
#include "base/Workspace.h"

namespace cardenor::ui {

TFNew_Project::TFNew_Project(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFNew_Project");
    auto* code = makeCodeTitle(this, qs(state.SW_Code), 18);
    code->setGeometry(12, 8, 200, 32);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName("L_Subtitle");
    m_subtitle->setGeometry(12, 42, 300, 20);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName("L_New_Proj");
    m_prompt->setGeometry(12, 70, 300, 20);
    m_name = new QLineEdit(this);
    m_name->setObjectName("E_New_Proj");
    m_name->setGeometry(12, 92, 307, 24);
    m_ok = new QPushButton(this);
    m_ok->setObjectName("Btn_OK");
    m_ok->setGeometry(140, 126, 85, 28);
    m_ok->setDefault(true);  // Enter in the name field acts as OK
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("Btn_Cancel");
    m_cancel->setGeometry(234, 126, 85, 28);
    connect(m_ok, &QPushButton::clicked, this, &TFNew_Project::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(331, 162);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    setWindowTitle(msg(m_state, 25));
    m_subtitle->setText(msg(m_state, 26));
    m_prompt->setText(msg(m_state, 27));
    m_ok->setText(msg(m_state, 28));
    m_cancel->setText(msg(m_state, 29));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    m_name->clear();
    m_name->setFocus();
    QDialog::showEvent(event);
}

void TFNew_Project::okClicked() {
    if (const int error = createProject(m_state, utf8(m_name->text())); error != 0) {
        MessageBox::error(this, msg(m_state, error));
        return;
    }
    accept();
}

}  // namespace cardenor::ui
