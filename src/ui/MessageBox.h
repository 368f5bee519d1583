#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace cardenor::ui {

enum class MsgKind { Error, Warning, Confirmation, Information };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// The one place where windows show a message box. Error and Information boxes have an OK
// button; Warning and Confirmation boxes ask Yes or No, or Yes, No or Cancel when the box says
// so. Tests install an interceptor that sees every box instead of the user and answers it.
class MessageBox {
public:
    struct Shown {
        MsgKind kind;
        QString text;
        bool withCancel = false;  // a question that also offers Cancel
        QStringList choices;      // a question with named answers: their texts, in order
        QStringList buttons;      // the buttons' texts as the user reads them, in order
    };
    // The texts of the standard buttons in the language in use; Qt's own are English.
    struct ButtonTexts {
        QString ok = QStringLiteral("OK");
        QString yes = QStringLiteral("Yes");
        QString no = QStringLiteral("No");
        QString cancel = QStringLiteral("Cancel");
    };
    using Interceptor = std::function<MsgAnswer(const Shown&)>;

    static MsgAnswer show(QWidget* parent, MsgKind kind, const QString& text);
    static void error(QWidget* parent, const QString& text) { show(parent, MsgKind::Error, text); }
    // A Yes/No question with the warning icon; true when the user answers Yes.
    static bool askWarning(QWidget* parent, const QString& text) {
        return show(parent, MsgKind::Warning, text) == MsgAnswer::Yes;
    }
    static bool askConfirmation(QWidget* parent, const QString& text) {
        return show(parent, MsgKind::Confirmation, text) == MsgAnswer::Yes;
    }

    // A Yes/No/Cancel question with the confirmation icon; closing the box counts as Cancel.
    static MsgAnswer askYesNoCancel(QWidget* parent, const QString& text);

    // A question with three answers named by `choices` (the first is the default), for choices
    // that Yes and No do not name well: the first answers Yes, the second No, the third Cancel;
    // closing the box counts as Cancel.
    static MsgAnswer askThreeWay(QWidget* parent, const QString& text, const QStringList& choices);

    static void setInterceptor(Interceptor interceptor);
    static void setButtonTexts(const ButtonTexts& texts);

private:
    static Interceptor& interceptor();
    static ButtonTexts& buttonTexts();
};

}  // namespace cardenor::ui
