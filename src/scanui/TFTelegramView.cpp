#include "scanui/TFTelegramView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "scanui/TelegramHexText.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

TFTelegramView::TFTelegramView(const AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFTelegramView");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    M_Telegrams = named(new QPlainTextEdit(this), "M_Telegrams");
    M_Telegrams->setReadOnly(true);
    M_Telegrams->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Telegrams->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(M_Telegrams, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_CopyTelegrams = named(new QPushButton(this), "Btn_CopyTelegrams");
    Btn_Close = named(new QPushButton(this), "Btn_Close");
    Btn_Close->setDefault(true);
    buttons->addWidget(Btn_CopyTelegrams);
    buttons->addWidget(Btn_Close);
    column->addLayout(buttons);
    connect(Btn_CopyTelegrams, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(M_Telegrams->toPlainText()); });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    resize(860, 520);
    Set_Lang();
}

void TFTelegramView::Set_Lang() {
    setWindowTitle(msg(m_state, 794));
    Btn_CopyTelegrams->setText(msg(m_state, 795));
    Btn_Close->setText(msg(m_state, 665));
}

void TFTelegramView::showTelegrams(const QString& meterText, const scan::TelegramHistory& telegrams,
                                   const std::function<QString(std::chrono::system_clock::time_point)>& timeText) {
    QString text = meterText + QLatin1Char('\n');
    int number = 0;
    for (const auto& telegram : telegrams) {
        if (!telegram) continue;
        text += QStringLiteral("\n#%1").arg(++number);
        const QString when = timeText(telegram->when);
        if (!when.isEmpty()) text += QStringLiteral("  ") + when;
        if (telegram->decrypted) text += QStringLiteral("  (") + msg(m_state, 453) + QLatin1Char(')');
        text += QLatin1Char('\n') + qs(scanui::telegramHexText(*telegram));
    }
    M_Telegrams->setPlainText(text);
    highlightRecords();
}

QString TFTelegramView::text() const { return M_Telegrams->toPlainText(); }

// The bytes of each record, from its "[" to its "]", on a light background.
void TFTelegramView::highlightRecords() {
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    format.setBackground(QColor(255, 240, 170));
    for (QTextBlock block = M_Telegrams->document()->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        const int open = line.indexOf(QLatin1Char('['));
        const int close = line.indexOf(QLatin1Char(']'), open + 1);
        if (open < 0 || close < 0) continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);
        mark.cursor.setPosition(block.position() + open);
        mark.cursor.setPosition(block.position() + close + 1, QTextCursor::KeepAnchor);
        mark.format = format;
        marks << mark;
    }
    M_Telegrams->setExtraSelections(marks);
}

}  // namespace cardenor::ui
