#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "base/AppState.h"
#include "modbus/BackgroundRead.h"
#include "modbus/ProjectTarget.h"
#include "modbus/ReadBlock.h"
#include "network/TNodo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace cardenor::ui {

// "Register Map": the network's Modbus registers in register order, conflicts in red and
// unused ranges in grey, with exports for a spreadsheet or SCADA import (CSV) and for print
// (PDF, or HTML when the chosen name ends in .html). "Read from converter" reads every block
// from the converter's Modbus slave (TCP, or RTU on a serial port), off the GUI thread, into the
// columns of values read, once or every N seconds; "Stop" ends a read in progress and the
// periodic reading without waiting for the converter.
class TFRegisterMap : public QDialog {
    Q_OBJECT
public:
    explicit TFRegisterMap(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    // Shows the map of these nodes as the editor holds them now.
    void setNetwork(const std::vector<TNodo>& nodes);

    void Btn_ExportCSVClick();
    void Btn_ExportPDFClick();
    void Btn_ReadConverterClick();
    void Btn_StopReadClick();

    // True while a read is in progress (for tests).
    bool reading() const { return m_reader.busy() || m_readPending; }

private:
    void startRead(bool reportErrors);
    void showReading(const modbus::BackgroundReading& result, int generation);
    void setReadCell(int row, int column, const QString& text, bool error);
    void CB_ReadEveryClick();
    void CB_LinkChange();
    void updateStop();
    // The target the read panel describes, or the message of what is wrong with it.
    std::optional<modbus::ModbusTarget> panelTarget(int& problem) const;
    std::string title() const;
    QString suggestedFile(const char* extension) const;
    void save(const QString& path, const std::string& bytes);

    AppState& m_state;
    std::vector<TNodo> m_nodes;
    QLabel* m_title;
    QLabel* m_conflicts;
    QTableWidget* m_grid;
    QPushButton* m_exportCsv;
    QPushButton* m_exportPdf;
    QPushButton* m_close;

    // Reading back.
    modbus::ProjectModbus m_project;  // the configuration's Modbus settings: the panel's defaults
    QComboBox* m_link;
    QWidget* m_tcpBox;
    QWidget* m_rtuBox;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QLineEdit* m_unit;
    QComboBox* m_wordOrder;
    QLabel* m_serialLabel;
    QLineEdit* m_serial;
    QLabel* m_baudLabel;
    QComboBox* m_baud;
    QLabel* m_parityLabel;
    QComboBox* m_parity;
    QLabel* m_slaveLabel;
    QSpinBox* m_slave;
    QPushButton* m_read;
    QPushButton* m_stop;
    QCheckBox* m_readEvery;
    QSpinBox* m_interval;
    QLabel* m_seconds;
    QLabel* m_converterLabel;
    QLabel* m_portLabel;
    QLabel* m_unitLabel;
    QLabel* m_lastRead;
    QTimer* m_timer;
    std::vector<modbus::ReadBlock> m_blocks;
    std::vector<int> m_rowOfBlock;    // the grid row of each block
    bool m_readPending = false;       // a result is on its way to the GUI thread
    bool m_stopping = false;          // Stop was pressed: the read in progress ends before its next request
    int m_generation = 0;             // counts the networks shown: a reading of an earlier one is dropped
    modbus::BackgroundRead m_reader;  // last: its thread ends before the rest goes
};

}  // namespace cardenor::ui
