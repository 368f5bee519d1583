#pragma once

#include <QDialog>
#include <QString>
#include <chrono>
#include <functional>

#include "base/AppState.h"
#include "mbusprotocol/ReceivedTelegram.h"

class QPlainTextEdit;
class QPushButton;

namespace cardenor::ui {

// "Received Telegrams": the telegrams kept for one meter, oldest first, in hexadecimal with each
// record's bytes in brackets (and highlighted) followed by the record's label, for the user to
// read or to copy whole (Copy) and pass on to the meter's manufacturer.
class TFTelegramView : public QDialog {
    Q_OBJECT
public:
    TFTelegramView(const AppState& state, QWidget* parent = nullptr);

    void Set_Lang();

    // Fills the view before it is shown: the meter's line as the result tree writes it, its
    // telegrams, and how to write a telegram's reception time (empty for none).
    void showTelegrams(const QString& meterText, const scan::TelegramHistory& telegrams,
                       const std::function<QString(std::chrono::system_clock::time_point)>& timeText);
    QString text() const;

private:
    void highlightRecords();

    const AppState& m_state;
    QPlainTextEdit* M_Telegrams;
    QPushButton* Btn_CopyTelegrams;
    QPushButton* Btn_Close;
};

}  // namespace cardenor::ui
