#include "options/TFSoftOptions.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "base/MakerSite.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"
#include "i18n/LanguageFile.h"
#include "options/LanguageList.h"
#include "options/VersionFetcher.h"

namespace cardenor::ui {

TFSoftOptions::TFSoftOptions(AppState& state, std::function<void()> languageChanged, QWidget* parent)
    : QDialog(parent), m_state(state), m_languageChanged(std::move(languageChanged)) {
    setObjectName("TFSoftOptions");
    auto* code = makeCodeTitle(this, qs(state.SW_Code), 18);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName("L_Subtitle");
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("PC_Options");

    m_languagePage = new QWidget;
    m_languagePage->setObjectName("TS_Language");
    auto* grid = new QGridLayout(m_languagePage);
    m_selected = new QLabel(m_languagePage);
    m_selected->setObjectName("L_Sel_Lang");
    grid->addWidget(m_selected, 0, 0, 1, 4);
    for (int k = 0; k < 6; ++k) {
        auto* flag = new QPushButton(m_languagePage);
        flag->setObjectName(QString("I_L%1").arg(k + 1));
        flag->setFlat(true);
        flag->setFixedSize(48, 48);
        flag->setIconSize({48, 48});
        auto* name = new QPushButton(m_languagePage);
        name->setObjectName(QString("L_L%1").arg(k + 1));
        name->setFlat(true);
        name->setStyleSheet("text-align: left");
        connect(flag, &QPushButton::clicked, this, [this, k] { LangClick(k + 1); });
        connect(name, &QPushButton::clicked, this, [this, k] { LangClick(k + 1); });
        const int row = 1 + k % 3, column = (k / 3) * 2;  // slots 1-3 left, 4-6 right
        grid->addWidget(flag, row, column);
        grid->addWidget(name, row, column + 1);
        m_flags[static_cast<std::size_t>(k)] = flag;
        m_names[static_cast<std::size_t>(k)] = name;
    }
    m_prev = new QPushButton(m_languagePage);
    m_prev->setObjectName("Btn_Prev");
    m_pageLabel = new QLabel(m_languagePage);
    m_pageLabel->setObjectName("L_Page_Lang");
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = new QPushButton(m_languagePage);
    m_next->setObjectName("Btn_Next");
    grid->addWidget(m_prev, 4, 0, 1, 1);
    grid->addWidget(m_pageLabel, 4, 1, 1, 2);
    grid->addWidget(m_next, 4, 3, 1, 1);
    connect(m_prev, &QPushButton::clicked, this, [this] {
        if (Show_Page > 1) --Show_Page;
        Update_Lang_Page(Show_Page);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (languagePageCount(static_cast<int>(SL_Languages.size())) >= Show_Page + 1) ++Show_Page;
        Update_Lang_Page(Show_Page);
    });
    m_pages->addTab(m_languagePage, {});

    if (state.model().internetOptions) {
        m_connectionPage = new QWidget;
        m_connectionPage->setObjectName("TS_Connection");
        auto* box = new QVBoxLayout(m_connectionPage);
        m_enableInternet = new QCheckBox(m_connectionPage);
        m_enableInternet->setObjectName("CB_En_Con");
        m_checkAtStart = new QCheckBox(m_connectionPage);
        m_checkAtStart->setObjectName("CB_Update");
        m_checkNow = new QPushButton(m_connectionPage);
        m_checkNow->setObjectName("Btn_Check_Update");
        m_checkResult = new QLabel(m_connectionPage);
        m_checkResult->setObjectName("LL_Check_Update");
        m_checkResult->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(m_checkResult, &QLabel::linkActivated, this,
                [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
        box->addWidget(m_enableInternet);
        box->addWidget(m_checkAtStart);
        box->addWidget(m_checkNow, 0, Qt::AlignLeft);
        box->addWidget(m_checkResult);
        box->addStretch();
        connect(m_enableInternet, &QCheckBox::clicked, this, &TFSoftOptions::Update_CheckBox);
        connect(m_checkAtStart, &QCheckBox::clicked, this, &TFSoftOptions::Update_CheckBox);
        connect(m_checkNow, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
        m_pages->addTab(m_connectionPage, {});
    }

    m_ok = new QPushButton(this);
    m_ok->setObjectName("Btn_OK");
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("Btn_Cancel");
    connect(m_ok, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFSoftOptions::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    setFixedSize(440, 420);
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    setWindowTitle(msg(m_state, 38));
    m_subtitle->setText(msg(m_state, 39));
    m_pages->setTabText(0, msg(m_state, 40));
    m_prev->setText(msg(m_state, 45));
    m_next->setText(msg(m_state, 46));
    if (m_connectionPage) {
        m_pages->setTabText(1, msg(m_state, 41));
        m_enableInternet->setText(msg(m_state, 47));
        m_checkAtStart->setText(msg(m_state, 48));
        m_checkNow->setText(msg(m_state, 49));
    }
    m_ok->setText(msg(m_state, 50));
    m_cancel->setText(msg(m_state, 51));
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    Language_In_Use = m_state.Language;
    SL_Languages = Create_Lang_List(m_state.Language_Dir);
    Show_Page = 1;
    Update_Lang_Page(1);
    m_pages->setCurrentIndex(0);
    if (m_connectionPage) {
        m_checkResult->hide();
        m_enableInternet->setChecked(m_state.Enable_Internet);
        m_checkAtStart->setChecked(m_state.Enable_Update);
        Update_CheckBox();
    }
    QDialog::showEvent(event);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const int languages = static_cast<int>(SL_Languages.size());
    const int pages = languagePageCount(languages);
    m_selected->setText(msg(m_state, 42) + qs(Language_In_Use));
    m_pageLabel->setText(msg(m_state, 43) + QString::number(Num_Page) + msg(m_state, 44) + QString::number(pages));
    m_prev->setVisible(Num_Page != 1);
    m_next->setVisible(Num_Page != pages);
    const int shown = languageSlotsOnPage(languages, Num_Page);
    for (int k = 0; k < 6; ++k) {
        auto* flag = m_flags[static_cast<std::size_t>(k)];
        auto* name = m_names[static_cast<std::size_t>(k)];
        const bool visible = k < shown;
        name->setVisible(visible);
        flag->setVisible(false);
        if (!visible) continue;
        const auto& file = SL_Languages[static_cast<std::size_t>(6 * (Num_Page - 1) + k)];
        const std::string language = file.substr(0, file.size() - 4);
        name->setText(qs(language));
        const auto picture = languageFlag(m_state.Language_Dir, language);
        if (!picture.empty()) {
            flag->setIcon(QIcon(fromPath(picture)));
            flag->setToolTip(fromPath(picture.filename()));
            flag->setVisible(true);
        }
    }
}

void TFSoftOptions::reloadTable(const std::string& language) {
    std::string loading = language;  // the stored setting keeps its value until OK
    LoadLanguage(m_state.Messages, m_state.Language_Dir, loading);
    if (m_languageChanged) m_languageChanged();
    else Set_Lang();
}

void TFSoftOptions::LangClick(int slot) {
    const auto index = static_cast<std::size_t>(6 * (Show_Page - 1) + slot - 1);
    if (index >= SL_Languages.size()) return;
    const auto& file = SL_Languages[index];
    const std::string chosen = file.substr(0, file.size() - 4);
    const QString question = msg(m_state, 54) + qs(Language_In_Use) + msg(m_state, 55) + qs(chosen) + msg(m_state, 56);
    if (!MessageBox::askConfirmation(this, question)) return;
    Language_In_Use = chosen;
    reloadTable(chosen);
}

void TFSoftOptions::Update_CheckBox() {
    const bool internet = m_enableInternet->isChecked();
    m_checkAtStart->setEnabled(internet);
    m_checkNow->setEnabled(internet && m_checkAtStart->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    if (Check_Version(m_state.DeviceType)) {
        m_checkResult->setText(
            QString("<a href=\"%1\">%2</a>").arg(qs(makerDownloadUrl(m_state.DeviceType)), msg(m_state, 52)));
    } else {
        m_checkResult->setText(msg(m_state, 53).toHtmlEscaped());
    }
    m_checkResult->show();
}

void TFSoftOptions::Btn_OKClick() {
    m_state.Language = Language_In_Use;
    if (m_connectionPage) {
        m_state.Enable_Internet = m_enableInternet->isChecked();
        m_state.Enable_Update = m_checkAtStart->isChecked();
    }
    accept();
}

void TFSoftOptions::reject() {
    // Cancel changes nothing, so texts shown in a language picked here go back to the stored one.
    if (Language_In_Use != m_state.Language) {
        Language_In_Use = m_state.Language;
        reloadTable(m_state.Language);
    }
    QDialog::reject();
}

}  // namespace cardenor::ui
