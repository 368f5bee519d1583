#include "network/TFRegisterMap.h"

#include <QBrush>
#include <QBuffer>
#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "common/AtomicFile.h"
#include "network/RegisterMap.h"
#include "network/RegisterMapTable.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "ui/WidgetNames.h"

namespace cardenor::ui {

namespace {

constexpr int kTitle = 662;
constexpr int kExportCsv = 663;
constexpr int kExportPdf = 664;
constexpr int kClose = 665;
constexpr int kMapOf = 668;
constexpr int kModel = 669;
constexpr int kDate = 670;
constexpr int kCannotWrite = 671;

}  // namespace

TFRegisterMap::TFRegisterMap(AppState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName("TFRegisterMap");
    auto* column = new QVBoxLayout(this);
    m_title = named(new QLabel(this), "L_Title");
    m_conflicts = named(new QLabel(this), "L_Conflicts");
    m_conflicts->setWordWrap(true);
    m_conflicts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_grid = named(new QTableWidget(this), "SG_RegisterMap");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setWordWrap(false);
    column->addWidget(m_title);
    column->addWidget(m_conflicts);
    column->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_exportCsv = named(new QPushButton(this), "Btn_ExportCSV");
    m_exportPdf = named(new QPushButton(this), "Btn_ExportPDF");
    m_close = named(new QPushButton(this), "Btn_Close");
    for (auto* b : {m_exportCsv, m_exportPdf}) b->setAutoDefault(false);
    m_close->setDefault(true);
    buttons->addWidget(m_exportCsv);
    buttons->addWidget(m_exportPdf);
    buttons->addStretch();
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    connect(m_exportCsv, &QPushButton::clicked, this, &TFRegisterMap::Btn_ExportCSVClick);
    connect(m_exportPdf, &QPushButton::clicked, this, &TFRegisterMap::Btn_ExportPDFClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    resize(1000, 600);
    setSizeGripEnabled(true);
    Set_Lang();
}

void TFRegisterMap::Set_Lang() {
    setWindowTitle(msg(m_state, kTitle));
    m_exportCsv->setText(msg(m_state, kExportCsv));
    m_exportPdf->setText(msg(m_state, kExportPdf));
    m_close->setText(msg(m_state, kClose));
    QStringList headers;
    for (const auto& h : registerMapHeaders(m_state.Messages)) headers << qs(h);
    m_grid->setColumnCount(headers.size());
    m_grid->setHorizontalHeaderLabels(headers);
}

std::string TFRegisterMap::title() const { return m_state.Messages[kMapOf] + m_state.Project_Name; }

void TFRegisterMap::setNetwork(const std::vector<TNodo>& nodes) {
    m_nodes = nodes;
    m_title->setText(qs(title()));
    const auto conflicts = findRegisterConflicts(m_nodes, m_state.DeviceType);
    m_conflicts->setText(conflicts.empty() ? QString() : qs(conflictSummary(m_state.Messages, m_nodes, conflicts)));
    m_conflicts->setVisible(!conflicts.empty());
    m_conflicts->setStyleSheet(QStringLiteral("color: #c00000"));

    const auto rows = registerMapRows(m_state.Messages, m_nodes, m_state.DeviceType, /*withUnused=*/true);
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    QFont unusedFont = m_grid->font();
    unusedFont.setItalic(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
            auto* item = new QTableWidgetItem(qs(row.cells[static_cast<std::size_t>(c)]));
            if (row.conflict) item->setForeground(QBrush(QColor(0xC0, 0, 0)));
            if (row.unused) {
                item->setForeground(QBrush(Qt::gray));
                item->setFont(unusedFont);
            }
            m_grid->setItem(r, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    m_grid->setUpdatesEnabled(true);
}

QString TFRegisterMap::suggestedFile(const char* extension) const {
    const auto name =
        (m_state.Project_Name.empty() ? std::string("network") : m_state.Project_Name) + "-registers." + extension;
    return qs((m_state.Project_Dir / name).string());
}

void TFRegisterMap::save(const QString& path, const std::string& bytes) {
    if (const auto error = saveFileAtomically(path.toStdString(), bytes); !error.empty())
        MessageBox::error(this, msg(m_state, kCannotWrite) + path + QStringLiteral(": ") + qs(error));
}

void TFRegisterMap::Btn_ExportCSVClick() {
    const auto path = FileDialog::getSaveFileName(this, msg(m_state, kExportCsv), suggestedFile("csv"),
                                                  QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    save(path, registerMapCsv(m_state.Messages, registerMapRows(m_state.Messages, m_nodes, m_state.DeviceType)));
}

void TFRegisterMap::Btn_ExportPDFClick() {
    const auto path = FileDialog::getSaveFileName(this, msg(m_state, kExportPdf), suggestedFile("pdf"),
                                                  QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
    if (path.isEmpty()) return;
    std::vector<std::string> conflicts;
    for (const auto& c : findRegisterConflicts(m_nodes, m_state.DeviceType))
        conflicts.push_back(conflictText(m_state.Messages, m_nodes, c));
    const RegisterMapTitle heading{title(), m_state.Messages[kModel] + m_state.SW_Code + " " + m_state.SW_Desc,
                                   m_state.Messages[kDate] + QDate::currentDate().toString(Qt::ISODate).toStdString()};
    const auto html = registerMapHtml(m_state.Messages, heading,
                                      registerMapRows(m_state.Messages, m_nodes, m_state.DeviceType, true), conflicts);
    if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        return save(path, html);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setTitle(qs(title()));
        pdf.setCreator(QStringLiteral("Cardenor"));
        QTextDocument document;
        document.setHtml(qs(html));
        document.print(&pdf);
    }
    save(path, buffer.data().toStdString());
}

}  // namespace cardenor::ui
