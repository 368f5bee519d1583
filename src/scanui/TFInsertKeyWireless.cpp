#include "scanui/TFInsertKeyWireless.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "scanui/ScanEntries.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

TFInsertKeyWireless::TFInsertKeyWireless(AppState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_state(state) {
    setObjectName("TFInsertKeyWireless");
    setModal(true);
    setFixedSize(481, 47);
    setAutoFillBackground(true);

    m_label = named(new QLabel(this), "L_Key");
    E_Key = named(new QLineEdit(this), "E_Key");
    E_Key->setMaxLength(32);
    E_Key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_ok = named(new QPushButton(this), "Btn_OK");
    m_cancel = named(new QPushButton(this), "Btn_Cancel");
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);

    m_label->setGeometry(6, 13, 106, 21);
    E_Key->setGeometry(114, 12, 241, 23);
    m_ok->setGeometry(361, 11, 55, 25);
    m_cancel->setGeometry(420, 11, 55, 25);

    // Whatever is typed or pasted reads in upper case.
    connect(E_Key, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int cursor = E_Key->cursorPosition();
        E_Key->setText(upper);
        E_Key->setCursorPosition(cursor);
    });
    connect(m_ok, &QPushButton::clicked, this, &TFInsertKeyWireless::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFInsertKeyWireless::Set_Lang() {
    m_label->setText(msg(m_state, 600));
    m_ok->setText(msg(m_state, 601));
    m_cancel->setText(msg(m_state, 602));
}

void TFInsertKeyWireless::prepare(const QString& key) {
    E_Key->setText(key);
    E_Key->selectAll();
    E_Key->setFocus();
}

QString TFInsertKeyWireless::keyText() const { return E_Key->text(); }

void TFInsertKeyWireless::okClicked() {
    const int error = scanui::wirelessKeyError(utf8(E_Key->text()));
    if (error != 0) {
        MessageBox::error(this, msg(m_state, error));
        return;
    }
    accept();
}

}  // namespace cardenor::ui
