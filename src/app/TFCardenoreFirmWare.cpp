#include "app/TFCardenoreFirmWare.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "app/TFNew_Project.h"
#include "app/TFOpenConf.h"
#include "base/MakerSite.h"
#include "base/Settings.h"
#include "base/TitleText.h"
#include "base/Workspace.h"
#include "image/BankFileWriter.h"
#include "image/ProjectImageBuild.h"
#include "network/TFMeter_Bus.h"
#include "network/TFNewIDNode.h"
#include "options/TFAbout.h"
#include "options/TFSoftOptions.h"
#include "options/VersionFetcher.h"
#include "params/TFParGen.h"
#include "scanui/ScanEngineBinding.h"
#include "scanui/TFScanDecode.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"
#include "update/PreparedImages.h"
#include "update/TFBootSer.h"
#include "update/TFBootTCP.h"

namespace cardenor::ui {

namespace {
constexpr int kClientWidth = 694;
constexpr int kStepLeft = 16;
constexpr int kButtonLeft = 130;
constexpr int kFirstStepTop = 150;
constexpr int kStepPitch = 50;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 36;
constexpr int kFirstCheckMs = 60000;
constexpr int kLaterChecksMs = 7200000;
// The standard buttons of every message box, in the language in use.
constexpr int kButtonOk = 455;
constexpr int kButtonYes = 456;
constexpr int kButtonNo = 457;
constexpr int kButtonCancel = 458;
}  // namespace

QString TFCardenoreFirmWare::webLinkUrl(int deviceType) { return qs(makerHomeUrl(deviceType)); }

TFCardenoreFirmWare::TFCardenoreFirmWare(int deviceType, const std::filesystem::path& appDir, QWidget* parent)
    : QMainWindow(parent), m_state(deviceType) {
    setObjectName("TFCardenoreFirmWare");
    buildControls();
    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName("UpdateTimer");
    m_updateTimer->setInterval(kFirstCheckMs);
    connect(m_updateTimer, &QTimer::timeout, this, &TFCardenoreFirmWare::Timer_UpdateTimer);
    startUp(m_state, appDir);
    // A replacement of the active configuration's bank files that a killed run left half-done
    // is finished (or undone) now; when it cannot be, Update Device says why.
    if (!m_state.Project_Dir.empty()) image::BankFileWriter::finishInterruptedReplacement(m_state.Project_Dir / "bin");
    armUpdateTimer();
    showActiveConfiguration();

    m_newProject = new TFNew_Project(m_state, this);
    m_openConf = new TFOpenConf(m_state, this);
    m_about = new TFAbout(m_state, this);
    m_options = new TFSoftOptions(
        m_state, [this] { Change_Language(); }, this);
    m_parGen = new TFParGen(m_state, this);
    m_meterBus = new TFMeter_Bus(m_state, this);
    m_newIdNode = new TFNewIDNode(m_state, this);
    m_meterBus->setNewIdDialog(m_newIdNode);
    m_bootSer = new TFBootSer(m_state, this);
    m_bootTcp = new TFBootTCP(m_state, this);
    Set_Lang();
}

void TFCardenoreFirmWare::armUpdateTimer() {
    if (m_state.Enable_Internet && m_state.Enable_Update)
        m_updateTimer->start();
    else
        m_updateTimer->stop();
}

void TFCardenoreFirmWare::Timer_UpdateTimer() {
    m_updateTimer->stop();
    if (Check_Version(m_state.DeviceType)) {
        m_updateLink->setText(
            QString("<a href=\"%1\">%2</a>").arg(qs(makerDownloadUrl(m_state.DeviceType)), msg(m_state, 19)));
        m_updateLink->show();
    } else {
        m_updateLink->hide();
    }
    m_updateTimer->setInterval(kLaterChecksMs);
    m_updateTimer->start();
}

TFCardenoreFirmWare::~TFCardenoreFirmWare() = default;

void TFCardenoreFirmWare::buildControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    const auto& model = m_state.model();

    auto* code = makeCodeTitle(client, qs(model.SW_Code), 22);
    code->setGeometry(kStepLeft, 8, 360, 40);
    auto* desc = new QLabel(qs(model.SW_Desc), client);
    desc->setObjectName("L_SW_Desc");
    desc->setGeometry(kStepLeft, 48, 440, 20);

    auto makeButton = [&](const char* name, const QString& caption, QRect geometry) {
        auto* b = new QPushButton(caption, client);
        b->setObjectName(name);
        b->setGeometry(geometry);
        connect(b, &QPushButton::clicked, this, [this, b] { buttonClicked(b); });
        m_buttons[name] = b;
        return b;
    };
    const int iconTop = 8;
    makeButton("Btn_Info", {}, {kClientWidth - 138, iconTop, 40, 40})
        ->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    makeButton("Btn_Opz", {}, {kClientWidth - 94, iconTop, 40, 40})
        ->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    makeButton("Btn_Close", {}, {kClientWidth - 50, iconTop, 40, 40})
        ->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* scan = makeButton("Btn_ScanDecode", "Scan && Decode", {kClientWidth - 138, 56, 128, 32});
    scan->setVisible(model.scanDecodeButton);

    m_begin = new QLabel(client);
    m_begin->setObjectName("L_Begin");
    m_begin->setGeometry(kStepLeft, 92, 100, 40);
    auto* box = new QFrame(client);
    box->setObjectName("GB_Conf");
    box->setFrameShape(QFrame::StyledPanel);
    box->setGeometry(kButtonLeft, 88, 420, 48);
    m_confLine1 = new QLabel(box);
    m_confLine1->setObjectName("L_Conf_Line1");
    m_confLine1->setGeometry(8, 4, 404, 20);
    m_confLine2 = new QLabel(box);
    m_confLine2->setObjectName("L_Conf_Line2");
    m_confLine2->setGeometry(8, 24, 404, 20);
    QFont bold = m_confLine2->font();
    bold.setBold(true);
    m_confLine2->setFont(bold);

    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(client);
        label->setObjectName(QString("L_Step%1").arg(i + 1));
        label->setGeometry(kStepLeft, kFirstStepTop + i * kStepPitch + 8, 100, 20);
        label->setVisible(i < 4);  // steps 5 to 8 are not used by this family
        m_stepLabels[static_cast<std::size_t>(i)] = label;
    }
    auto stepRect = [](int step, int column) {
        return QRect(kButtonLeft + column * (kButtonWidth + 10), kFirstStepTop + (step - 1) * kStepPitch, kButtonWidth,
                     kButtonHeight);
    };
    makeButton("Btn_New", {}, stepRect(1, 0));
    makeButton("Btn_Open", {}, stepRect(1, 1));
    makeButton("Btn_Prm_Gen", {}, stepRect(2, 0));
    makeButton("Btn_MBus", {}, stepRect(3, 0));
    auto* update = makeButton("Btn_CreateBin", {}, stepRect(4, 0));

    m_webLink = new QLabel(client);
    m_webLink->setObjectName("LL_Web");
    const QString url = webLinkUrl(m_state.DeviceType);
    m_webLink->setText(QString("<a href=\"%1\">%2</a>").arg(url, QString(kMakerHost).section("//", 1)));
    m_webLink->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_webLink->setOpenExternalLinks(false);
    connect(m_webLink, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    m_webLink->setGeometry(stepRect(4, 1).adjusted(20, 8, 100, 0));
    m_webLink->setVisible(model.webLink);

    m_updateLink = new QLabel(client);
    m_updateLink->setObjectName("LL_Update");
    m_updateLink->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_updateLink, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    m_updateLink->setGeometry(kStepLeft, update->y() + 60, kClientWidth - 2 * kStepLeft, 20);
    m_updateLink->hide();

    auto* line = new QFrame(client);
    line->setObjectName("Separator");
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, update->y() + 51, kClientWidth, 1);

    setFixedSize(kClientWidth, update->y() + 152);
    if (const auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFCardenoreFirmWare::Set_Lang() {
    // Every message box of every window answers with the buttons of the language in use.
    MessageBox::setButtonTexts(
        {msg(m_state, kButtonOk), msg(m_state, kButtonYes), msg(m_state, kButtonNo), msg(m_state, kButtonCancel)});
    // The catalogue's title in the language (it ends with a blank there); the desktop puts
    // " — Cardenor" after it.
    setWindowTitle(qs(titleInLanguage(m_state.Title_Text, m_state.Messages[796])));
    m_begin->setText(msg(m_state, 0));
    for (int i = 0; i < 8; ++i) m_stepLabels[static_cast<std::size_t>(i)]->setText(msg(m_state, i + 1));
    m_buttons["Btn_Info"]->setToolTip(msg(m_state, 12));
    m_buttons["Btn_Opz"]->setToolTip(msg(m_state, 13));
    m_buttons["Btn_Close"]->setToolTip(msg(m_state, 14));
    m_buttons["Btn_New"]->setText(msg(m_state, 15));
    m_buttons["Btn_Open"]->setText(msg(m_state, 16));
    m_buttons["Btn_CreateBin"]->setText(msg(m_state, 17));
    m_buttons["Btn_Prm_Gen"]->setText(msg(m_state, 20));
    m_buttons["Btn_MBus"]->setText(msg(m_state, 21));
    showActiveConfiguration();
}

void TFCardenoreFirmWare::Change_Language() {
    Set_Lang();
    m_bootSer->Set_Lang();
    m_bootTcp->Set_Lang();
    m_newProject->Set_Lang();
    m_openConf->Set_Lang();
    m_options->Set_Lang();
    m_parGen->Set_Lang();
    m_meterBus->Set_Lang();
    m_newIdNode->Set_Lang();
    if (m_scanDecode) m_scanDecode->Set_Lang();
}

void TFCardenoreFirmWare::showActiveConfiguration() {
    if (m_state.hasActiveProject()) {
        m_confLine1->setText(msg(m_state, 11));
        m_confLine2->setText(qs(m_state.Project_Name));
    } else {
        m_confLine1->setText(msg(m_state, 9));
        m_confLine2->setText(msg(m_state, 10));
    }
}

void TFCardenoreFirmWare::Create_New_Project() {
    if (m_newProject->exec() == QDialog::Accepted) showActiveConfiguration();
}

void TFCardenoreFirmWare::Open_Project() {
    if (m_openConf->exec() != QDialog::Accepted) return;
    openConfiguration(m_state, utf8(m_openConf->Name_Conf));
    showActiveConfiguration();
}

void TFCardenoreFirmWare::buttonClicked(QPushButton* button) {
    const QString name = button->objectName();
    if (name == "Btn_New") return Create_New_Project();
    if (name == "Btn_Open") return Open_Project();
    if (name == "Btn_Close") {
        close();
        return;
    }
    if (name == "Btn_Info") {
        m_about->exec();
        return;
    }
    if (name == "Btn_Opz") {
        if (m_options->exec() == QDialog::Accepted) {
            Save_Setting(m_state);
            armUpdateTimer();
        }
        return;
    }

    if (!m_state.hasActiveProject()) {
        MessageBox::error(this, msg(m_state, 18));
        return;
    }
    if (name == "Btn_Prm_Gen") {
        m_parGen->exec();
        return;
    }
    if (name == "Btn_MBus") {
        m_meterBus->exec();
        return;
    }
    if (name == "Btn_CreateBin") return Update_Device();
    if (name == "Btn_ScanDecode") {
        std::error_code ec;
        if (std::filesystem::exists(m_state.File_MBus, ec) && !MessageBox::askWarning(this, msg(m_state, 353))) return;
        return Scan_Decode();
    }
}

void TFCardenoreFirmWare::Scan_Decode() {
    // Made at the first use, so that a model never scanned runs no scan worker.
    if (!m_scanDecode) {
        scanui::ScanEngineSetup setup;
        setup.decimalSeparator = utf8(QLocale().decimalPoint());
        // A converter simulator on this host holds the wireless port: receive on another one.
        setup.wirelessLocalPort = scanui::wirelessLocalPortSetting(std::getenv("CARDENOR_WIRELESS_LOCAL_PORT"));
        m_scanDecode = new TFScanDecode(m_state, scanui::bindScanEngine(m_state.DeviceType, std::move(setup)), this);
    }
    m_scanDecode->prepareFor(m_state.DeviceType, m_state.File_MBus);
    m_scanDecode->exec();
}

void TFCardenoreFirmWare::Update_Device() {
    m_state.Dev_Variant = readDeviceVariant(m_state);
    const auto prepared = prepareProjectImages(m_state.DeviceType, m_state.Dev_Variant, m_state.Project_Dir);
    const auto& compiled = prepared.compiled;
    if (!compiled.ok) {
        MessageBox::error(this, qs(compiled.error));
        return;
    }
    // The user decides, before anything is written, whether banks without part of the
    // configuration, with values other than typed, or with registers claimed twice may reach
    // the converter.
    if (!prepared.review.empty() &&
        !MessageBox::askWarning(this, qs(reviewQuestion(m_state.Messages, prepared.review))))
        return;
    // Nothing is handed to the updater unless every bank file was written: flashing the
    // previous, stale files would report an update that did not happen.
    const auto result = image::writeProjectImages(compiled, m_state.Project_Dir / "bin");
    if (!result.ok) {
        MessageBox::error(this, qs(result.error));
        return;
    }
    if (usesEthernetUpdate(m_state.DeviceType, m_state.Dev_Variant))
        m_bootTcp->exec();
    else
        m_bootSer->exec();
}

void TFCardenoreFirmWare::closeEvent(QCloseEvent* event) {
    // The settings are simply not kept when the file cannot be written; closing goes on.
    Save_Setting(m_state);
    event->accept();
}

}  // namespace cardenor::ui
