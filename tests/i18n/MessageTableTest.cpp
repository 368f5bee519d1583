#include <gtest/gtest.h>

#include "i18n/MessageTable.h"

using cardenor::MessageTable;

TEST(MessageTable, DefaultsAreTheEnglishTexts) {
    const MessageTable table;
    ASSERT_EQ(table.size(), 800);
    struct Case {
        int index;
        const char* text;
    } cases[] = {
        {0, "Begin"},
        {9, "None Configuration Opened "},
        {11, "Opened Configuration of the Converter : "},
        {18, "Error! Project not Valid"},
        {31, "Error! Name project is not valid because directory already exists"},
        {42, "Selected Language : "},
        {353, "M_Bus network configuration already exists for this configuration. Do you want to continue?"},
        {699, "Parity:"},
        {710, "!! Modbus Start Address must be between 1 and 59999"},
        {749, "Give the serial port the converter is connected to, e.g. /dev/ttyUSB0."},
    };
    for (const auto& c : cases) EXPECT_EQ(table[c.index], c.text) << c.index;
    // Indices nobody uses hold one blank.
    for (int unused : {22, 23, 24, 397, 399, 444, 499, 507, 599, 609, 799}) EXPECT_EQ(table[unused], " ");
}

TEST(MessageTable, OutOfRangeReadsBlankAndWritesNothing) {
    MessageTable table;
    table.set(800, "x");
    table.set(-1, "x");
    EXPECT_EQ(table[800], " ");
    EXPECT_EQ(table[-1], " ");
    table.set(5, "Passo 5");
    EXPECT_EQ(table[5], "Passo 5");
    table.LoadDefaultMessages();
    EXPECT_EQ(table[5], "Step 5");
}
