#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace cardenor::ui {

class WirelessMeterModel;

// Which wireless meters the grid shows: those whose manufacturer (its three letters or its
// code) or identification (link or application layer, as the grid writes it) contains the
// filter text, ignoring case, and that are readable or encrypted as the two choices allow. The
// grid's empty row stays while no meter has been heard.
class WirelessMeterFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit WirelessMeterFilter(WirelessMeterModel& meters, QObject* parent = nullptr);

    void setText(const QString& text);
    void setShowReadable(bool show);
    void setShowEncrypted(bool show);

    // The meter (its index in the list) shown in `row` of the filtered grid; -1 for none.
    int meterAt(int row) const;
    // The row of the filtered grid that shows meter `index`; -1 when it is filtered out.
    int rowOf(int index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    WirelessMeterModel& m_meters;
    QString m_text;
    bool m_showReadable = true;
    bool m_showEncrypted = true;
};

}  // namespace cardenor::ui
