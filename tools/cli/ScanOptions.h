#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan/ScanTypes.h"

namespace cardenor::cli {

// The options of `cardenor-cli scan`, with the scan window's defaults.
struct ScanOptions {
    std::string ip;
    std::uint16_t port = 10000;
    scan::TScanType scanType = scan::saPrimaryAddress;
    int baudrate = 2400;
    int parity = 1;  // 0 none, 1 even, 2 odd
    int cutAfter = 3;
    bool sndNke = false;
    bool appReset = false;
    int appResetByte = -1;
    bool fixCField = false;
    std::uint8_t fixCFieldValue = 0;  // 0 "0x5X", 1 "0x7X"
    bool remote = false;
    bool json = false;
};

// Reads the command's arguments; on a mistake returns false with `error` naming the argument.
bool parseScanOptions(std::vector<std::string> args, ScanOptions& options, std::string& error);

}  // namespace cardenor::cli
