// The three-way question as the user sees it: its three named buttons, each giving its answer,
// Escape and closing giving Cancel.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "support/UiTest.h"
#include "ui/MessageBox.h"

using cardenor::ui::MessageBox;
using cardenor::ui::MsgAnswer;

class MessageBoxTest : public QObject {
    Q_OBJECT

    // Runs `act` on the box once it is shown.
    static void whenShown(std::function<void(QMessageBox*)> act) {
        QTimer::singleShot(0, [act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                whenShown(act);
                return;
            }
            act(box);
        });
    }
    static QAbstractButton* button(QMessageBox* box, const QString& text) {
        for (auto* b : box->buttons())
            if (b->text() == text) return b;
        return nullptr;
    }

private slots:
    void eachNamedButtonGivesItsAnswer_data() {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("answer");
        QTest::newRow("first") << "Skip Them" << int(MsgAnswer::Yes);
        QTest::newRow("second") << "Add Anyway" << int(MsgAnswer::No);
        QTest::newRow("third") << "Cancel" << int(MsgAnswer::Cancel);
    }
    void eachNamedButtonGivesItsAnswer() {
        QFETCH(QString, pressed);
        QFETCH(int, answer);
        QStringList shown;
        QString text;
        whenShown([&](QMessageBox* box) {
            for (auto* b : box->buttons()) shown << b->text();
            text = box->text();
            QTest::mouseClick(button(box, pressed), Qt::LeftButton);
        });
        const auto got = MessageBox::askThreeWay(nullptr, "Already there:\n- 1", {"Skip Them", "Add Anyway", "Cancel"});
        QCOMPARE(int(got), answer);
        shown.sort();
        QCOMPARE(shown, (QStringList{"Add Anyway", "Cancel", "Skip Them"}));
        QCOMPARE(text, QStringLiteral("Already there:\n- 1"));
    }

    void escapeIsCancelAndEnterTheFirst() {
        whenShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(MessageBox::askThreeWay(nullptr, "q", {"A", "B", "C"}), MsgAnswer::Cancel);
        whenShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(MessageBox::askThreeWay(nullptr, "q", {"A", "B", "C"}), MsgAnswer::Yes);
    }

    // The standard buttons carry the texts of the language in use, and still give their answers.
    void standardButtonsInTheLanguageInUse() {
        MessageBox::setButtonTexts({"OK", "S\u00ec", "No", "Annulla"});
        QStringList shown;
        whenShown([&](QMessageBox* box) {
            for (auto* b : box->buttons()) shown << b->text();
            QTest::mouseClick(button(box, "S\u00ec"), Qt::LeftButton);
        });
        QCOMPARE(MessageBox::askYesNoCancel(nullptr, "q"), MsgAnswer::Yes);
        whenShown([](QMessageBox* box) { QTest::mouseClick(button(box, "Annulla"), Qt::LeftButton); });
        QCOMPARE(MessageBox::askYesNoCancel(nullptr, "q"), MsgAnswer::Cancel);
        whenShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QVERIFY(!MessageBox::askWarning(nullptr, "q"));
        MessageBox::setButtonTexts({});
        shown.sort();
        QCOMPARE(shown, (QStringList{"Annulla", "No", "S\u00ec"}));
    }

    void anInterceptorSeesTheChoices() {
        MessageBox::Shown seen{cardenor::ui::MsgKind::Error, {}, false, {}, {}};
        MessageBox::setInterceptor([&](const MessageBox::Shown& s) {
            seen = s;
            return MsgAnswer::No;
        });
        QCOMPARE(MessageBox::askThreeWay(nullptr, "q", {"A", "B", "C"}), MsgAnswer::No);
        MessageBox::setInterceptor({});
        QCOMPARE(seen.choices, (QStringList{"A", "B", "C"}));
        QVERIFY(seen.withCancel);
        QCOMPARE(seen.kind, cardenor::ui::MsgKind::Warning);
    }
};

CARDENOR_UI_TEST(MessageBoxTest);
#include "MessageBoxTest.moc"
