#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/AppState.h"
#include "scan/TSaveConfXML.h"
#include "scanui/ScanEngineCalls.h"
#include "scanui/ScanEntries.h"
#include "scanui/ScanOptionLayout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace cardenor::ui {

// The scan window's options: scan method, Scan By, hardware type, the converter's address and
// port, the M-Bus or radio parameters and the scan options, one row under the other with the
// labels on the left. Which rows show depends on the model and on the choices; a change of
// those choices lays the rows out again and says so (rowsChanged).
class ScanOptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScanOptionsPanel(const AppState& state, QWidget* parent = nullptr);

    // The address parts the panel starts with.
    static const std::array<std::string, 4> kFormAddress;

    void Set_Lang();
    // 1 on the wireless-capable models (the scan method row shows), else 0.
    void setFormType(int formType) { m_formType = formType; }
    void layoutRows();

    // The scan method chosen is "M-Bus Wireless" (only on a wireless-capable model).
    bool wirelessMethod() const;
    // Scan By: 0 primary address, 1 secondary address.
    int scanBy() const;
    // The serial hardware type is never used: the list stays on Ethernet and closed.
    void lockHardwareToEthernet();

    // The four address parts, trimmed, and the address as dotted text.
    std::array<std::string, 4> addressParts() const;
    QString converterAddress() const;
    void setAddressPart(std::size_t part, const QString& text);
    void focusAddressPart(std::size_t part);
    QString portText() const;
    void setPortText(const QString& text);

    // The application reset byte as checked (-1 when none, or the message of a wrong entry).
    scanui::CheckedNumber appResetByte() const;
    // The options of a wired scan (all but the address, the reset byte and the progress call).
    void fillWired(scanui::WiredScanRequest& request) const;
    // The radio parameters and the remote-scan option of a wireless reception.
    void fillWireless(scanui::WirelessScanRequest& request) const;
    // The scan's settings a network generation records (wired or wireless).
    void fillSaveOptions(scan::TSaveConfXML& options, bool wireless) const;
    bool checkBcd() const;

signals:
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A widget of an option row and its place relative to the row's top.
    struct Placed {
        QWidget* widget;
        int x, dy, w, h;
    };
    struct OptionRow {
        int height = 0;
        std::vector<Placed> items;
    };

    void createRows();
    void addRow(scanui::ScanOptionRow row, std::vector<Placed> items, int height);
    QLabel* makeLabel(const char* name);
    QLineEdit* makeEdit(const char* name, const QString& text);
    QComboBox* makeCombo(const char* name, const QStringList& items, int current);
    QCheckBox* makeCheck(const char* name);

    const AppState& m_state;
    int m_formType = 0;
    std::map<scanui::ScanOptionRow, OptionRow> m_rows;

    QLabel* L_ScanMethod = nullptr;
    QComboBox* CB_ScanMethod = nullptr;
    QLabel* L_ScanBy = nullptr;
    QComboBox* CB_ScanBy = nullptr;
    QLabel* L_HardwareType = nullptr;
    QComboBox* CB_HardwareType = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{};
    QLabel* L_Port = nullptr;
    QLineEdit* E_Port = nullptr;
    QLabel* L_ComPort = nullptr;
    QComboBox* CB_ComPort = nullptr;
    QToolButton* Btn_COM_List = nullptr;
    QLabel* L_MBus_ParGen = nullptr;
    QLabel* L_MBus_Baud = nullptr;
    QComboBox* CB_MBus_Baud = nullptr;
    QLabel* L_MBus_Parity = nullptr;
    QComboBox* CB_MBus_Parity = nullptr;
    QLabel* L_wMBus_Mode = nullptr;
    QComboBox* CB_wMBus_Mode = nullptr;
    QLabel* L_wMBus_Radio_Channel = nullptr;
    QComboBox* CB_wMBus_Radio_Channel = nullptr;
    QLabel* L_Option_Scan = nullptr;
    QCheckBox* CB_Opt_App_Reset = nullptr;
    QLineEdit* E_Opt_App_Reset_Byte = nullptr;
    QCheckBox* CB_Opt_SND_NKE = nullptr;
    QLabel* L_Opt_Cut_After = nullptr;
    QLineEdit* E_Opt_Cut_After = nullptr;
    QCheckBox* CB_Opt_Use_Fix_C_Field = nullptr;
    QComboBox* CB_Opt_Use_Fix_C_Field_Value = nullptr;
    QCheckBox* CB_Opt_Check_BCD_to_Int = nullptr;
    QCheckBox* CB_Opt_Enable_Remote_Scan = nullptr;
};

}  // namespace cardenor::ui
