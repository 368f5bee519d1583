#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "network/RegisterMap.h"
#include "network/TNodo.h"

namespace cardenor {

class MessageTable;

// The register map as a table: what a SCADA or PLC programmer needs to read the converter.
enum class RegisterMapColumn {
    First,
    Last,
    Registers,
    Use,
    Node,
    NodeDescription,
    Address,
    Variable,
    Description,
    TypeOfData,
    Unit,
    Dimension,
    Float,
    Int32,
    Function,
    Storage,
    Tariff,
    Scale,
    TimePoint,
    Conflict,
    Count
};
inline constexpr std::size_t kRegisterMapColumns = static_cast<std::size_t>(RegisterMapColumn::Count);

struct RegisterMapRow {
    RegisterClaim claim;  // the block's owner; unused rows have no owner
    bool unused = false;  // a range of registers nobody publishes
    bool conflict = false;
    std::vector<std::string> cells;  // kRegisterMapColumns texts, UTF-8 as the documents hold them

    const std::string& cell(RegisterMapColumn c) const { return cells[static_cast<std::size_t>(c)]; }
};

// Column headers in the table's language.
std::vector<std::string> registerMapHeaders(const MessageTable& m);

// One row per claim (node registers, values, scale registers, time-point blocks) in register
// order, then document order. With `withUnused`, a row for each range of registers between two
// published blocks (from register 1 on) that nobody publishes.
std::vector<RegisterMapRow> registerMapRows(const MessageTable& m, const std::vector<TNodo>& nodes, int deviceType,
                                            bool withUnused = false);

// Exports of the rows that are not unused ranges.
// CSV: comma-separated, one header line, fields quoted where they need it (RFC 4180), CRLF.
std::string registerMapCsv(const MessageTable& m, const std::vector<RegisterMapRow>& rows);
// JSON: {"configuration", "model", "date", "registers": [{column: value, ...}], "conflicts": [text, ...]}.
struct RegisterMapTitle {
    std::string configuration;  // the configuration's name
    std::string model;          // the model's software code and description
    std::string date;           // when the map was made, as the caller formats it
};
std::string registerMapJson(const MessageTable& m, const RegisterMapTitle& title,
                            const std::vector<RegisterMapRow>& rows, const std::vector<std::string>& conflicts);
// Plain text for a terminal: aligned columns, control characters of document texts escaped.
std::string registerMapText(const MessageTable& m, const std::vector<RegisterMapRow>& rows);
// A printable page: the title, the table with conflicts marked, the conflicts listed below.
std::string registerMapHtml(const MessageTable& m, const RegisterMapTitle& title,
                            const std::vector<RegisterMapRow>& rows, const std::vector<std::string>& conflicts);

}  // namespace cardenor
