// The network's data type code and the registers a record takes, by its data field.
#include <gtest/gtest.h>

#include "scan/ScanDataFields.h"

namespace cardenor::scan {
namespace {

struct FieldCase {
    std::uint8_t dataField;
    int Dim;
    int registers;
};

TEST(ScanDataFields, FixedWidths) {
    // Dim codes: 0 "8", 1 "16", 2 "32", 3 "64", 4 "24", 5 "48", 6 "32 Real".
    for (const auto& c : {FieldCase{1, 0, 1}, FieldCase{9, 0, 1}, FieldCase{2, 1, 1}, FieldCase{10, 1, 1},
                          FieldCase{3, 4, 2}, FieldCase{11, 4, 2}, FieldCase{4, 2, 2}, FieldCase{12, 2, 2},
                          FieldCase{5, 6, 2}, FieldCase{6, 5, 3}, FieldCase{14, 5, 3}, FieldCase{7, 3, 4}}) {
        const auto layout = scanDataFieldLayout(c.dataField, 99);  // the byte count does not matter
        EXPECT_EQ(layout.Dim, c.Dim) << int(c.dataField);
        EXPECT_EQ(layout.registers, c.registers) << int(c.dataField);
    }
}

TEST(ScanDataFields, FieldsWithoutAWidthTakeTheOneRegisterTheyAreCompiledInto) {
    for (const std::uint8_t field : {0, 8, 15, 16, 255}) {
        const auto layout = scanDataFieldLayout(field, 4);
        EXPECT_EQ(layout.Dim, 255) << int(field);
        EXPECT_EQ(layout.registers, 1) << int(field);
    }
}

TEST(ScanDataFields, VariableLengthHalvesGoToTheEvenNeighbour) {
    // (nbyte + 1) / 2: 0.5 -> 0, 1 -> 1, 1.5 -> 2, 2 -> 2, 2.5 -> 2, 3 -> 3, 3.5 -> 4, 4 -> 4, 4.5 -> 4,
    // 5.5 -> 6, 96 -> 96.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2},  {4, 2},  {5, 3},
                                        {6, 4}, {7, 4}, {8, 4}, {10, 6}, {12, 6}, {191, 96}};
    for (const auto& [nbyte, registers] : rows) {
        const auto layout = scanDataFieldLayout(13, nbyte);
        EXPECT_EQ(layout.Dim, 7) << nbyte;
        EXPECT_EQ(layout.registers, registers) << nbyte;
        EXPECT_EQ(variableLengthRegisters(nbyte), registers) << nbyte;
    }
    EXPECT_EQ(variableLengthRegisters(-3), 0);
}

}  // namespace
}  // namespace cardenor::scan
