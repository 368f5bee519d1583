#include "network/RegisterMapTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>
#include <string_view>
#include <tuple>

#include "common/ControlText.h"
#include "common/CsvText.h"
#include "common/JsonText.h"
#include "i18n/MessageTable.h"
#include "network/NetworkCodeTables.h"
#include "network/NetworkModel.h"

namespace cardenor {

namespace {

constexpr int kHeaders = 640;  // 640..659 in RegisterMapColumn order
constexpr int kUnused = 660;
constexpr int kYes = 661;

// Keys of the JSON export, in column order; fixed, whatever the language.
constexpr std::array<std::string_view, kRegisterMapColumns> kJsonKeys = {
    "first",    "last",        "registers",  "use",   "node",      "nodeDescription", "address",
    "variable", "description", "typeOfData", "unit",  "dim",       "float",           "int32",
    "function", "storage",     "tariff",     "scale", "timePoint", "conflict"};

template <std::size_t N>
std::string entry(const std::array<std::string_view, N>& table, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < N) return std::string(table[static_cast<std::size_t>(index)]);
    return std::to_string(index);
}

std::string nodeAddress(const TNodo& node, int deviceType) {
    if (isWirelessNode(node, deviceType)) return "wM-Bus " + node.wMBus_ManID + " " + node.wMBus_Add;
    if (node.Node_ID_Type == 1) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(node.Node_Sec));
        return std::string("S ") + digits;
    }
    return "P " + std::to_string(node.Node_Pri);
}

std::string typeText(const TVariabile& v) {
    std::string text = entry(codes::Type_Of_Data, v.Type_Of_Data);
    if (v.Type_Of_Data == codes::kTypeVifAscii && !v.VIF_ASCII.empty()) text += ": " + v.VIF_ASCII;
    return text;
}

void set(RegisterMapRow& row, RegisterMapColumn c, std::string text) {
    row.cells[static_cast<std::size_t>(c)] = std::move(text);
}

RegisterMapRow claimRow(const MessageTable& m, const std::vector<TNodo>& nodes, int deviceType,
                        const RegisterClaim& claim) {
    using C = RegisterMapColumn;
    RegisterMapRow row;
    row.claim = claim;
    row.cells.resize(kRegisterMapColumns);
    const int last = std::max(claim.last, claim.lastPublished());
    set(row, C::First, std::to_string(claim.first));
    set(row, C::Last, std::to_string(last));
    set(row, C::Registers, std::to_string(last - claim.first + 1));
    set(row, C::Use, registerUseText(m, claim.use));
    const auto& node = nodes[claim.node];
    set(row, C::Node, std::to_string(claim.node + 1));
    set(row, C::NodeDescription, node.Description);
    set(row, C::Address, nodeAddress(node, deviceType));
    if (claim.variable < 0) return row;
    const auto& v = node.Var_List[static_cast<std::size_t>(claim.variable)];
    set(row, C::Variable, std::to_string(claim.variable + 1));
    set(row, C::Description, v.Description);
    set(row, C::TypeOfData, typeText(v));
    set(row, C::Unit, std::to_string(v.Unita));
    set(row, C::Dimension, entry(codes::Dimension, v.Dimension));
    set(row, C::Float, v.Conv_Float ? m[kYes] : std::string());
    set(row, C::Int32, v.Force_Int32 ? m[kYes] : std::string());
    set(row, C::Function, entry(codes::Function_Field, v.Function_Field));
    set(row, C::Storage, std::to_string(v.Storage_Number));
    set(row, C::Tariff, std::to_string(v.Tariff));
    if (v.Modbus_Scale > 0) set(row, C::Scale, std::to_string(v.Modbus_Scale));
    if (v.TP_Mod_Regs) set(row, C::TimePoint, std::to_string(v.TP_Mod_Year) + "-" + std::to_string(v.TP_Mod_Year + 5));
    return row;
}

RegisterMapRow unusedRow(const MessageTable& m, int first, int last) {
    RegisterMapRow row;
    row.unused = true;
    row.cells.resize(kRegisterMapColumns);
    set(row, RegisterMapColumn::First, std::to_string(first));
    set(row, RegisterMapColumn::Last, std::to_string(last));
    set(row, RegisterMapColumn::Registers, std::to_string(last - first + 1));
    set(row, RegisterMapColumn::Use, m[kUnused]);
    return row;
}

std::string jsonString(std::string_view text) {
    std::ostringstream out;
    writeJsonString(out, text);
    return out.str();
}

std::string htmlText(std::string_view text) {
    std::string out;
    for (const char c : escapeControls(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool isNumberColumn(std::size_t column) {
    using C = RegisterMapColumn;
    for (const auto c :
         {C::First, C::Last, C::Registers, C::Node, C::Variable, C::Unit, C::Storage, C::Tariff, C::Scale})
        if (static_cast<std::size_t>(c) == column) return true;
    return false;
}

}  // namespace

std::vector<std::string> registerMapHeaders(const MessageTable& m) {
    std::vector<std::string> headers;
    for (std::size_t i = 0; i < kRegisterMapColumns; ++i) headers.push_back(m[kHeaders + static_cast<int>(i)]);
    return headers;
}

std::vector<RegisterMapRow> registerMapRows(const MessageTable& m, const std::vector<TNodo>& nodes, int deviceType,
                                            bool withUnused) {
    const auto claims = registerClaims(nodes, deviceType);
    std::vector<std::size_t> order(claims.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return claims[a].first < claims[b].first; });
    std::vector<RegisterMapRow> rows;
    rows.reserve(claims.size());
    for (const auto i : order) rows.push_back(claimRow(m, nodes, deviceType, claims[i]));

    // Each row lists the other owners of its registers.
    std::map<std::tuple<std::size_t, int, RegisterUse>, std::size_t> rowOf;
    for (std::size_t r = 0; r < rows.size(); ++r)
        rowOf[{rows[r].claim.node, rows[r].claim.variable, rows[r].claim.use}] = r;
    auto mark = [&](const RegisterClaim& claim, const RegisterClaim& other, int reg) {
        auto& row = rows[rowOf.at({claim.node, claim.variable, claim.use})];
        row.conflict = true;
        auto& cell = row.cells[static_cast<std::size_t>(RegisterMapColumn::Conflict)];
        const auto text = std::to_string(reg) + ": " + claimOwnerText(m, nodes, other);
        if (cell.find(text) == std::string::npos) cell += (cell.empty() ? "" : "; ") + text;
    };
    for (const auto& conflict : findRegisterConflicts(nodes, deviceType)) {
        mark(conflict.first, conflict.second, conflict.reg);
        mark(conflict.second, conflict.first, conflict.reg);
    }
    if (!withUnused) return rows;
    std::vector<RegisterMapRow> withGaps;
    withGaps.reserve(rows.size() * 2);
    int nextFree = 1;
    for (auto& row : rows) {
        if (row.claim.first > nextFree) withGaps.push_back(unusedRow(m, nextFree, row.claim.first - 1));
        nextFree = std::max({nextFree, row.claim.last + 1, row.claim.lastPublished() + 1});
        withGaps.push_back(std::move(row));
    }
    return withGaps;
}

std::string registerMapCsv(const MessageTable& m, const std::vector<RegisterMapRow>& rows) {
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) out += ',';
            appendCsvField(out, cells[i]);
        }
        out += "\r\n";
    };
    line(registerMapHeaders(m));
    for (const auto& row : rows)
        if (!row.unused) line(row.cells);
    return out;
}

std::string registerMapJson(const MessageTable& m, const RegisterMapTitle& title,
                            const std::vector<RegisterMapRow>& rows, const std::vector<std::string>& conflicts) {
    (void)m;
    std::string out = "{\"configuration\":" + jsonString(title.configuration) +
                      ",\"model\":" + jsonString(title.model) + ",\"date\":" + jsonString(title.date) +
                      ",\"registers\":[";
    bool firstRow = true;
    for (const auto& row : rows) {
        if (row.unused) continue;
        out += firstRow ? "{" : ",{";
        firstRow = false;
        for (std::size_t i = 0; i < kRegisterMapColumns; ++i) {
            out += (i ? ",\"" : "\"") + std::string(kJsonKeys[i]) + "\":";
            const auto& cell = row.cells[i];
            const bool number = isNumberColumn(i) && !cell.empty();
            out += number ? cell : (cell.empty() && isNumberColumn(i) ? std::string("null") : jsonString(cell));
        }
        out += "}";
    }
    out += "],\"conflicts\":[";
    for (std::size_t i = 0; i < conflicts.size(); ++i) out += (i ? "," : "") + jsonString(conflicts[i]);
    return out + "]}\n";
}

std::string registerMapText(const MessageTable& m, const std::vector<RegisterMapRow>& rows) {
    using C = RegisterMapColumn;
    // The columns a terminal has room for.
    constexpr std::array<C, 9> kShown = {C::First,    C::Last,        C::Use,       C::Node, C::NodeDescription,
                                         C::Variable, C::Description, C::Dimension, C::Scale};
    const auto headers = registerMapHeaders(m);
    std::array<std::size_t, kShown.size()> width{};
    auto length = [](const std::string& s) {
        // Columns are counted in characters, not bytes, so UTF-8 texts line up.
        return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> header;
    for (const auto c : kShown) header.push_back(headers[static_cast<std::size_t>(c)]);
    lines.push_back(header);
    for (const auto& row : rows) {
        std::vector<std::string> cells;
        for (const auto c : kShown) cells.push_back(escapeControls(row.cell(c)));
        if (row.conflict) cells.back() += "  !! " + escapeControls(row.cell(C::Conflict));
        lines.push_back(std::move(cells));
    }
    for (const auto& cells : lines)
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) width[i] = std::max(width[i], length(cells[i]));
    std::string out;
    for (const auto& cells : lines) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += cells[i];
            if (i + 1 < cells.size()) text += std::string(width[i] - length(cells[i]) + 2, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    }
    return out;
}

std::string registerMapHtml(const MessageTable& m, const RegisterMapTitle& title,
                            const std::vector<RegisterMapRow>& rows, const std::vector<std::string>& conflicts) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlText(title.configuration) +
                      "</title><style>body{font-family:sans-serif;font-size:9pt}table{border-collapse:collapse}"
                      "th,td{border:1px solid #888;padding:2px 4px}th{background:#ddd}tr.conflict td{color:#c00}"
                      "tr.unused td{color:#888;font-style:italic}</style></head><body>\n";
    out += "<h1>" + htmlText(title.configuration) + "</h1>\n<p>" + htmlText(title.model) + "<br>" +
           htmlText(title.date) + "</p>\n<table>\n<tr>";
    for (const auto& h : registerMapHeaders(m)) out += "<th>" + htmlText(h) + "</th>";
    out += "</tr>\n";
    for (const auto& row : rows) {
        out += row.conflict ? "<tr class=\"conflict\">" : row.unused ? "<tr class=\"unused\">" : "<tr>";
        for (const auto& cell : row.cells) out += "<td>" + htmlText(cell) + "</td>";
        out += "</tr>\n";
    }
    out += "</table>\n";
    if (!conflicts.empty()) {
        out += "<ul>\n";
        for (const auto& c : conflicts) out += "<li class=\"conflict\">" + htmlText(c) + "</li>\n";
        out += "</ul>\n";
    }
    return out + "</body></html>\n";
}

}  // namespace cardenor
