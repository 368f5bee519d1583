#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "base/AppState.h"
#include "network/TNodo.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace cardenor::ui {

// "Register Map": the network's Modbus registers in register order, conflicts in red and
// unused ranges in grey, with exports for a spreadsheet or SCADA import (CSV) and for print
// (PDF, or HTML when the chosen name ends in .html).
class TFRegisterMap : public QDialog {
    Q_OBJECT
public:
    explicit TFRegisterMap(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    // Shows the map of these nodes as the editor holds them now.
    void setNetwork(const std::vector<TNodo>& nodes);

    void Btn_ExportCSVClick();
    void Btn_ExportPDFClick();

private:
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
};

}  // namespace cardenor::ui
