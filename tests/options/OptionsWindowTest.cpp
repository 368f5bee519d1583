// The options dialog, the about box and the update check, driven from the main window.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "base/Settings.h"
#include "app/TFCardenoreFirmWare.h"
#include "ui/UiText.h"
#include "options/TFAbout.h"
#include "options/TFSoftOptions.h"
#include "options/VersionFetcher.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiTest.h"

namespace fs = std::filesystem;
using cardenor::ui::TFCardenoreFirmWare;
using cardenor::ui::TFSoftOptions;

namespace {
void click(QWidget& w, const char* name) {
    auto* button = w.findChild<QPushButton*>(name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void onOptions(std::function<void(TFSoftOptions*)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<TFSoftOptions*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "options did not open");
        act(dialog);
        if (dialog->isVisible()) dialog->reject();  // a failed check must not leave the dialog open
    });
}

bool shown(QWidget* dialog, const QString& name) { return dialog->findChild<QWidget*>(name)->isVisibleTo(dialog); }
}  // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    fs::path root() const { return cardenor::ui::toPath(m_dir.path()); }
    void writeLanguage(const std::string& name, const std::string& text = "") {
        fs::create_directories(root() / "LANGUAGE");
        std::ofstream(root() / "LANGUAGE" / (name + ".lng"), std::ios::binary) << text;
    }

private slots:
    void init() {
        for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
        cardenor::ui::VersionFetcher::setInterceptor({});
    }

    void sevenLanguagesMakeTwoPages() {
        for (const char* n : {"A", "b", "C", "d", "E", "f", "G"}) writeLanguage(n);
        std::ofstream(root() / "LANGUAGE" / "DefaultFlag.bmp") << "";
        TFCardenoreFirmWare w(7, root());
        onOptions([](TFSoftOptions* d) {
            QCOMPARE(d->findChild<QLabel*>("L_Page_Lang")->text(), QString("Page 1 / 2"));
            QVERIFY(!shown(d, "Btn_Prev"));
            QVERIFY(shown(d, "Btn_Next"));
            QCOMPARE(d->findChild<QPushButton*>("L_L4")->text(), QString("d"));
            QVERIFY(shown(d, "I_L1"));  // DefaultFlag.bmp stands in for a missing flag
            click(*d, "Btn_Next");
            QCOMPARE(d->findChild<QLabel*>("L_Page_Lang")->text(), QString("Page 2 / 2"));
            QVERIFY(shown(d, "L_L1"));
            QCOMPARE(d->findChild<QPushButton*>("L_L1")->text(), QString("G"));
            for (const char* hidden : {"L_L2", "L_L6", "Btn_Next"}) QVERIFY2(!shown(d, hidden), hidden);
            QVERIFY(shown(d, "Btn_Prev"));
            click(*d, "Btn_Next");  // no page 3: stays
            QCOMPARE(d->Show_Page, 2);
            d->reject();
        });
        click(w, "Btn_Opz");
    }

    void noLanguageFiles() {
        TFCardenoreFirmWare w(7, root());
        onOptions([](TFSoftOptions* d) {
            QCOMPARE(d->findChild<QLabel*>("L_Page_Lang")->text(), QString("Page 1 / 0"));
            QVERIFY(!shown(d, "L_L1"));
            QCOMPARE(d->findChild<QLabel*>("L_Sel_Lang")->text(), QString("Selected Language : English"));
            d->reject();
        });
        click(w, "Btn_Opz");
    }

    void pickLanguageThenOkSavesIt() {
        writeLanguage("English");
        writeLanguage("Italiano", "STR0 = Inizio\r\nSTR42 = Lingua selezionata : \xB6\r\nSTR54 = Cambiare da \xB6\r\n");
        cardenor::test::MessageBoxRecorder boxes;
        boxes.answers = {cardenor::ui::MsgAnswer::Yes};
        TFCardenoreFirmWare w(7, root());
        onOptions([&boxes, &w](TFSoftOptions* d) {
            click(*d, "L_L2");
            QCOMPARE(boxes.last(), QString("Do you want to change the Language from English to Italiano?"));
            QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Inizio"));  // at once
            QCOMPARE(d->findChild<QLabel*>("L_Sel_Lang")->text(), QString("Lingua selezionata : Italiano"));
            QCOMPARE(w.state().Language, std::string("English"));  // stored only with OK
            click(*d, "Btn_OK");
        });
        click(w, "Btn_Opz");
        QCOMPARE(w.state().Language, std::string("Italiano"));
        cardenor::AppState saved(7);
        saved.App_Dir = root();
        cardenor::readSettings(saved);
        QCOMPARE(saved.Language, std::string("Italiano"));  // saved as soon as OK closes the dialog
    }

    void answeringNoOrCancelKeepsLanguage() {
        writeLanguage("Italiano", "STR0 = Inizio\r\n");
        cardenor::test::MessageBoxRecorder boxes;
        boxes.answers = {cardenor::ui::MsgAnswer::No, cardenor::ui::MsgAnswer::Yes};
        TFCardenoreFirmWare w(7, root());
        onOptions([&w](TFSoftOptions* d) {
            click(*d, "L_L1");
            QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Begin"));
            click(*d, "L_L1");
            QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Inizio"));
            click(*d, "Btn_Cancel");
        });
        click(w, "Btn_Opz");
        QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Begin"));
        QCOMPARE(w.state().Language, std::string("English"));
    }

    void internetOptionsEnableRulesAndTimer() {
        TFCardenoreFirmWare w(7, root());
        QVERIFY(!w.updateTimer()->isActive());
        onOptions([](TFSoftOptions* d) {
            d->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
            auto* internet = d->findChild<QCheckBox*>("CB_En_Con");
            auto* atStart = d->findChild<QCheckBox*>("CB_Update");
            auto* check = d->findChild<QPushButton*>("Btn_Check_Update");
            QVERIFY(!atStart->isEnabled());
            QVERIFY(!check->isEnabled());
            QTest::mouseClick(internet, Qt::LeftButton, {}, QPoint(5, internet->height() / 2));
            QVERIFY(atStart->isEnabled());
            QVERIFY(!check->isEnabled());
            QTest::mouseClick(atStart, Qt::LeftButton, {}, QPoint(5, atStart->height() / 2));
            QVERIFY(check->isEnabled());
            click(*d, "Btn_OK");
        });
        click(w, "Btn_Opz");
        QVERIFY(w.state().Enable_Internet && w.state().Enable_Update);
        QVERIFY(w.updateTimer()->isActive());
        QCOMPARE(w.updateTimer()->interval(), 60000);
    }

    void manualAndTimedVersionCheck() {
        QString asked;
        QString answer = "VER. 1.524";
        cardenor::ui::VersionFetcher::setInterceptor([&](const QString& url) {
            asked = url;
            return answer;
        });
        TFCardenoreFirmWare w(7, root());
        onOptions([](TFSoftOptions* d) {
            d->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
            d->findChild<QCheckBox*>("CB_En_Con")->click();
            d->findChild<QCheckBox*>("CB_Update")->click();
            click(*d, "Btn_Check_Update");
            auto* result = d->findChild<QLabel*>("LL_Check_Update");
            QVERIFY(result->isVisible());
            QVERIFY(result->text().contains("New Version Available. Click Here for more Details"));
            QVERIFY(result->text().contains("/Home/download/download.asp#HD83270"));
            d->reject();
        });
        click(w, "Btn_Opz");
        QVERIFY(asked.endsWith("/home/download/GetversionSW.asp?nomesw=SW83270"));

        w.show();
        w.Timer_UpdateTimer();
        QVERIFY(w.findChild<QLabel*>("LL_Update")->isVisible());
        QCOMPARE(w.updateTimer()->interval(), 7200000);
        answer = "VER. 0.000";
        w.Timer_UpdateTimer();
        QVERIFY(!w.findChild<QLabel*>("LL_Update")->isVisible());
    }

    void secondBrandHasNoConnectionPageNorLink() {
        for (int type : {1001, 1007}) {
            TFCardenoreFirmWare w(type, root());
            onOptions([](TFSoftOptions* d) {
                QCOMPARE(d->findChild<QTabWidget*>("PC_Options")->count(), 1);
                QVERIFY(!d->findChild<QCheckBox*>("CB_En_Con"));
                d->reject();
            });
            click(w, "Btn_Opz");
            auto* about = w.findChild<cardenor::ui::TFAbout*>();
            QVERIFY(!about->findChild<QLabel*>("LL_Web")->isVisibleTo(about));
        }
        TFCardenoreFirmWare w(7, root());
        auto* about = w.findChild<cardenor::ui::TFAbout*>();
        QVERIFY(about->findChild<QLabel*>("LL_Web")->isVisibleTo(about));
        QCOMPARE(about->findChild<QLabel*>("L_Version")->text(), QString("Version :1.523"));
        QCOMPARE(about->windowTitle(), QString("About..."));
    }

    void titleFollowsTheLanguage() {
        fs::create_directories(root() / "LANGUAGE");
        for (const char* file : {"English.lng", "Italiano.lng"})
            fs::copy_file(fs::path(CARDENOR_SOURCE_DIR) / "data" / "LANGUAGE" / file, root() / "LANGUAGE" / file);
        cardenor::test::MessageBoxRecorder boxes;
        boxes.answers = {cardenor::ui::MsgAnswer::Yes, cardenor::ui::MsgAnswer::Yes, cardenor::ui::MsgAnswer::Yes};
        const QString english("Tarvix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave");
        const QString italian("Tarvix - Configuratore SW83270 - wM-Bus / M-Bus / Modbus TCP Slave");
        TFCardenoreFirmWare w(7, root());
        QCOMPARE(w.windowTitle(), english);
        onOptions([&w, &english, &italian](TFSoftOptions* d) {
            click(*d, "L_L2");  // Italiano
            QCOMPARE(w.windowTitle(), italian);
            click(*d, "L_L1");  // back to English
            QCOMPARE(w.windowTitle(), english);
            click(*d, "L_L2");
            click(*d, "Btn_OK");
        });
        click(w, "Btn_Opz");
        QCOMPARE(w.windowTitle(), italian);
        TFCardenoreFirmWare restarted(7, root());  // the saved language titles the next start
        QCOMPARE(restarted.windowTitle(), italian);
    }
};

CARDENOR_UI_TEST(OptionsWindowTest);
#include "OptionsWindowTest.moc"
