// cardenor-cli decode: prints the meter header and the decoded records of wired M-Bus long frames.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "common/HexText.h"
#include "scan/WiredTelegramDecoder.h"

namespace cardenor::cli {

namespace {

using scan::RecordStop;
using scan::TSlave_MBus;
using scan::TVariable_MBus;

std::string_view stopText(RecordStop stop) {
    static constexpr std::string_view kTexts[] = {
        "end of data",
        "manufacturer-specific data (DIF 0F)",
        "manufacturer-specific data, more telegrams follow (DIF 1F)",
        "special function DIF",
        "selection for readout (data field 8)",
        "VIF 7E/FE",
        "record truncated at the end of the frame",
        "more than 10 DIFEs",
        "more than 10 VIFEs",
    };
    return kTexts[static_cast<std::size_t>(stop)];
}

void writeJsonString(std::ostream& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << "\\t";
                break;
            case '\b':
                out << "\\b";
                break;
            case '\f':
                out << "\\f";
                break;
            default:
                if (byte < 0x20) {
                    out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0x0F];
                } else {
                    out << c;
                }
        }
    }
    out << '"';
}

// Writes `"name": value` pairs separated by commas.
class JsonObject {
public:
    explicit JsonObject(std::ostream& out) : m_out(out) { m_out << '{'; }
    ~JsonObject() { m_out << '}'; }
    JsonObject& text(std::string_view name, std::string_view value) {
        key(name);
        writeJsonString(m_out, value);
        return *this;
    }
    JsonObject& number(std::string_view name, std::int64_t value) {
        key(name);
        m_out << value;
        return *this;
    }
    JsonObject& flag(std::string_view name, bool value) {
        key(name);
        m_out << (value ? "true" : "false");
        return *this;
    }
    std::ostream& key(std::string_view name) {
        if (!m_first) m_out << ", ";
        m_first = false;
        writeJsonString(m_out, name);
        m_out << ": ";
        return m_out;
    }

private:
    std::ostream& m_out;
    bool m_first = true;
};

void printJson(std::ostream& out, const TSlave_MBus& slave, const scan::RecordParseResult& result) {
    {
        JsonObject frame(out);
        {
            frame.key("header");
            JsonObject header(out);
            header.number("Primary_Addresss", slave.Primary_Addresss)
                .text("Secondary_Addresss", slave.Secondary_Addresss)
                .number("Manufacture", slave.Manufacture)
                .text("descManufacture", slave.descManufacture)
                .number("Version", slave.Version)
                .number("Medium", slave.Medium);
        }
        frame.flag("last", result.last);
        frame.key("records") << '[';
        bool first = true;
        for (const TVariable_MBus& var : slave.List_Var) {
            if (!first) out << ", ";
            first = false;
            JsonObject record(out);
            record.text("DIF", var.DIF)
                .text("DIFE", var.DIFE)
                .number("VIF", var.VIF)
                .text("VIFE", var.VIFE)
                .text("totdati", var.totdati)
                .number("dimension", var.dimension)
                .number("function_fild", var.function_fild)
                .number("storage_number", var.storage_number)
                .number("tarif", var.tarif)
                .number("device", var.device)
                .number("type_data", var.type_data)
                .number("Type_Data_Vife", var.Type_Data_Vife)
                .text("Desc_Type_Data", var.Desc_Type_Data)
                .text("ValueStr", var.ValueStr)
                .text("FunctionFieldStr", var.FunctionFieldStr)
                .text("DataFieldStr", var.DataFieldStr)
                .flag("Is_BCD", var.Is_BCD)
                .flag("Real_Wireless_Var", var.Real_Wireless_Var)
                .text("VIF_ASCII", var.VIF_ASCII)
                .number("nbyte", var.nbyte);
        }
        out << ']';
    }
    out << '\n';
}

std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }

void printText(std::ostream& out, std::size_t frameNumber, std::size_t frameBytes, const TSlave_MBus& slave,
               const scan::RecordParseResult& result) {
    out << "Frame " << frameNumber << " (" << frameBytes << " bytes)\n"
        << "  Primary address:   " << slave.Primary_Addresss << '\n'
        << "  Secondary address: " << slave.Secondary_Addresss << '\n'
        << "  Manufacturer:      " << slave.descManufacture << " (" << slave.Manufacture << ")\n"
        << "  Version:           " << slave.Version << '\n'
        << "  Medium:            " << slave.Medium << '\n'
        << "  Further telegram:  " << (result.last ? "no" : "yes") << '\n'
        << "  Records:           " << slave.List_Var.size() << " (ended by " << stopText(result.stop) << ")\n";
    std::size_t index = 0;
    for (const TVariable_MBus& var : slave.List_Var) {
        out << "  #" << ++index << ' ' << var.Desc_Type_Data << " = " << var.ValueStr;
        if (!var.VIF_ASCII.empty()) out << " [" << var.VIF_ASCII << ']';
        out << " | storage " << var.storage_number << " | tariff " << var.tarif << " | subunit " << var.device << " | "
            << var.FunctionFieldStr << " | " << orDash(var.DataFieldStr) << " | DIF " << var.DIF << " DIFE "
            << orDash(var.DIFE) << " VIF $"
            << "0123456789ABCDEF"[var.VIF >> 4] << "0123456789ABCDEF"[var.VIF & 0x0F] << " VIFE " << orDash(var.VIFE)
            << " | data " << orDash(var.totdati) << '\n';
    }
}

}  // namespace

int cmdDecode(CliArgs& args) {
    std::string file, error;
    const bool fromFile = takeValueOption(args.args, "--file", file, error);
    if (!error.empty()) {
        std::cerr << "cardenor-cli decode: " << error << '\n';
        return 2;
    }
    const bool json = takeFlag(args.args, "--json");
    for (const std::string& arg : args.args) {
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::cerr << "cardenor-cli decode: unknown option '" << arg << "'\n";
            return 2;
        }
    }

    // Each input line is one frame: from the file, or the arguments joined.
    std::vector<std::string> lines;
    if (fromFile) {
        if (!args.args.empty()) {
            std::cerr << "cardenor-cli decode: give either HEX or --file, not both\n";
            return 2;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "cardenor-cli decode: cannot read '" << file << "'\n";
            return 2;
        }
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        std::string joined;
        for (const std::string& arg : args.args) joined += arg + ' ';
        if (joined.find_first_not_of(" \t\r\n") == std::string::npos) {
            std::cerr << "usage: cardenor-cli decode [--json] HEX | --file F\n";
            return 2;
        }
        lines.push_back(joined);
    }

    scan::WiredTelegramDecoder decoder(".");
    int failures = 0;
    std::size_t frameNumber = 0;
    for (std::size_t lineNumber = 1; lineNumber <= lines.size(); ++lineNumber) {
        const std::string& line = lines[lineNumber - 1];
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;  // blank line
        ++frameNumber;
        const std::string where = fromFile ? file + ":" + std::to_string(lineNumber) : "frame";
        std::vector<std::uint8_t> bytes;
        if (const std::string hexError = parseHexText(line, bytes); !hexError.empty()) {
            std::cerr << "cardenor-cli decode: " << where << ": " << hexError << '\n';
            ++failures;
            continue;
        }
        const auto check = scan::WiredTelegramDecoder::checkLongFrame(bytes);
        std::vector<TSlave_MBus> slaves;
        const auto result = decoder.decode(bytes, slaves);
        if (!result) {
            std::cerr << "cardenor-cli decode: " << where
                      << ": not a valid M-Bus long frame: " << scan::WiredTelegramDecoder::checkText(check) << '\n';
            ++failures;
            continue;
        }
        if (json) {
            printJson(std::cout, slaves.front(), result->records);
        } else {
            printText(std::cout, frameNumber, bytes.size(), slaves.front(), result->records);
        }
    }
    std::cout.flush();
    return failures == 0 ? 0 : 1;
}

}  // namespace cardenor::cli
