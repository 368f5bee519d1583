// The Scan & Decode window tests run on a fixed time zone and locale so that the grid's date
// column reads the same everywhere.
#include <QLocale>
#include <cstdlib>
#include <ctime>

#include "support/UiTest.h"

namespace {

void fixedTimeZoneAndLocale() {
    setenv("TZ", "UTC", 1);
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

}  // namespace

CARDENOR_UI_TEST_PREPARE(ScanWindowTest, fixedTimeZoneAndLocale);
CARDENOR_UI_TEST_PREPARE(ScanWirelessTest, fixedTimeZoneAndLocale);
CARDENOR_UI_TEST_PREPARE(ScanExportTest, fixedTimeZoneAndLocale);
