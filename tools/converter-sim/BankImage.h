#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mbusprotocol/Aes128.h"
#include "mbusprotocol/WirelessAddress.h"

namespace cardenor::sim {

// One variable of the network image as the converter reads it: its record and its register map
// entry.
struct ImageVariable {
    std::uint8_t type = 0;      // the type of data index (20 time point, 21 VIF in ASCII)
    std::uint8_t function = 0;  // EN 13757-3 function field
    std::uint8_t dataCode = 0;  // EN 13757-3 data field
    std::uint16_t reg = 0;      // first register (the year's for a time point in registers)
    std::uint16_t dataSlot = 0;
    std::uint16_t scale = 0;  // scale register; 0: none
    std::uint8_t unit = 0;    // subunit
    std::uint32_t storage = 0;
    std::uint32_t tariff = 0;
    std::uint8_t vife = 0;
    std::uint8_t length = 0;
    std::uint8_t options = 0;  // 1 float, 2 32-bit integer, 4 BCD to integer, 8 time point in registers
    std::uint16_t position = 1;
    std::uint8_t postOperation = 0;
    int registers = 0;       // from the register map entry; 0: the map does not publish it
    bool timePoint = false;  // published as six registers (year .. second)
};

struct ImageNode {
    bool wireless = false;
    std::uint8_t idType = 0;                // 0 primary address, otherwise secondary
    std::array<std::uint8_t, 4> address{};  // as in the image: primary in the last byte, BCD or radio address
    std::uint16_t nodeState = 0;
    std::uint16_t identNumber = 0;
    std::uint16_t rssi = 0;
    std::uint16_t accessNumber = 0;
    std::uint8_t bcdToInt = 0;
    std::uint8_t varType = 0;  // 0 by type, 1 by position
    std::vector<ImageVariable> variables;
};

// One entry of the wireless key table: the meter it is for and its AES-128 key.
struct ImageKey {
    scan::WirelessAddress meter;
    scan::Aes128::Key key{};
    bool enabled = false;  // the key is in use
};

struct BankImage {
    std::vector<ImageNode> nodes;        // wired nodes, then wireless nodes
    std::uint8_t nodeStateValue = 0xFF;  // the state register of a node that does not answer
    bool floatHighWordFirst = false;     // register order of multi-register values
    std::vector<ImageKey> keys;          // the wireless key table of bank1.bin (its counted entries)
};

// What the converter takes from the parameter bank ("bank1.bin"): the register order of float
// values and the wireless key table that follows the parameter block.
struct ParameterBank {
    bool floatHighWordFirst = false;
    std::vector<ImageKey> keys;
};

struct ParameterBankParse {
    std::optional<ParameterBank> bank;
    std::string error;  // what, when `bank` is empty
};

struct BankImageParse {
    std::optional<BankImage> image;
    std::string error;  // where and what, when `image` is empty
};

// Reads a network image ("bank2.bin", image addresses from 0). Every address and count is checked
// against the bytes given: a damaged image gives an error, never a read outside it.
BankImageParse parseNetworkImage(std::span<const std::uint8_t> bytes);

// Reads a parameter bank ("bank1.bin"). A bank too short for its parameter block keeps the
// defaults (no keys); a key count beyond the table or a table cut short is an error.
ParameterBankParse parseParameterBank(std::span<const std::uint8_t> bytes);

// Reads the bank files of a configuration's "bin" folder: "bank2.bin" (required) and, for the
// register order of float values and the wireless keys, "bank1.bin" (optional). Files larger
// than a converter's flash (1 MiB) and anything that is not a regular file are refused.
BankImageParse loadBanks(const std::filesystem::path& dir);

}  // namespace cardenor::sim
