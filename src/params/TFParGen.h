#pragma once

#include <QDialog>
#include <array>
#include <map>
#include <vector>

#include "base/AppState.h"
#include "params/ParGenFields.h"
#include "params/ParGenLayout.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Set Communication": the editor of the configuration's ParGen.xml.
//
// Created once at start-up and shown with exec() for every use; every showing reloads the
// document of state.File_ParGen (FormShow, called from showEvent). The groups' collapsed
// state is kept for the run. OK runs the checks (Controllo_Dati of the engine) and writes the
// document only when they pass; Cancel asks message 126 when something was changed.
class TFParGen : public QDialog {
    Q_OBJECT
public:
    explicit TFParGen(cardenor::AppState& state, QWidget* parent = nullptr);

    // Captions from state.Messages; refills the polling and float-order choices (entry 0).
    void Set_Lang();

    // Loads the document into the fields and lays the window out; called at every showing.
    void FormShow();

    // The user changed something since the dialog was shown.
    bool Is_Change() const { return m_isChange; }
    // The values the fields hold now, as OK would write them.
    cardenor::ParGenFields currentFields() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A widget of a row and its place relative to the row's top.
    struct Placed {
        QWidget* widget;
        int x, dy, w, h;
    };
    struct Row {
        cardenor::ParGenGroup group;
        int height = 34;
        std::vector<Placed> items;
    };

    void FormCreate();
    void createWidgets();
    QGroupBox* makeGroup(cardenor::ParGenGroup group);
    QLabel* makeLabel(QGroupBox* parent, const char* name);
    QLineEdit* makeEdit(QGroupBox* parent, const char* name);
    QComboBox* makeCombo(QGroupBox* parent, const char* name, const std::vector<std::string>& entries);
    QCheckBox* makeCheck(QGroupBox* parent, const char* name);
    void addRow(cardenor::ParGenRow row, cardenor::ParGenGroup group, std::vector<Placed> items, int height = 34);
    void addAddressRow(cardenor::ParGenRow row, QWidget* caption, const std::array<QLineEdit*, 4>& edits);

    void Collapse_Expand_Creation();
    void Move_GroupBoxs();
    void Btn_GB_Collapse(cardenor::ParGenGroup group);
    void Btn_GB_Expande(cardenor::ParGenGroup group);
    void On_Change();
    void On_Click();
    void applyDhcpRule();
    void applyPollingRules();
    void setFields(const cardenor::ParGenFields& fields);
    bool Controllo_Dati();
    void Btn_OKClick();
    void Btn_CancelClick();

    cardenor::AppState& m_state;
    const int m_type;
    bool m_isChange = false;
    bool m_centred = false;
    std::array<bool, cardenor::kParGenGroupCount> m_groupExpanded{};

    QLabel* L_SW_Code = nullptr;
    QLabel* L_Title = nullptr;
    std::array<QGroupBox*, cardenor::kParGenGroupCount> m_groups{};
    std::array<QToolButton*, cardenor::kParGenGroupCount> m_collapseButtons{};
    std::array<QToolButton*, cardenor::kParGenGroupCount> m_expandButtons{};
    std::map<cardenor::ParGenRow, Row> m_rows;

    QComboBox* CB_Select_Device = nullptr;
    QLabel* L_Wire_Present = nullptr;
    QComboBox* CB_SD_Wire_Present_MBus = nullptr;
    QCheckBox* CB_EthConn_En_DHCP_Cable = nullptr;

    QLabel* L_IP = nullptr;
    QLabel* L_SM = nullptr;
    QCheckBox* CB_ModTCPs_EN_GAT = nullptr;
    std::array<QLineEdit*, 4> E_IP{};
    std::array<QLineEdit*, 4> E_SM{};
    std::array<QLineEdit*, 4> E_GAT{};
    std::vector<QLineEdit*> m_addressChain;
    QLabel* L_Port = nullptr;
    QLineEdit* E_PORT = nullptr;
    QLabel* L_Conn_TO = nullptr;
    QLineEdit* E_MTCPs_Conn_TO = nullptr;
    QCheckBox* CB_Ethernet_Reset_24h = nullptr;

    QLabel* L_Mod_Serial = nullptr;
    QComboBox* CB_Serial_Modbus_Slave = nullptr;
    QLabel* L_Mod_Baud = nullptr;
    QComboBox* CB_Baud_Modbus_Slave = nullptr;
    QLabel* L_Mod_Parity = nullptr;
    QComboBox* CB_Par_Modbus_Slave = nullptr;
    QLabel* L_Mod_StopBits = nullptr;
    QComboBox* CB_ModSlave_StopBits = nullptr;
    QLabel* L_Mod_Id = nullptr;
    QLineEdit* E_ID_Modbus_Slave = nullptr;
    QLabel* L_Mod_Protocol = nullptr;
    QComboBox* CB_Protocol_Modbus_Slave = nullptr;

    QLabel* L_wMBus_Mode = nullptr;
    QComboBox* CB_wMBus_Mode = nullptr;
    QLabel* L_wMBus_Channel = nullptr;
    QComboBox* CB_wMBus_Radio_Channel = nullptr;

    QLabel* L_MBus_Serial = nullptr;
    QComboBox* CB_MBus_Serial = nullptr;
    QLabel* L_MBus_Baud = nullptr;
    QComboBox* CB_MBus_Baud = nullptr;
    QLabel* L_MBus_Parity = nullptr;
    QComboBox* CB_MBus_Parity = nullptr;
    QLabel* L_MBus_Polls = nullptr;
    QComboBox* CB_MBus_Polls = nullptr;
    QLabel* L_MBus_Delay = nullptr;
    QLineEdit* E_MBus_Delay = nullptr;
    QLabel* L_MBus_NodeState1 = nullptr;
    QLabel* L_MBus_NodeState2 = nullptr;
    QLineEdit* E_MBus_NodeState = nullptr;
    QCheckBox* CB_MBus_Fix_CField = nullptr;
    QComboBox* CB_MBus_Fix_CField_Val = nullptr;
    QCheckBox* CB_MBus_Exception_Until_First_Read = nullptr;
    QLabel* L_MBus_ConvInFloatOpt = nullptr;
    QComboBox* CB_MBus_ConvInFloatOpt = nullptr;
    QLabel* L_MBus_Ext_TimeOut = nullptr;
    QLineEdit* E_MBus_Ext_TimeOut = nullptr;

    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
