// Every page of every dialog fits its window at the default size: no page needs a horizontal
// scroll bar, no control reaches past the window's right or bottom edge, and no caption is cut.
// ctest runs this twice: at 100 % and with QT_SCALE_FACTOR=2.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/TFCardenoreFirmWare.h"
#include "app/TFNew_Project.h"
#include "app/TFOpenConf.h"
#include "base/Settings.h"
#include "network/NetworkModel.h"
#include "network/NewIdEntries.h"
#include "network/TFMeter_Bus.h"
#include "network/TFNewIDNode.h"
#include "options/TFAbout.h"
#include "options/TFSoftOptions.h"
#include "params/TFParGen.h"
#include "support/UiTest.h"
#include "ui/UiText.h"
#include "update/TFBootSer.h"
#include "update/TFBootTCP.h"

namespace fs = std::filesystem;
using cardenor::ui::TFCardenoreFirmWare;

namespace {

// The widget's names from the window down, for the failure messages.
QString pathOf(const QWidget* w, const QWidget* window) {
    QStringList names;
    for (; w && w != window; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
    return names.join('/');
}

bool insideScrolledContent(const QWidget* w, const QWidget* window) {
    for (auto* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QScrollArea*>(p)) return true;
    return false;
}

QString plainText(QString text) { return text.replace("&&", "\x01").remove('&').replace("\x01", "&"); }

// A caption wider than the room its control gives it is cut off on the screen.
bool captionCut(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            label->text().contains('<'))
            return false;
        return label->fontMetrics().horizontalAdvance(plainText(label->text())) > label->contentsRect().width();
    }
    // A push button's caption has the button less its margin and frame (its size hint also holds a
    // minimum width, so a small button with a short glyph is fine); a check box or radio button
    // needs its size hint, the mark and the caption.
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return false;
        const int room = b->width() - b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) -
                         2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        return b->fontMetrics().horizontalAdvance(plainText(b->text())) > room;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty() && b->sizeHint().width() > b->width();
    return false;
}

// What does not fit in window as it is shown now.
QStringList misfits(QWidget* window) {
    QApplication::processEvents();
    QStringList out;
    for (auto* area : window->findChildren<QScrollArea*>())
        if (area->isVisible() && area->horizontalScrollBar()->isVisible())
            out << "horizontal scroll bar on " + pathOf(area, window);
    const QRect room = window->rect();
    for (auto* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || insideScrolledContent(w, window)) continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!room.contains(at))
            out << QStringLiteral("%1 at %2,%3 %4x%5 outside the %6x%7 window")
                       .arg(pathOf(w, window))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height())
                       .arg(room.width())
                       .arg(room.height());
        else if (captionCut(w))
            out << QStringLiteral("caption cut: %1 (%2 wide, hint %3)")
                       .arg(pathOf(w, window))
                       .arg(w->width())
                       .arg(w->sizeHint().width());
    }
    return out;
}

void showAndCheck(QWidget* window, const QString& page) {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto found = misfits(window);
    QVERIFY2(found.isEmpty(), qPrintable(page + ": " + found.join("; ")));
}

}  // namespace

class DialogFitTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    fs::path root() const { return cardenor::ui::toPath(m_dir.path()); }

    // A configuration with a wired node by type, one by position and (on radio models) a
    // wireless node, so that every layout of the editor's pages can be shown.
    void prepareProject(int type) {
        for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
        fs::create_directories(root() / "PROJECTS" / "P" / "bin");
        const std::string variable =
            R"(<Variabile Enable="1" Desc="Energy" Type="0" Fun_Field="0" Dim="2" ModReg="%1" ModScale="0"/>)";
        auto var = [&](int reg) { return QString::fromStdString(variable).arg(reg).toStdString(); };
        std::ofstream(root() / "PROJECTS" / "P" / "M_Bus.xml")
            << "<M-Bus_Network><Nodo Descrizione=\"By type\" ID_Primary=\"1\" MBus_Type=\"1\">" << var(10)
            << "</Nodo><Nodo Descrizione=\"By position\" ID_Primary=\"2\" Var_List_Type=\"1\" MBus_Type=\"1\">"
            << var(20) << "</Nodo><Nodo Descrizione=\"Radio\" MBus_Type=\"0\" wMBus_Add=\"1\">" << var(30)
            << "</Nodo></M-Bus_Network>";
        cardenor::AppState remembered(type);
        remembered.App_Dir = root();
        remembered.Project_Name = "P";
        QVERIFY(cardenor::Save_Setting(remembered).empty());
    }

    void checkMeterBus(TFCardenoreFirmWare& main, int type) {
        auto* editor = main.findChild<cardenor::ui::TFMeter_Bus*>();
        QVERIFY(editor);
        editor->show();
        auto* tree = editor->findChild<QTreeWidget*>("TW");
        auto* pages = editor->findChild<QTabWidget*>("PC_Pages");
        auto* kind = editor->findChild<QComboBox*>("CB_MBus_Type");
        pages->setCurrentIndex(0);
        showAndCheck(editor, QStringLiteral("type %1, Nodes, new node").arg(type));
        if (cardenor::hasWirelessMBus(type)) {
            kind->setCurrentIndex(0);
            showAndCheck(editor, QStringLiteral("type %1, Nodes, wireless").arg(type));
        }
        const QStringList layouts{"by type", "by position", "wireless"};
        for (int node = 0; node < tree->topLevelItem(0)->childCount(); ++node) {
            tree->setCurrentItem(tree->topLevelItem(0)->child(node)->child(0));
            pages->setCurrentIndex(1);
            showAndCheck(editor, QStringLiteral("type %1, Variables, %2").arg(type).arg(layouts.value(node)));
            pages->setCurrentIndex(0);
            showAndCheck(editor, QStringLiteral("type %1, Nodes, %2").arg(type).arg(layouts.value(node)));
        }
        editor->hide();
    }

    void checkPasteDialog(TFCardenoreFirmWare& main, int type) {
        auto* paste = main.findChild<cardenor::ui::TFNewIDNode*>();
        QVERIFY(paste);
        cardenor::TNodo node;
        node.Enable = 1;
        node.Description = "A meter with a rather long description";
        node.MBus_Type = cardenor::hasWirelessMBus(type) ? 0 : 1;
        for (int i = 0; i < 3; ++i) {
            cardenor::TVariabile v;
            v.Description = "Variable " + std::to_string(i);
            node.Var_List.push_back(v);
        }
        const auto accept = [](const cardenor::NewIdEntries&) { return cardenor::CheckResult{}; };
        paste->prepare(cardenor::NewIdEntries::forNode(node, type), accept);
        showAndCheck(paste, QStringLiteral("type %1, paste node").arg(type));
        paste->hide();
        node.MBus_Type = 1;
        paste->prepare(cardenor::NewIdEntries::forNode(node, type), accept);
        showAndCheck(paste, QStringLiteral("type %1, paste wired node").arg(type));
        paste->hide();
        paste->prepare(cardenor::NewIdEntries::forVariable(node.Var_List[0]), accept);
        showAndCheck(paste, QStringLiteral("type %1, paste variable").arg(type));
        paste->hide();
    }

    // The two pages of an update dialog take turns in the same place.
    void checkTwoPages(QDialog* dialog, const QString& what) {
        QVERIFY(dialog);
        dialog->show();
        auto* first = dialog->findChild<QWidget*>("Page1");
        auto* second = dialog->findChild<QWidget*>("Page2");
        QVERIFY(first && second);
        first->setVisible(true);
        second->setVisible(false);
        showAndCheck(dialog, what + ", page 1");
        first->setVisible(false);
        second->setVisible(true);
        showAndCheck(dialog, what + ", page 2");
        dialog->hide();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // 2 when ctest runs the test with QT_SCALE_FACTOR=2.
        const qreal scale =
            qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
        QCOMPARE(qApp->devicePixelRatio(), scale);
    }

    void everyPageOfEveryDialog_data() {
        QTest::addColumn<int>("type");
        for (const int type : {1, 2, 3, 4, 5, 6, 7, 1001, 1007})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }
    void everyPageOfEveryDialog() {
        QFETCH(int, type);
        prepareProject(type);
        TFCardenoreFirmWare main(type, root());
        showAndCheck(&main, QStringLiteral("type %1, main window").arg(type));

        for (auto* dialog : std::initializer_list<QDialog*>{main.findChild<cardenor::ui::TFNew_Project*>(),
                                                            main.findChild<cardenor::ui::TFOpenConf*>(),
                                                            main.findChild<cardenor::ui::TFAbout*>()}) {
            QVERIFY(dialog);
            showAndCheck(dialog, QStringLiteral("type %1, %2").arg(type).arg(dialog->objectName()));
            dialog->hide();
        }

        auto* options = main.findChild<cardenor::ui::TFSoftOptions*>();
        QVERIFY(options);
        options->show();
        auto* optionPages = options->findChild<QTabWidget*>();
        for (int page = 0; optionPages && page < optionPages->count(); ++page) {
            optionPages->setCurrentIndex(page);
            showAndCheck(options, QStringLiteral("type %1, options page %2").arg(type).arg(page + 1));
        }
        options->hide();

        auto* parGen = main.findChild<TFParGen*>();
        QVERIFY(parGen);
        showAndCheck(parGen, QStringLiteral("type %1, Set Communication").arg(type));
        parGen->hide();

        checkMeterBus(main, type);
        checkPasteDialog(main, type);
        checkTwoPages(main.findChild<cardenor::ui::TFBootTCP*>(), QStringLiteral("type %1, Ethernet update").arg(type));
        checkTwoPages(main.findChild<cardenor::ui::TFBootSer*>(), QStringLiteral("type %1, serial update").arg(type));
    }
};

CARDENOR_UI_TEST(DialogFitTest);
#include "DialogFitTest.moc"
