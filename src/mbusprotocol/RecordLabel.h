#pragma once

#include <string>

#include "mbusprotocol/TVariable_MBus.h"

namespace cardenor::scan {

// The one-line label of a decoded record, as the result tree and the command line's plain output
// show it, built so that an installer can tell a record from its neighbours: the quantity, the
// value with the unit the meter sent as plain text, and what sets the record apart when it is not
// the default (a function other than instantaneous, a storage number, tariff or subunit other
// than 0, a reserved unit code of a fixed data structure). Meter text is escaped.
class RecordLabel {
public:
    // The quantity: the description, with a plain-text unit ("%RH") in place of the words that
    // announce it, e.g. "\"%RH\" - Multiplicative Correction Factor: 10^(-2)".
    static std::string quantity(const TVariable_MBus& var);
    // The value with the plain-text unit, if any: "45.67 %RH".
    static std::string value(const TVariable_MBus& var);
    // What sets the record apart, comma-separated, e.g. "maximum, storage 2, tariff 1"; empty
    // for an instantaneous value of storage 0, tariff 0, subunit 0.
    static std::string qualifiers(const TVariable_MBus& var);
    // "Volume m3 = 12.5 (maximum, storage 2)".
    static std::string text(const TVariable_MBus& var);
};

}  // namespace cardenor::scan
