#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace cardenor::ui {
namespace {

// One box, whatever it asks: the standard buttons carry the texts of the language in use.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape,
                                const MessageBox::ButtonTexts& names) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    const std::pair<QMessageBox::StandardButton, const QString*> named[] = {{QMessageBox::Ok, &names.ok},
                                                                            {QMessageBox::Yes, &names.yes},
                                                                            {QMessageBox::No, &names.no},
                                                                            {QMessageBox::Cancel, &names.cancel}};
    for (const auto& [which, name] : named)
        if (auto* button = box.button(which)) button->setText(*name);
    if (escape != QMessageBox::NoButton) {
        box.setDefaultButton(escape);
        box.setEscapeButton(escape);
    }
    box.exec();
    return box.standardButton(box.clickedButton());
}

}  // namespace

MessageBox::Interceptor& MessageBox::interceptor() {
    static Interceptor instance;
    return instance;
}

MessageBox::ButtonTexts& MessageBox::buttonTexts() {
    static ButtonTexts texts;
    return texts;
}

void MessageBox::setInterceptor(Interceptor i) { interceptor() = std::move(i); }

void MessageBox::setButtonTexts(const ButtonTexts& texts) { buttonTexts() = texts; }

MsgAnswer MessageBox::show(QWidget* parent, MsgKind kind, const QString& text) {
    const auto& names = buttonTexts();
    const bool question = kind == MsgKind::Warning || kind == MsgKind::Confirmation;
    if (interceptor())
        return interceptor()(
            Shown{kind, text, false, {}, question ? QStringList{names.yes, names.no} : QStringList{names.ok}});

    switch (kind) {
        case MsgKind::Error:
            ask(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::NoButton, names);
            return MsgAnswer::Ok;
        case MsgKind::Information:
            ask(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::NoButton, names);
            return MsgAnswer::Ok;
        case MsgKind::Warning:
        case MsgKind::Confirmation: {
            const auto icon = kind == MsgKind::Warning ? QMessageBox::Warning : QMessageBox::Question;
            return ask(parent, icon, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, names) ==
                           QMessageBox::Yes
                       ? MsgAnswer::Yes
                       : MsgAnswer::No;
        }
    }
    return MsgAnswer::Ok;
}

MsgAnswer MessageBox::askYesNoCancel(QWidget* parent, const QString& text) {
    const auto& names = buttonTexts();
    if (interceptor())
        return interceptor()(Shown{MsgKind::Confirmation, text, true, {}, {names.yes, names.no, names.cancel}});
    const auto answer = ask(parent, QMessageBox::Question, text,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, names);
    if (answer == QMessageBox::Yes) return MsgAnswer::Yes;
    if (answer == QMessageBox::No) return MsgAnswer::No;
    return MsgAnswer::Cancel;
}

MsgAnswer MessageBox::askThreeWay(QWidget* parent, const QString& text, const QStringList& choices) {
    if (interceptor()) return interceptor()(Shown{MsgKind::Warning, text, true, choices, choices});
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
