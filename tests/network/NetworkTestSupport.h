#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "network/TNodo.h"

namespace cardenor::test {

inline std::filesystem::path networkData(const std::string& name) {
    return std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "network" / name;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Small builders for the networks the tests need.
inline TVariabile makeVar(std::string desc, int reg, int scale = 0, int tpYear = 0, bool enable = true) {
    TVariabile v;
    v.Enable = enable;
    v.Description = std::move(desc);
    v.Modbus_Register = reg;
    v.Modbus_Scale = scale;
    v.Position = 1;
    if (tpYear > 0) {
        v.Type_Of_Data = 20;
        v.TP_Mod_Regs = true;
        v.TP_Mod_Year = tpYear;
    } else {
        v.TP_Mod_Year = 1;
    }
    return v;
}

inline TNodo makeWired(std::string desc, int primary, int state = 0, int ident = 0, bool enable = true) {
    TNodo n;
    n.Enable = enable ? 1 : 0;
    n.Description = std::move(desc);
    n.MBus_Type = 1;
    n.Node_Pri = primary;
    n.Node_Sec = 1;
    n.Node_State = state;
    n.Ident_Num = ident;
    n.MSD_Length = 1;
    return n;
}

inline TNodo makeWireless(std::string desc, std::string address, int state = 0, int ident = 0, int rssi = 0) {
    TNodo n;
    n.Enable = 1;
    n.Description = std::move(desc);
    n.MBus_Type = 0;
    n.wMBus_Add = std::move(address);
    n.Node_State = state;
    n.Ident_Num = ident;
    n.RSSI = rssi;
    return n;
}

}  // namespace cardenor::test
