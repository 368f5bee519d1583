#pragma once

#include <QDialog>
#include <QMainWindow>
#include <array>
#include <map>

class QTimer;

#include "base/AppState.h"

class TFParGen;

class QLabel;
class QPushButton;

namespace cardenor::ui {

class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFBootSer;
class TFBootTCP;
class TFMeter_Bus;
class TFNewIDNode;
class TFScanDecode;

// The main window: the model's code and description, the active configuration, and the
// numbered steps that lead from a configuration to an updated converter.
class TFCardenoreFirmWare : public QMainWindow {
    Q_OBJECT
public:
    // appDir is the workspace root (normally the executable's folder).
    TFCardenoreFirmWare(int deviceType, const std::filesystem::path& appDir, QWidget* parent = nullptr);
    ~TFCardenoreFirmWare() override;

    AppState& state() { return m_state; }

    void Set_Lang();
    void Change_Language();
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // "Scan & Decode": the scan window for the active configuration.
    void Scan_Decode();
    TFScanDecode* scanDecodeWindow() const { return m_scanDecode; }
    void Timer_UpdateTimer();
    // Enables the update check exactly when both internet options are on.
    void armUpdateTimer();
    QTimer* updateTimer() const { return m_updateTimer; }

    // The web address the link label opens; empty for the models without a link.
    static QString webLinkUrl(int deviceType);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buttonClicked(QPushButton* button);
    void showActiveConfiguration();

    AppState m_state;
    std::map<QString, QPushButton*> m_buttons;
    std::array<QLabel*, 8> m_stepLabels{};
    QLabel* m_begin = nullptr;
    QLabel* m_confLine1 = nullptr;
    QLabel* m_confLine2 = nullptr;
    QLabel* m_webLink = nullptr;
    QLabel* m_updateLink = nullptr;
    QTimer* m_updateTimer = nullptr;
    TFNew_Project* m_newProject = nullptr;
    TFOpenConf* m_openConf = nullptr;
    TFAbout* m_about = nullptr;
    TFSoftOptions* m_options = nullptr;
    TFParGen* m_parGen = nullptr;
    TFMeter_Bus* m_meterBus = nullptr;
    TFNewIDNode* m_newIdNode = nullptr;
    TFBootSer* m_bootSer = nullptr;
    TFBootTCP* m_bootTcp = nullptr;
    TFScanDecode* m_scanDecode = nullptr;
};

}  // namespace cardenor::ui
