#include "scanui/WirelessMeterModel.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>

#include "scanui/ScanIcons.h"
#include "scanui/ScanRowTexts.h"
#include "ui/UiText.h"

namespace cardenor::ui {

namespace {

const QColor kEncryptedColour(255, 187, 185);
const QColor kReadableColour(168, 255, 168);

using Column = scanui::WirelessColumn;

// Date and time in the user's format, with seconds: telegrams come seconds apart.
QString dateTimeText(std::chrono::system_clock::time_point when) {
    if (when == std::chrono::system_clock::time_point{}) return QString();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1Char('s'))) timeFormat.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), timeFormat);
}

}  // namespace

WirelessMeterModel::WirelessMeterModel(const AppState& state, QObject* parent)
    : QAbstractTableModel(parent), m_state(state), m_now(std::chrono::system_clock::now()) {
    m_criptedIcons = {scanCriptedIcon(true), scanCriptedIcon(false)};
    Set_Lang();
}

int WirelessMeterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return std::max(1, meterCount());
}

int WirelessMeterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : scanui::kWirelessColumns;
}

const scan::TSlave_wMBus* WirelessMeterModel::meter(int index) const {
    if (index < 0 || index >= meterCount()) return nullptr;
    return &m_meters[static_cast<std::size_t>(index)];
}

scan::TSlave_wMBus* WirelessMeterModel::editMeter(int index) {
    if (index < 0 || index >= meterCount()) return nullptr;
    return &m_meters[static_cast<std::size_t>(index)];
}

void WirelessMeterModel::meterChanged(int index) {
    if (meter(index)) rowsChanged(index, index);
}

QString WirelessMeterModel::text(int row, int column) const {
    const auto* m = meter(row);
    if (!m) return QString();
    switch (static_cast<Column>(column)) {
        case Column::DateTime:
            return dateTimeText(m->DateTime);
        case Column::Cripted:
            // Beside the image: why the meter stays unreadable, or what its key did.
            return qs(scanui::wirelessStateText(*m, m_keyWaiting.count(row) != 0, m_state.Messages));
        case Column::LastHeard:
            if (m->DateTime == std::chrono::system_clock::time_point{}) return QString();
            return qs(
                scanui::elapsedText(std::chrono::duration_cast<std::chrono::seconds>(m_now - m->DateTime).count()));
        default:
            return qs(scanui::wirelessGridTexts(row, *m)[static_cast<std::size_t>(column)]);
    }
}

QVariant WirelessMeterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() < 0 || index.column() >= scanui::kWirelessColumns) return {};
    const auto* m = meter(index.row());
    const auto column = static_cast<Column>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::ToolTipRole:
            if (column == Column::DateTime || column == Column::Cripted) return text(index.row(), index.column());
            return {};
        case Qt::BackgroundRole:
            if (!m) return QColor(Qt::white);
            if (column == Column::Number) return {};
            return m->Cripted ? kEncryptedColour : kReadableColour;
        case Qt::DecorationRole:
            if (m && column == Column::Cripted) return m_criptedIcons[m->Cripted ? 0 : 1];
            return {};
        case Qt::UserRole:
            if (m && column == Column::Cripted) return m->Cripted ? 0 : 1;
            return {};
        default:
            return {};
    }
}

QVariant WirelessMeterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_headers[section];
}

void WirelessMeterModel::Set_Lang() {
    m_headers.clear();
    for (const auto& header : scanui::wirelessHeaders(m_state.Messages)) m_headers << qs(header);
    emit headerDataChanged(Qt::Horizontal, 0, scanui::kWirelessColumns - 1);
    // The state words beside the images are in the user's language too.
    if (!m_meters.empty()) rowsChanged(0, meterCount() - 1);
}

void WirelessMeterModel::update(std::map<int, scan::TSlave_wMBus>& batch) {
    if (batch.empty()) return;
    const int needed = batch.rbegin()->first + 1;
    if (needed > meterCount()) {
        // The empty row of a grid without meters becomes the first meter's row.
        const int first = std::max(1, meterCount());
        if (first <= needed - 1) beginInsertRows({}, first, needed - 1);
        m_meters.resize(static_cast<std::size_t>(needed));
        if (first <= needed - 1) endInsertRows();
    }
    // One signal per run of neighbouring rows.
    int runFirst = -1, runLast = -1;
    for (auto& [index, m] : batch) {
        m_meters[static_cast<std::size_t>(index)] = std::move(m);
        m_keyWaiting.erase(index);  // the telegram after a key says whether the key opened it
        if (index != runLast + 1 && runFirst >= 0) {
            rowsChanged(runFirst, runLast);
            runFirst = -1;
        }
        if (runFirst < 0) runFirst = index;
        runLast = index;
    }
    if (runFirst >= 0) rowsChanged(runFirst, runLast);
}

void WirelessMeterModel::clear() {
    m_keyWaiting.clear();
    if (m_meters.empty()) return;
    if (meterCount() > 1) {
        beginRemoveRows({}, 1, meterCount() - 1);
        m_meters.resize(1);
        endRemoveRows();
    }
    m_meters.clear();
    rowsChanged(0, 0);
}

void WirelessMeterModel::setKeyWaiting(int index) {
    if (!meter(index)) return;
    m_keyWaiting.insert(index);
    rowsChanged(index, index);
}

void WirelessMeterModel::setNow(std::chrono::system_clock::time_point now) {
    m_now = now;
    if (m_meters.empty()) return;
    const int column = scanui::kLastHeardColumn;
    emit dataChanged(index(0, column), index(meterCount() - 1, column), {Qt::DisplayRole});
}

void WirelessMeterModel::rowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, scanui::kWirelessColumns - 1));
}

}  // namespace cardenor::ui
