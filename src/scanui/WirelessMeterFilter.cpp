#include "scanui/WirelessMeterFilter.h"

#include "scanui/ScanRowTexts.h"
#include "scanui/WirelessMeterModel.h"
#include "ui/UiText.h"

namespace cardenor::ui {

WirelessMeterFilter::WirelessMeterFilter(WirelessMeterModel& meters, QObject* parent)
    : QSortFilterProxyModel(parent), m_meters(meters) {
    setSourceModel(&meters);
    // A meter whose telegrams turn it readable (a key entered) moves between the choices at once.
    setDynamicSortFilter(true);
}

void WirelessMeterFilter::setText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == m_text) return;
    m_text = trimmed;
    invalidateRowsFilter();
}

void WirelessMeterFilter::setShowReadable(bool show) {
    if (show == m_showReadable) return;
    m_showReadable = show;
    invalidateRowsFilter();
}

void WirelessMeterFilter::setShowEncrypted(bool show) {
    if (show == m_showEncrypted) return;
    m_showEncrypted = show;
    invalidateRowsFilter();
}

int WirelessMeterFilter::meterAt(int row) const {
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() && m_meters.meter(source.row()) ? source.row() : -1;
}

int WirelessMeterFilter::rowOf(int meterIndex) const {
    if (!m_meters.meter(meterIndex)) return -1;
    const QModelIndex shown = mapFromSource(m_meters.index(meterIndex, 0));
    return shown.isValid() ? shown.row() : -1;
}

bool WirelessMeterFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* meter = m_meters.meter(sourceRow);
    if (!meter) return true;  // the empty row of a grid without meters
    if (!(meter->Cripted ? m_showEncrypted : m_showReadable)) return false;
    if (m_text.isEmpty()) return true;
    using Column = scanui::WirelessColumn;
    const auto texts = scanui::wirelessGridTexts(sourceRow, *meter);
    for (const Column column :
         {Column::LlaManufacturer, Column::LlaAddress, Column::AlaManufacturer, Column::AlaAddress}) {
        if (qs(texts[static_cast<std::size_t>(column)]).contains(m_text, Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace cardenor::ui
