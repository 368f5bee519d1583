// Runs the Scan & Decode window tests in one program, on a fixed time zone and locale so that
// the grid's date column reads the same everywhere.
#include <QApplication>
#include <QLocale>
#include <cstdlib>
#include <ctime>

int runScanWindowTest(int argc, char** argv);
int runScanWirelessTest(int argc, char** argv);
int runScanExportTest(int argc, char** argv);

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    int failed = 0;
    failed += runScanWindowTest(argc, argv);
    failed += runScanWirelessTest(argc, argv);
    failed += runScanExportTest(argc, argv);
    return failed;
}
