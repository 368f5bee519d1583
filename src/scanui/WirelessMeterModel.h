#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <array>
#include <chrono>
#include <map>
#include <set>
#include <vector>

#include "base/AppState.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::ui {

// The wireless meters heard during reception, one row each in the order first heard, in the
// columns of scanui::WirelessColumn. Without any meter the grid shows one empty white row.
// Readable meters' cells (all but the number) are light green, encrypted ones' light red.
//
// Qt::UserRole of the "Encrypted" column is the image shown (0 encrypted, 1 readable).
class WirelessMeterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WirelessMeterModel(const AppState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The headers in the user's language (again after a language switch).
    void Set_Lang();

    const std::vector<scan::TSlave_wMBus>& meters() const { return m_meters; }
    int meterCount() const { return static_cast<int>(m_meters.size()); }
    // The meter at `index`; nullptr outside the list.
    const scan::TSlave_wMBus* meter(int index) const;
    // For the user's ticks and keys; changes nothing shown until `meterChanged`.
    scan::TSlave_wMBus* editMeter(int index);
    void meterChanged(int index);

    // Newest copies of meters by their index in the listener's list; the list grows to hold them.
    // A meter whose key was just entered is waiting no more.
    void update(std::map<int, scan::TSlave_wMBus>& batch);
    void clear();
    // A key was entered for the meter: it waits for its next telegram.
    void setKeyWaiting(int index);
    // The clock the "Last Heard" column counts from.
    void setNow(std::chrono::system_clock::time_point now);

private:
    QString text(int row, int column) const;
    void rowsChanged(int first, int last);

    const AppState& m_state;
    std::vector<scan::TSlave_wMBus> m_meters;
    std::set<int> m_keyWaiting;
    std::chrono::system_clock::time_point m_now;
    QStringList m_headers;
    std::array<QIcon, 2> m_criptedIcons;  // 0 encrypted, 1 readable
};

}  // namespace cardenor::ui
