// The main window and the configuration dialogs, driven as a user would.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/TFCardenoreFirmWare.h"
#include "app/TFNew_Project.h"
#include "app/TFOpenConf.h"
#include "base/Settings.h"
#include "i18n/LanguageFile.h"
#include "scanui/TFScanDecode.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiTest.h"
#include "ui/UiText.h"

namespace fs = std::filesystem;
using cardenor::ui::TFCardenoreFirmWare;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `act` on the modal dialog that the next click opens.
template <typename Dialog>
void whenModalOpens(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "expected dialog did not open");
        act(dialog);
        if (dialog->isVisible()) dialog->reject();  // a failed check must not leave the dialog open
    });
}

QString boxLine(TFCardenoreFirmWare& w, int line) {
    return w.findChild<QLabel*>(QString("L_Conf_Line%1").arg(line))->text();
}

void click(QWidget& w, const char* name) {
    auto* button = w.findChild<QPushButton*>(name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    fs::path root() const { return cardenor::ui::toPath(m_dir.path()); }

    // Writes the Cardenor.xml that a previous run would have left.
    bool rememberSettings(const std::function<void(cardenor::AppState&)>& edit) const {
        cardenor::AppState remembered(7);
        remembered.App_Dir = root();
        edit(remembered);
        return cardenor::Save_Setting(remembered).empty();
    }

    // The shipped Italian language file, an empty project "P" and settings that open it in Italian.
    bool projectPInItalian() {
        fs::create_directories(root() / "LANGUAGE");
        fs::copy_file(fs::path(CARDENOR_SOURCE_DIR) / "data" / "LANGUAGE" / "Italiano.lng",
                      root() / "LANGUAGE" / "Italiano.lng");
        fs::create_directories(root() / "PROJECTS" / "P");
        return rememberSettings([](cardenor::AppState& s) {
            s.Project_Name = "P";
            s.Language = "Italiano";
        });
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
    }

    void firstStartWritesDefaultsOnClose() {
        {
            TFCardenoreFirmWare w(7, root());
            // The catalogue's title without its closing blank: the desktop adds " — Cardenor" after it.
            QCOMPARE(w.windowTitle(), QString("Tarvix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave"));
            QCOMPARE(boxLine(w, 1), QString("None Configuration Opened "));
            QCOMPARE(boxLine(w, 2), QString("Use Step1 to open or create new configuration"));
            QCOMPARE(w.findChild<QPushButton*>("Btn_New")->text(), QString("New Configuration"));
            QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Begin"));
            for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"}) QVERIFY(fs::is_directory(root() / sub));
            QVERIFY(!fs::exists(root() / "Cardenor.xml"));
            w.show();
            click(w, "Btn_Close");
        }
        QCOMPARE(readFile(root() / "Cardenor.xml"),
                 std::string("<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>"
                             "192.168.2.205</ipaddress></lastipadd><lastlang><language>English</language></lastlang>"
                             "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
                             "</lastinternet></Conf_Settings>"));
    }

    void stepsWithoutConfigurationShowMessage18() {
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        for (const char* name : {"Btn_Prm_Gen", "Btn_MBus", "Btn_CreateBin", "Btn_ScanDecode"}) {
            boxes.clear();
            click(w, name);
            QCOMPARE(boxes.texts(), QStringList{"Error! Project not Valid"});
            QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Error);
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void visibilityPerType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("link");
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("1001") << 1001 << false << false;
        QTest::newRow("2") << 2 << true << true;
        QTest::newRow("3") << 3 << true << true;
        QTest::newRow("4") << 4 << false << true;
        QTest::newRow("5") << 5 << false << true;
        QTest::newRow("6") << 6 << true << true;
        QTest::newRow("7") << 7 << true << true;
        QTest::newRow("1007") << 1007 << true << false;
    }
    void visibilityPerType() {
        QFETCH(int, type);
        QFETCH(bool, scan);
        QFETCH(bool, link);
        TFCardenoreFirmWare w(type, root());
        w.show();
        QCOMPARE(w.findChild<QPushButton*>("Btn_ScanDecode")->isVisible(), scan);
        QCOMPARE(w.findChild<QLabel*>("LL_Web")->isVisible(), link);
        QCOMPARE(TFCardenoreFirmWare::webLinkUrl(type).isEmpty(), !link);
        for (int step = 1; step <= 8; ++step)
            QCOMPARE(w.findChild<QLabel*>(QString("L_Step%1").arg(step))->isVisible(), step <= 4);
        if (type == 7) QVERIFY(TFCardenoreFirmWare::webLinkUrl(7).endsWith("/HOME/default.asp?frompg=SW83270"));
        QCOMPARE(w.findChild<QPushButton*>("Btn_ScanDecode")->text(), QString("Scan && Decode"));
        QCOMPARE(w.width(), 694);
    }

    void createConfigurationTwice() {
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        whenModalOpens<cardenor::ui::TFNew_Project>([](auto* dialog) {
            QTest::keyClicks(dialog->template findChild<QLineEdit*>("E_New_Proj"), "Plant1");
            QTest::keyClick(dialog->template findChild<QLineEdit*>("E_New_Proj"), Qt::Key_Return);
        });
        click(w, "Btn_New");
        QCOMPARE(boxLine(w, 1), QString("Opened Configuration of the Converter : "));
        QCOMPARE(boxLine(w, 2), QString("Plant1"));
        QVERIFY(fs::is_directory(root() / "PROJECTS" / "Plant1" / "bin"));

        whenModalOpens<cardenor::ui::TFNew_Project>([&boxes, this](auto* dialog) {
            auto* edit = dialog->template findChild<QLineEdit*>("E_New_Proj");
            QVERIFY(edit->text().isEmpty());  // cleared on every opening
            click(*dialog, "Btn_OK");
            QCOMPARE(boxes.last(), QString("Error! Name Project is not valid"));
            QTest::keyClicks(edit, "Plant1");
            click(*dialog, "Btn_OK");
            QCOMPARE(boxes.last(), QString("Error! Name project is not valid because directory already exists"));
            QTest::keyClicks(edit, "/../../Escape");
            click(*dialog, "Btn_OK");
            QCOMPARE(boxes.last(), QString("Error! Name project is not valid"));
            // A name of blanks only would not come back from the settings at the next start.
            edit->clear();
            QTest::keyClicks(edit, "   ");
            click(*dialog, "Btn_OK");
            QCOMPARE(boxes.last(), QString("Error! Name project is not valid"));
            QVERIFY(!fs::exists(root() / "PROJECTS" / "   "));
            QVERIFY(dialog->isVisible());  // stays open after each error
            click(*dialog, "Btn_Cancel");
        });
        click(w, "Btn_New");
        QCOMPARE(boxLine(w, 2), QString("Plant1"));
        QVERIFY(!fs::exists(root() / "Escape"));
        w.close();
        cardenor::AppState saved(7);
        saved.App_Dir = root();
        cardenor::readSettings(saved);
        QCOMPARE(saved.Project_Name, std::string("Plant1"));
    }

    void openPreselectsIgnoringCase() {
        fs::create_directories(root() / "PROJECTS" / "alpha");
        fs::create_directories(root() / "PROJECTS" / "Beta");
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "BETA"; }));

        // Case-sensitive file system: "BETA" itself is not there, so nothing is active at start.
        TFCardenoreFirmWare w(7, root());
        w.show();
        QCOMPARE(boxLine(w, 1), QString("None Configuration Opened "));
        w.state().Project_Dir = root() / "PROJECTS" / "BETA";
        whenModalOpens<cardenor::ui::TFOpenConf>([](auto* dialog) {
            auto* list = dialog->template findChild<QListWidget*>("LB_Conf");
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->currentItem()->text(), QString("Beta"));
            click(*dialog, "Btn_OK");
        });
        click(w, "Btn_Open");
        QCOMPARE(boxLine(w, 2), QString("Beta"));
        QCOMPARE(w.state().File_ParGen, root() / "PROJECTS" / "Beta" / "ParGen.xml");
    }

    void openWithEmptyListLeavesNothingActive() {
        fs::create_directories(root() / "PROJECTS" / "Gone");
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "Gone"; }));
        TFCardenoreFirmWare w(7, root());
        w.show();
        QCOMPARE(boxLine(w, 2), QString("Gone"));
        fs::remove_all(root() / "PROJECTS" / "Gone");
        whenModalOpens<cardenor::ui::TFOpenConf>([](auto* dialog) { click(*dialog, "Btn_OK"); });
        click(w, "Btn_Open");
        QCOMPARE(boxLine(w, 1), QString("None Configuration Opened "));
        QCOMPARE(boxLine(w, 2), QString("Use Step1 to open or create new configuration"));
        cardenor::test::MessageBoxRecorder boxes;
        click(w, "Btn_Prm_Gen");
        QCOMPARE(boxes.last(), QString("Error! Project not Valid"));
    }

    void scanDecodeAsksWhenNetworkExists() {
        fs::create_directories(root() / "PROJECTS" / "P");
        std::ofstream(root() / "PROJECTS" / "P" / "M_Bus.xml") << "<M-Bus_Network/>";
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        click(w, "Btn_ScanDecode");
        QCOMPARE(
            boxes.texts(),
            QStringList{"M_Bus network configuration already exists for this configuration. Do you want to continue?"});
        QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Warning);
        QVERIFY(!w.scanDecodeWindow());  // No: the window is not opened

        // Yes, and then without a network: the window opens for the configuration, the same window
        // each time.
        std::vector<QDialog*> opened;
        const auto openScanDecode = [&] {
            QTimer::singleShot(0, [&opened] {
                auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY2(modal, "the Scan & Decode window did not open");
                opened.push_back(modal);
                modal->reject();
            });
            click(w, "Btn_ScanDecode");
        };
        boxes.clear();
        boxes.answers = {cardenor::ui::MsgAnswer::Yes};
        openScanDecode();
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        fs::remove(root() / "PROJECTS" / "P" / "M_Bus.xml");
        openScanDecode();
        QCOMPARE(boxes.boxes.size(), std::size_t{1});  // nothing asked without a network
        QCOMPARE(opened.size(), std::size_t{2});
        QCOMPARE(opened[0], opened[1]);
        auto* scan = w.scanDecodeWindow();
        QCOMPARE(static_cast<QDialog*>(scan), opened[0]);
        QCOMPARE(scan->objectName(), QString("TFScanDecode"));
        QCOMPARE(scan->XML_Code_Dev, cardenor::Scan_Device_Code(7));
        QCOMPARE(scan->Form_Type, cardenor::Is_Wireless_Model(7));
        QCOMPARE(scan->FileName_MBus, root() / "PROJECTS" / "P" / "M_Bus.xml");
    }

    void updateDeviceBuildsThenOpensTheUpdater() {
        fs::create_directories(root() / "PROJECTS" / "P" / "bin");
        // The communication parameters as the editor saves them with its defaults; no network.
        fs::copy_file(fs::path(CARDENOR_TEST_DATA_DIR) / "params" / "defaults" / "ParGen_type7.xml",
                      root() / "PROJECTS" / "P" / "ParGen.xml");
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        QString opened;
        QTimer::singleShot(0, [&opened] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY2(dialog, "no update dialog");
            opened = dialog->objectName();
            dialog->reject();
        });
        click(w, "Btn_CreateBin");
        QCOMPARE(opened, QString("TFBootTCP"));
        QVERIFY(boxes.boxes.empty());  // nothing left out: no question
        QCOMPARE(fs::file_size(root() / "PROJECTS" / "P" / "bin" / "bank1.bin"), std::uintmax_t{3072});
        QVERIFY(fs::exists(root() / "PROJECTS" / "P" / "bin" / "bank2.bin"));
    }

    // A configuration without ParGen.xml whose network has a wired meter: the image would hold
    // the default parameters and no meter. The user is asked before anything is written.
    void updateDeviceAsksAboutWhatIsLeftOut() {
        const auto project = root() / "PROJECTS" / "P";
        fs::create_directories(project / "bin");
        std::ofstream(project / "M_Bus.xml")
            << "<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"5\" Descrizione=\"Heat meter\" MBus_Type=\"1\">"
               "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"10\" "
               "ModScale=\"0\"/></Nodo></M-Bus_Network>";
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();

        boxes.answers.push_back(cardenor::ui::MsgAnswer::No);
        click(w, "Btn_CreateBin");
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Warning);
        QCOMPARE(boxes.last(),
                 QString("Update Device: the converter will not get everything this configuration holds:\n"
                         "- ParGen.xml is missing: the converter gets the default communication parameters.\n"
                         "- Node 1 \"Heat meter\" is left out: it is a wired meter, and without ParGen.xml the wired "
                         "M-Bus port counts as absent.\n\n"
                         "Do you want to go on with the update anyway?"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(fs::is_empty(project / "bin"));  // No: nothing written, no updater

        boxes.clear();
        boxes.answers.push_back(cardenor::ui::MsgAnswer::Yes);
        QString opened;
        QTimer::singleShot(0, [&opened] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY2(dialog, "no update dialog");
            opened = dialog->objectName();
            dialog->reject();
        });
        click(w, "Btn_CreateBin");
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(opened, QString("TFBootTCP"));
        QCOMPARE(fs::file_size(project / "bin" / "bank1.bin"), std::uintmax_t{3072});
        QCOMPARE(fs::file_size(project / "bin" / "bank2.bin"), std::uintmax_t{21});  // header only: no meter
    }

    // A network edited outside Cardenor: a register beyond 16 bits, and two meters on register
    // 10. The question lists both before anything is written.
    void updateDeviceListsRefusedValuesAndRegisterConflicts() {
        const auto project = root() / "PROJECTS" / "P";
        fs::create_directories(project / "bin");
        auto parGen = readFile(fs::path(CARDENOR_TEST_DATA_DIR) / "params" / "defaults" / "ParGen_type7.xml");
        parGen.replace(parGen.find("<Sel_Dev_MBus_Present>0<"), 24, "<Sel_Dev_MBus_Present>1<");
        std::ofstream(project / "ParGen.xml") << parGen;
        std::ofstream(project / "M_Bus.xml")
            << "<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"5\" Descrizione=\"Heat\" MBus_Type=\"1\">"
               "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"1\" ModReg=\"10\" "
               "ModScale=\"0\"/><Variabile Enable=\"1\" Desc=\"Flow\" Type=\"8\" Fun_Field=\"0\" Dim=\"1\" "
               "ModReg=\"65536\" ModScale=\"0\"/></Nodo>"
               "<Nodo Node_Enable=\"1\" ID_Primary=\"6\" Descrizione=\"Water\" MBus_Type=\"1\">"
               "<Variabile Enable=\"1\" Desc=\"Volume\" Type=\"2\" Fun_Field=\"0\" Dim=\"1\" ModReg=\"10\" "
               "ModScale=\"0\"/></Nodo></M-Bus_Network>";
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();

        boxes.answers.push_back(cardenor::ui::MsgAnswer::No);
        click(w, "Btn_CreateBin");
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Warning);
        QCOMPARE(boxes.last(),
                 QString("Values the editors do not accept (the configuration was changed outside Cardenor); the "
                         "converter gets them as the image holds them:\n"
                         "- Node 1 \"Heat\", variable 2 \"Flow\", ModReg \"65536\": Error!! ModBus Register must be "
                         "between 1 and 59999 - the image holds 0 instead.\n\n"
                         "1 register conflict: two values on one Modbus register give the PLC wrong readings.\n"
                         "- Register 10 is used twice: node 1 \"Heat\", variable 1 \"Energy\" (Modbus Register) and "
                         "node 2 \"Water\", variable 1 \"Volume\" (Modbus Register)\n\n"
                         "Do you want to go on with the update anyway?"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(fs::is_empty(project / "bin"));  // No: nothing written, no updater
    }

    // A run killed between the renames of bank1.bin and bank2.bin: the next start-up completes
    // the replacement it recorded, and drops the kept old files only then.
    void startUpFinishesAnInterruptedBankReplacement() {
        const auto bin = root() / "PROJECTS" / "P" / "bin";
        fs::create_directories(bin);
        const std::pair<const char*, const char*> files[] = {
            {"bank1.bin", "new 1"},         {"bank1.bin.previous", "old 1"},
            {"bank2.bin", "old 2"},         {"bank2.bin.previous", "old 2"},
            {"bank2.bin.pending", "new 2"}, {"banks.replacing", "replace\nbank1.bin 1\nbank2.bin 1\n"}};
        for (const auto& [name, text] : files) std::ofstream(bin / name) << text;
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        TFCardenoreFirmWare w(7, root());
        QCOMPARE(readFile(bin / "bank1.bin"), std::string("new 1"));
        QCOMPARE(readFile(bin / "bank2.bin"), std::string("new 2"));
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(bin)) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        QCOMPARE(left, (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
    }

    void updateDeviceQuestionInTheChosenLanguage() {
        QVERIFY(projectPInItalian());
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        click(w, "Btn_CreateBin");  // answered No
        QCOMPARE(boxes.texts(),
                 QStringList{"Aggiorna dispositivo: il convertitore non ricever\u00e0 tutto il contenuto di questa "
                             "configurazione:\n- ParGen.xml non esiste: il convertitore riceve i parametri di "
                             "comunicazione predefiniti.\n\nVuoi proseguire comunque con l'aggiornamento?"});
    }

    // The question before a scan over an existing network, its buttons included, in Italian; and
    // back in English once the user switches.
    void networkExistsQuestionAndItsButtonsFollowTheLanguage() {
        QVERIFY(projectPInItalian());
        std::ofstream(root() / "PROJECTS" / "P" / "M_Bus.xml") << "<M_Bus/>";
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        click(w, "Btn_ScanDecode");  // answered No: nothing opens
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.last(), QString("La configurazione della rete M-Bus esiste gi\u00e0 per questa configurazione. "
                                       "Continuare?"));
        QCOMPARE(boxes.boxes.back().buttons, (QStringList{"S\u00ec", "No"}));

        w.state().Language = "English";
        cardenor::LoadLanguage(w.state().Messages, w.state().Language_Dir, w.state().Language);
        w.Change_Language();
        click(w, "Btn_ScanDecode");
        QCOMPARE(
            boxes.last(),
            QString("M_Bus network configuration already exists for this configuration. Do you want to continue?"));
        QCOMPARE(boxes.boxes.back().buttons, (QStringList{"Yes", "No"}));
    }

    void failedBuildShowsWhyAndOpensNothing() {
        fs::create_directories(root() / "PROJECTS" / "P");
        fs::copy_file(fs::path(CARDENOR_TEST_DATA_DIR) / "params" / "defaults" / "ParGen_type7.xml",
                      root() / "PROJECTS" / "P" / "ParGen.xml");
        std::ofstream(root() / "PROJECTS" / "P" / "bin") << "a file where the bin folder belongs";
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        cardenor::test::MessageBoxRecorder boxes;
        TFCardenoreFirmWare w(7, root());
        w.show();
        click(w, "Btn_CreateBin");
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.boxes.front().kind, cardenor::ui::MsgKind::Error);
        QVERIFY(!boxes.last().trimmed().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void stepsOpenTheirEditors() {
        fs::create_directories(root() / "PROJECTS" / "P" / "bin");
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Project_Name = "P"; }));
        TFCardenoreFirmWare w(7, root());
        w.show();
        for (auto [button, dialog] : {std::pair{"Btn_Prm_Gen", "TFParGen"}, std::pair{"Btn_MBus", "TFMeter_Bus"}}) {
            QString opened;
            QTimer::singleShot(0, [&opened] {
                auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY2(modal, "no editor opened");
                opened = modal->objectName();
                modal->reject();
            });
            click(w, button);
            QCOMPARE(opened, QString(dialog));
        }
    }

    void languageFromSettingsAndChange() {
        fs::create_directories(root() / "LANGUAGE");
        const fs::path shipped = fs::path(CARDENOR_SOURCE_DIR) / "data" / "LANGUAGE" / "Italiano.lng";
        fs::copy_file(shipped, root() / "LANGUAGE" / "Italiano.lng");
        QVERIFY(rememberSettings([](cardenor::AppState& s) { s.Language = "Italiano"; }));

        TFCardenoreFirmWare w(7, root());
        QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Inizio"));
        QCOMPARE(w.findChild<QPushButton*>("Btn_New")->text(), QString("Nuova configurazione"));
        QCOMPARE(boxLine(w, 1), QString("Nessuna configurazione aperta "));

        w.state().Language = "English";
        cardenor::LoadLanguage(w.state().Messages, w.state().Language_Dir, w.state().Language);
        w.Change_Language();
        QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Begin"));
        QCOMPARE(w.findChild<cardenor::ui::TFNew_Project*>()->windowTitle(), QString("Create New Configuration"));
        QCOMPARE(w.findChild<cardenor::ui::TFOpenConf*>()->windowTitle(), QString("Open Configuration"));
    }

    void corruptSettingsAndLanguageStillStart() {
        std::ofstream(root() / "Cardenor.xml") << "<Conf_Settings><lastlang><language>Broken";
        fs::create_directories(root() / "LANGUAGE");
        std::ofstream(root() / "LANGUAGE" / "English.lng", std::ios::binary) << "\xFF\xFE\x00\xD8garbage\r\nSTR0\r\n";
        TFCardenoreFirmWare w(7, root());
        QCOMPARE(w.state().Language, std::string("English"));
        QCOMPARE(w.findChild<QLabel*>("L_Begin")->text(), QString("Begin"));
    }
};

CARDENOR_UI_TEST(MainWindowTest);
#include "MainWindowTest.moc"
