// The one table of the wireless radio modes, checked against what each user of it sends: the
// parameter block's mode code, the Telit mode register and the RadioCrafts mode byte.
#include <gtest/gtest.h>

#include "base/RadioModes.h"
#include "image/CodeTables.h"
#include "scan/RadioCraftsCommands.h"
#include "scan/RadioModuleCommands.h"
#include "scanui/ScanEntries.h"

namespace {

using namespace cardenor;

TEST(RadioModes, EveryListPositionHasItsCodes) {
    const struct {
        int position;
        const char* name;
        int code;
        bool narrowBand;
        std::uint8_t radioCrafts;
    } cases[] = {{0, "S", 1, false, 0x03},
                 {1, "T", 5, false, 0x01},
                 {2, "N1", 15, true, 0x11},
                 {3, "N2", 17, true, 0x10},
                 {4, "C", 11, false, 0x0A}};
    for (const auto& c : cases) {
        const RadioMode& mode = radioModeAt(c.position);
        EXPECT_EQ(mode.name, c.name);
        EXPECT_EQ(mode.code, c.code) << c.name;
        EXPECT_EQ(image::radioModeCode(c.position), c.code) << c.name;
        EXPECT_EQ(scanui::wMBusModeCode(c.position), c.code) << c.name;
        EXPECT_EQ(scan::radio::isNarrowBand(c.code), c.narrowBand) << c.name;
        EXPECT_EQ(scan::radio::radioCraftsMemory(c.code)[1], c.radioCrafts) << c.name;
        EXPECT_EQ(radioModeOfCode(c.code)->name, c.name);
    }
}

TEST(RadioModes, OutsideTheListIsModeS) {
    for (const int position : {-1, 5, 1000}) {
        EXPECT_EQ(radioModeAt(position).name, "S");
        EXPECT_EQ(image::radioModeCode(position), 1);
        EXPECT_EQ(scanui::wMBusModeCode(position), 1);
    }
    EXPECT_FALSE(radioModeOfCode(2));
    EXPECT_EQ(scan::radio::radioCraftsMemory(2)[1], 0x03);  // any other code: the module's mode S value
    EXPECT_FALSE(scan::radio::isNarrowBand(2));
}

}  // namespace
