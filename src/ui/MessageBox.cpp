#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace cardenor::ui {

MessageBox::Interceptor& MessageBox::interceptor() {
    static Interceptor instance;
    return instance;
}

void MessageBox::setInterceptor(Interceptor i) { interceptor() = std::move(i); }

MsgAnswer MessageBox::show(QWidget* parent, MsgKind kind, const QString& text) {
    if (interceptor()) return interceptor()(Shown{kind, text, false, {}});

    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
        case MsgKind::Error:
            QMessageBox::critical(parent, title, text, QMessageBox::Ok);
            return MsgAnswer::Ok;
        case MsgKind::Information:
            QMessageBox::information(parent, title, text, QMessageBox::Ok);
            return MsgAnswer::Ok;
        case MsgKind::Warning:
            return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                       ? MsgAnswer::Yes
                       : MsgAnswer::No;
        case MsgKind::Confirmation:
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                       ? MsgAnswer::Yes
                       : MsgAnswer::No;
    }
    return MsgAnswer::Ok;
}

MsgAnswer MessageBox::askYesNoCancel(QWidget* parent, const QString& text) {
    if (interceptor()) return interceptor()(Shown{MsgKind::Confirmation, text, true, {}});
    const auto answer =
        QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return MsgAnswer::Yes;
    if (answer == QMessageBox::No) return MsgAnswer::No;
    return MsgAnswer::Cancel;
}

MsgAnswer MessageBox::askThreeWay(QWidget* parent, const QString& text, const QStringList& choices) {
    if (interceptor()) return interceptor()(Shown{MsgKind::Warning, text, true, choices});
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
    auto* first = box.addButton(choices.value(0), QMessageBox::YesRole);
    auto* second = box.addButton(choices.value(1), QMessageBox::NoRole);
    auto* third = box.addButton(choices.value(2), QMessageBox::RejectRole);
    box.setDefaultButton(first);
    box.setEscapeButton(third);
    box.exec();
    if (box.clickedButton() == first) return MsgAnswer::Yes;
    if (box.clickedButton() == second) return MsgAnswer::No;
    return MsgAnswer::Cancel;
}

}  // namespace cardenor::ui
