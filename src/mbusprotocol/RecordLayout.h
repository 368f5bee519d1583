#pragma once

#include <cstddef>
#include <cstdint>

namespace cardenor::scan {

// Where the parts of one data record lie in a telegram's record bytes (indices into them), as
// found before the record is decoded.
struct RecordLayout {
    std::size_t start = 0;      // the DIF
    std::size_t difeCount = 0;  // DIFEs follow the DIF
    std::size_t textStart = 0;  // plain-text unit (VIF 7C/FC), sent last character first
    std::size_t textLength = 0;
    std::size_t vifeStart = 0;  // first VIFE
    std::size_t vifeCount = 0;
    std::size_t dataStart = 0;  // first data byte
    std::size_t dataLength = 0;
    std::uint8_t dif = 0;
    std::uint8_t vif = 0;
    std::uint8_t dataField = 0;  // DIF bits 0..3; 15 for the special DIFs
    std::uint8_t lvar = 0;       // the LVAR byte of data field 13
    bool filler = false;         // DIF 2F, an idle filler
};

}  // namespace cardenor::scan
