#include "network/TFRegisterMap.h"

#include <QBrush>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "common/AtomicFile.h"
#include "common/NumberText.h"
#include "modbus/ProjectTarget.h"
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
constexpr int kReadConverter = 672;
constexpr int kReadEvery = 673;
constexpr int kSeconds = 674;
constexpr int kConverter = 675;
constexpr int kPort = 676;
constexpr int kUnit = 677;
constexpr int kHighFirst = 678;
constexpr int kLowFirst = 679;
constexpr int kValueRead = 680;
constexpr int kRegistersRead = 681;
constexpr int kLastRead = 682;
constexpr int kReading = 683;
constexpr int kRequests = 684;
constexpr int kNotRead = 685;
constexpr int kTimePointBlock = 686;
constexpr int kBadAddress = 687;
constexpr int kBadPort = 688;
constexpr int kBadUnit = 689;
constexpr int kCannotReach = 690;
constexpr int kBlocksNotRead = 691;
constexpr int kScale = 692;
constexpr int kSerialPort = 697;
constexpr int kBaud = 698;
constexpr int kParity = 699;
constexpr int kParityNone = 743;
constexpr int kParityEven = 744;
constexpr int kParityOdd = 745;
constexpr int kSlave = 746;
constexpr int kStop = 747;
constexpr int kCancelled = 748;
constexpr int kBadSerialPort = 749;

// The link choice's second entry (the first is Modbus TCP).
constexpr int kLinkRtu = 1;
// The baud rates a converter's Modbus slave offers.
constexpr std::array<int, 8> kBauds = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The grid's columns of the reading, after the register map's own.
constexpr int kValueColumn = static_cast<int>(kRegisterMapColumns);
constexpr int kRawColumn = kValueColumn + 1;

bool isIpv4(const QString& text) {
    const auto parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const auto& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255) return false;
    }
    return true;
}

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

    // Reading the registers back from the converter: over TCP or on a serial port (RTU), the
    // configuration's settings first.
    m_project = modbus::projectModbus(m_state.File_ParGen, m_state.DeviceType);
    auto* linkRow = new QHBoxLayout;
    m_link = named(new QComboBox(this), "CB_Link");
    m_link->addItems({QStringLiteral("Modbus TCP"), QStringLiteral("Modbus RTU")});
    m_tcpBox = named(new QWidget(this), "P_Tcp");
    auto* tcpRow = new QHBoxLayout(m_tcpBox);
    tcpRow->setContentsMargins(0, 0, 0, 0);
    m_converterLabel = named(new QLabel(m_tcpBox), "L_Converter");
    m_address = named(new QLineEdit(m_tcpBox), "E_ConverterAddress");
    m_address->setText(qs(m_state.Last_IP_Address));
    m_portLabel = named(new QLabel(m_tcpBox), "L_Port");
    m_port = named(new QLineEdit(m_tcpBox), "E_Port");
    m_port->setText(QString::number(m_project.tcpPort));
    m_port->setMaximumWidth(70);
    m_unitLabel = named(new QLabel(m_tcpBox), "L_Unit");
    m_unit = named(new QLineEdit(m_tcpBox), "E_Unit");
    m_unit->setText(QStringLiteral("1"));
    m_unit->setMaximumWidth(50);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_converterLabel, m_address, m_portLabel, m_port, m_unitLabel, m_unit})
        tcpRow->addWidget(w);
    m_rtuBox = named(new QWidget(this), "P_Rtu");
    auto* rtuRow = new QHBoxLayout(m_rtuBox);
    rtuRow->setContentsMargins(0, 0, 0, 0);
    m_serialLabel = named(new QLabel(m_rtuBox), "L_SerialPort");
    m_serial = named(new QLineEdit(m_rtuBox), "E_SerialPort");
    m_serial->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    m_baudLabel = named(new QLabel(m_rtuBox), "L_Baud");
    m_baud = named(new QComboBox(m_rtuBox), "CB_Baud");
    for (const int baud : kBauds) m_baud->addItem(QString::number(baud), baud);
    m_baud->setCurrentIndex(std::max(0, m_baud->findData(m_project.baud)));
    m_parityLabel = named(new QLabel(m_rtuBox), "L_Parity");
    m_parity = named(new QComboBox(m_rtuBox), "CB_Parity");
    m_parity->addItems({QString(), QString(), QString()});  // none, even, odd
    m_parity->setCurrentIndex(static_cast<int>(m_project.parity));
    m_slaveLabel = named(new QLabel(m_rtuBox), "L_Slave");
    m_slave = named(new QSpinBox(m_rtuBox), "E_Slave");
    m_slave->setRange(1, 247);
    m_slave->setValue(m_project.slave);
    for (QWidget* w : std::initializer_list<QWidget*>{m_serialLabel, m_serial, m_baudLabel, m_baud, m_parityLabel,
                                                      m_parity, m_slaveLabel, m_slave})
        rtuRow->addWidget(w);
    m_rtuBox->hide();
    m_wordOrder = named(new QComboBox(this), "CB_WordOrder");
    m_wordOrder->addItems({QString(), QString()});
    m_wordOrder->setCurrentIndex(m_project.order == modbus::WordOrder::HighFirst ? 0 : 1);
    linkRow->addWidget(m_link);
    linkRow->addWidget(m_tcpBox);
    linkRow->addWidget(m_rtuBox);
    linkRow->addWidget(m_wordOrder);
    linkRow->addStretch();
    column->addLayout(linkRow);

    auto* readRow = new QHBoxLayout;
    m_read = named(new QPushButton(this), "Btn_ReadConverter");
    m_read->setAutoDefault(false);
    m_stop = named(new QPushButton(this), "Btn_StopRead");
    m_stop->setAutoDefault(false);
    m_stop->setEnabled(false);
    m_readEvery = named(new QCheckBox(this), "CB_ReadEvery");
    m_interval = named(new QSpinBox(this), "E_ReadInterval");
    m_interval->setRange(1, 3600);
    m_interval->setValue(10);
    m_seconds = named(new QLabel(this), "L_Seconds");
    m_lastRead = named(new QLabel(this), "L_LastRead");
    m_lastRead->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QWidget* w : std::initializer_list<QWidget*>{m_read, m_stop, m_readEvery, m_interval, m_seconds})
        readRow->addWidget(w);
    readRow->addWidget(m_lastRead, 1);
    column->addLayout(readRow);
    m_timer = new QTimer(this);
    connect(m_read, &QPushButton::clicked, this, &TFRegisterMap::Btn_ReadConverterClick);
    connect(m_stop, &QPushButton::clicked, this, &TFRegisterMap::Btn_StopReadClick);
    connect(m_link, &QComboBox::currentIndexChanged, this, &TFRegisterMap::CB_LinkChange);
    connect(m_readEvery, &QCheckBox::toggled, this, &TFRegisterMap::CB_ReadEveryClick);
    connect(m_interval, &QSpinBox::valueChanged, this, [this](int seconds) { m_timer->setInterval(seconds * 1000); });
    connect(m_timer, &QTimer::timeout, this, [this] { startRead(false); });
    // Closing the window ends the periodic reading.
    connect(this, &QDialog::finished, this, [this] { m_readEvery->setChecked(false); });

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
    headers << msg(m_state, kValueRead) << msg(m_state, kRegistersRead);
    m_grid->setColumnCount(headers.size());
    m_grid->setHorizontalHeaderLabels(headers);
    // The values read stand beside the use of the registers.
    auto* header = m_grid->horizontalHeader();
    header->moveSection(header->visualIndex(kValueColumn), static_cast<int>(RegisterMapColumn::Use) + 1);
    header->moveSection(header->visualIndex(kRawColumn), static_cast<int>(RegisterMapColumn::Use) + 2);
    m_read->setText(msg(m_state, kReadConverter));
    m_readEvery->setText(msg(m_state, kReadEvery));
    m_seconds->setText(msg(m_state, kSeconds));
    m_converterLabel->setText(msg(m_state, kConverter));
    m_portLabel->setText(msg(m_state, kPort));
    m_unitLabel->setText(msg(m_state, kUnit));
    m_serialLabel->setText(msg(m_state, kSerialPort));
    m_baudLabel->setText(msg(m_state, kBaud));
    m_parityLabel->setText(msg(m_state, kParity));
    m_parity->setItemText(0, msg(m_state, kParityNone));
    m_parity->setItemText(1, msg(m_state, kParityEven));
    m_parity->setItemText(2, msg(m_state, kParityOdd));
    m_slaveLabel->setText(msg(m_state, kSlave));
    m_stop->setText(msg(m_state, kStop));
    m_wordOrder->setItemText(0, msg(m_state, kHighFirst));
    m_wordOrder->setItemText(1, msg(m_state, kLowFirst));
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
    // The blocks read from the converter, each tied to its row.
    m_reader.cancel();
    ++m_generation;
    m_blocks = modbus::readBlocks(m_nodes, m_state.DeviceType);
    m_rowOfBlock.assign(m_blocks.size(), -1);
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const auto& claim = m_blocks[b].claim;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const auto& rc = rows[static_cast<std::size_t>(r)].claim;
            if (!rows[static_cast<std::size_t>(r)].unused && rc.node == claim.node && rc.variable == claim.variable &&
                rc.use == claim.use) {
                m_rowOfBlock[b] = r;
                break;
            }
        }
    }
    m_lastRead->clear();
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

void TFRegisterMap::setReadCell(int row, int column, const QString& text, bool error) {
    auto* item = m_grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_grid->setItem(row, column, item);
    }
    item->setText(text);
    item->setForeground(error ? QBrush(QColor(0xC0, 0, 0)) : QBrush(m_grid->palette().text()));
}

void TFRegisterMap::Btn_ReadConverterClick() { startRead(true); }

void TFRegisterMap::CB_ReadEveryClick() {
    if (m_readEvery->isChecked()) {
        m_timer->start(m_interval->value() * 1000);
        startRead(true);
    } else {
        m_timer->stop();
    }
    updateStop();
}

void TFRegisterMap::CB_LinkChange() {
    const bool rtu = m_link->currentIndex() == kLinkRtu;
    m_tcpBox->setVisible(!rtu);
    m_rtuBox->setVisible(rtu);
}

void TFRegisterMap::Btn_StopReadClick() {
    // Never waits: the read ends on its own thread before its next request, and its reading names
    // the blocks it did not ask.
    m_readEvery->setChecked(false);
    if (m_reader.busy()) {
        m_reader.cancel();
        m_stopping = true;
    }
    updateStop();
}

void TFRegisterMap::updateStop() { m_stop->setEnabled((reading() && !m_stopping) || m_readEvery->isChecked()); }

std::optional<modbus::ModbusTarget> TFRegisterMap::panelTarget(int& problem) const {
    problem = 0;
    if (m_link->currentIndex() == kLinkRtu) {
        const QString device = m_serial->text().trimmed();
        if (device.isEmpty()) {
            problem = kBadSerialPort;
            return std::nullopt;
        }
        auto target = m_project.rtuTarget(device.toStdString());
        target.baud = m_baud->currentData().toInt();
        target.parity = m_parity->currentIndex() == 1   ? modbus::ModbusTarget::Parity::Even
                        : m_parity->currentIndex() == 2 ? modbus::ModbusTarget::Parity::Odd
                                                        : modbus::ModbusTarget::Parity::None;
        target.unit = m_slave->value();
        return target;
    }
    const QString address = m_address->text().trimmed();
    const auto port = parseInt32(m_port->text().toStdString());
    const auto unit = parseInt32(m_unit->text().toStdString());
    if (!isIpv4(address))
        problem = kBadAddress;
    else if (!port || *port < 1 || *port > 65535)
        problem = kBadPort;
    else if (!unit || *unit < 0 || *unit > 255)
        problem = kBadUnit;
    if (problem) return std::nullopt;
    auto target = m_project.tcpTarget(address.toStdString());
    target.port = *port;
    target.unit = *unit;
    return target;
}

void TFRegisterMap::startRead(bool reportErrors) {
    if (reading()) return;  // the next tick reads again
    int problem = 0;
    const auto target = panelTarget(problem);
    if (!target) {
        m_readEvery->setChecked(false);
        if (reportErrors) MessageBox::error(this, msg(m_state, problem));
        return;
    }
    const auto order = m_wordOrder->currentIndex() == 0 ? modbus::WordOrder::HighFirst : modbus::WordOrder::LowFirst;
    m_lastRead->setText(msg(m_state, kReading));
    m_read->setEnabled(false);
    m_readPending = true;
    m_stopping = false;
    const int generation = m_generation;
    // `done` runs on the reader's thread and posts the reading to the window's. The reader is the
    // window's last member: destroying the window waits for its thread first, and Qt drops an event
    // posted to a window that is gone.
    m_reader.start(*target, m_blocks, order, [this, generation](modbus::BackgroundReading result) {
        QMetaObject::invokeMethod(
            this, [this, generation, result = std::move(result)] { showReading(result, generation); },
            Qt::QueuedConnection);
    });
    updateStop();
}

void TFRegisterMap::showReading(const modbus::BackgroundReading& result, int generation) {
    m_readPending = false;
    m_stopping = false;
    m_read->setEnabled(true);
    updateStop();
    if (generation != m_generation) return;  // the reading of a network no longer shown
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    m_grid->setUpdatesEnabled(false);
    if (!result.connection.ok()) {
        const QString text = msg(m_state, kCannotReach) + qs(modbus::errorText(result.connection));
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            if (m_rowOfBlock[b] < 0) continue;
            setReadCell(m_rowOfBlock[b], kValueColumn,
                        msg(m_state, kNotRead) + qs(modbus::errorText(result.connection)), true);
            setReadCell(m_rowOfBlock[b], kRawColumn, QString(), false);
        }
        m_lastRead->setText(msg(m_state, kLastRead) + time + QStringLiteral(" - ") + text);
        m_lastRead->setStyleSheet(QStringLiteral("color: #c00000"));
        m_grid->setUpdatesEnabled(true);
        return;
    }
    const auto& reading = result.reading;
    for (std::size_t b = 0; b < m_blocks.size() && b < reading.blocks.size(); ++b) {
        const int row = m_rowOfBlock[b];
        if (row < 0) continue;
        const auto& r = reading.blocks[b];
        if (!r.asked) {
            setReadCell(row, kValueColumn, msg(m_state, kTimePointBlock), false);
            setReadCell(row, kRawColumn, QString(), false);
        } else if (r.read) {
            QString value = qs(r.value);
            if (r.scale) value += QStringLiteral(" (") + msg(m_state, kScale) + QString::number(*r.scale) + ")";
            if (!m_blocks[b].unit.empty()) value += QStringLiteral(" ") + qs(m_blocks[b].unit);
            setReadCell(row, kValueColumn, value, false);
            setReadCell(row, kRawColumn, qs(r.raw), false);
        } else {
            const QString why = r.error.failure == modbus::ModbusFailure::Cancelled ? msg(m_state, kCancelled)
                                                                                    : qs(modbus::errorText(r.error));
            setReadCell(row, kValueColumn, msg(m_state, kNotRead) + why, true);
            setReadCell(row, kRawColumn, QString(), false);
        }
    }
    QString status = msg(m_state, kLastRead) + time + QStringLiteral(" - ") + QString::number(reading.requests) +
                     msg(m_state, kRequests);
    if (reading.failed) status += QStringLiteral(", ") + QString::number(reading.failed) + msg(m_state, kBlocksNotRead);
    if (reading.cancelled) status += QStringLiteral(" - ") + msg(m_state, kCancelled);
    m_lastRead->setText(status);
    m_lastRead->setStyleSheet(reading.complete() ? QString() : QStringLiteral("color: #c00000"));
    m_grid->resizeColumnToContents(kValueColumn);
    m_grid->resizeColumnToContents(kRawColumn);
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
