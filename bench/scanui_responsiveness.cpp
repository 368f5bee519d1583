// How the Scan & Decode window keeps up with a flood of wireless telegrams: a second thread hands
// the window's wireless progress procedure a meter copy at a fixed rate (as the UDP listener does
// after each telegram) while a timer on the GUI thread measures its own lateness. Prints the
// telegrams handed over per second, the grid refreshes and row updates, and the longest stall of
// the GUI thread.
//
//   bench_scanui_responsiveness [TELEGRAMS_PER_SECOND [SECONDS [METERS]]]   (default 2000 5 200)
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/AppState.h"
#include "mbusprotocol/RecordParser.h"
#include "scanui/ScanEngineCalls.h"
#include "scanui/TFScanDecode.h"

using namespace cardenor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTickMs = 5;  // the GUI thread's own heartbeat

// A readable meter with the records of a heat meter telegram (energy, volume, power, flow,
// temperatures, a date) and an idle filler, as the listener reports it.
scan::TSlave_wMBus heatMeter(int index) {
    static const std::vector<std::uint8_t> records = {0x2F, 0x2F, 0x04, 0x06, 0x2C, 0x01, 0x00, 0x00, 0x04, 0x13, 0x15,
                                                      0xCD, 0x5B, 0x07, 0x02, 0x2B, 0x10, 0x00, 0x02, 0x3B, 0x20, 0x00,
                                                      0x02, 0x5A, 0x2C, 0x02, 0x02, 0x5E, 0xF4, 0x01, 0x04, 0x6D, 0x2B,
                                                      0x0E, 0xE7, 0x14, 0x02, 0xFD, 0x17, 0x00, 0x00, 0x2F};
    scan::TSlave_wMBus meter;
    meter.Message_Type = 0x44;
    meter.LLA_Manufacturer = meter.ALA_Manufacturer = 0x2C2D;
    meter.LLA_Manu_str = meter.ALA_Manu_str = "KAM";
    meter.LLA_Address = meter.ALA_Address = 0x24000000 + index;
    meter.LLA_Version = meter.ALA_Version = 0x1B;
    meter.LLA_DeviceType = meter.ALA_DeviceType = 0x04;
    scan::RecordParser parser(scan::mtWireless);
    parser.parse(records, meter.List_Var);
    return meter;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int meters = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;

    // The window in wireless reception, its engine a stand-in that only says a run is going on.
    std::atomic<bool> running{false};
    scanui::ScanEngineCalls calls;
    calls.startWireless = [&running](const scanui::WirelessScanRequest&) {
        running = true;
        return true;
    };
    calls.inScan = [&running] { return running.load(); };
    calls.result = [] { return 1; };
    AppState state(7);
    ui::TFScanDecode window(state, calls);
    window.Form_Type = 1;
    window.show();
    window.findChild<QComboBox*>("CB_ScanMethod")->setCurrentIndex(1);
    window.Btn_StartScanClick();
    if (window.currentStyle() != 4) {
        std::fprintf(stderr, "the window did not start reception\n");
        return 1;
    }

    // Rows of the grid whose RSSI cell changed: every telegram below carries a new RSSI.
    auto* grid = window.findChild<QTableView*>("ASG_Wireless");
    long long rowUpdates = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        if (a.column() <= 11 && b.column() >= 11) rowUpdates += b.row() - a.row() + 1;
    });

    // The GUI thread's heartbeat: how late each tick comes.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestGap = 0;
    long long ticks = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (ticks++ > 0) longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    heartbeat.start(kTickMs);

    // The listener's side: copies of the meters at the given rate.
    std::vector<scan::TSlave_wMBus> copies;
    for (int i = 0; i < meters; ++i) copies.push_back(heatMeter(i));
    std::vector<int> lastRssi(static_cast<std::size_t>(meters), 0);
    std::atomic<long long> sent{0};
    double sendSeconds = 0;
    std::thread listener([&] {
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        long long n = 0;
        for (auto now = start; now < end; now = Clock::now()) {
            const long long due =
                std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() * rate / 1000000;
            for (; n < due; ++n) {
                const int index = static_cast<int>(n % meters);
                auto& meter = copies[static_cast<std::size_t>(index)];
                meter.RSSI = -40 - static_cast<int>((n / meters) % 60);
                meter.DateTime = std::chrono::system_clock::now();
                lastRssi[static_cast<std::size_t>(index)] = meter.RSSI;
                window.wirelessProgress(index, meter);
            }
            sent = n;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    while (!listener.joinable() || sent.load() == 0 || clock.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    listener.join();
    // Let the last batch reach the grid.
    const qint64 settle = clock.elapsed();
    while (clock.elapsed() < settle + 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    heartbeat.stop();
    running = false;

    // Every meter's row shows its last telegram.
    int wrong = 0;
    for (int i = 0; i < meters; ++i) {
        const QModelIndex cell = grid->model()->index(i, 11);
        if (!cell.isValid() || cell.data().toString() != QString::number(lastRssi[static_cast<std::size_t>(i)]))
            ++wrong;
    }
    std::printf("telegrams handed over: %lld in %.2f s (%.0f/s), %d meters\n", sent.load(), sendSeconds,
                static_cast<double>(sent.load()) / sendSeconds, meters);
    std::printf("grid refreshes: %d (%.1f/s), rows updated: %lld\n", window.wirelessRefreshes(),
                window.wirelessRefreshes() / sendSeconds, rowUpdates);
    std::printf("GUI heartbeat every %d ms: %lld ticks, longest gap %.1f ms (longest stall %.1f ms)\n", kTickMs, ticks,
                static_cast<double>(longestGap) / 1e6, std::max(0.0, longestGap / 1e6 - kTickMs));
    std::printf("rows not showing their meter's last telegram: %d\n", wrong);
    return wrong == 0 ? 0 : 1;
}
