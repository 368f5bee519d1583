#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/AppState.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace cardenor::ui {

// Software options: the language (six flags to a page) and, on the Tarvix models, the internet
// options with a manual version check.
class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    // languageChanged re-captions every window after a language was picked (Change_Language).
    TFSoftOptions(AppState& state, std::function<void()> languageChanged, QWidget* parent = nullptr);
    void Set_Lang();

    int Show_Page = 1;
    std::string Language_In_Use;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Update_Lang_Page(int Num_Page);
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void Btn_OKClick();
    void reloadTable(const std::string& language);

    AppState& m_state;
    std::function<void()> m_languageChanged;
    std::vector<std::string> SL_Languages;
    QLabel* m_subtitle;
    QTabWidget* m_pages;
    QWidget* m_languagePage;
    QWidget* m_connectionPage = nullptr;
    QLabel* m_selected;
    QLabel* m_pageLabel;
    QPushButton* m_prev;
    QPushButton* m_next;
    std::array<QPushButton*, 6> m_flags{};
    std::array<QPushButton*, 6> m_names{};
    QCheckBox* m_enableInternet = nullptr;
    QCheckBox* m_checkAtStart = nullptr;
    QPushButton* m_checkNow = nullptr;
    QLabel* m_checkResult = nullptr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace cardenor::ui
