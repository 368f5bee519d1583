#include "mbusprotocol/RecordLabel.h"

#include <array>
#include <string_view>

#include "common/ControlText.h"

namespace cardenor::scan {

namespace {

// The words the VIF table gives a record whose unit follows as plain text (VIF 7C/FC).
constexpr std::string_view kPlainTextVif = "Vif in following String";

// The function field's values 1..3 (0, instantaneous, is the default and not named).
constexpr std::array<std::string_view, 4> kFunctions = {"", "maximum", "minimum", "during error"};

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string RecordLabel::quantity(const TVariable_MBus& var) {
    std::string_view description = var.Desc_Type_Data;
    if (var.VIF_ASCII.empty() || !description.starts_with(kPlainTextVif)) return std::string(description);
    description.remove_prefix(kPlainTextVif.size());
    return "\"" + escapeControls(var.VIF_ASCII) + "\"" + std::string(description);
}

std::string RecordLabel::value(const TVariable_MBus& var) {
    std::string text = escapeControls(var.ValueStr);
    if (!var.VIF_ASCII.empty()) text += " " + escapeControls(var.VIF_ASCII);
    return text;
}

std::string RecordLabel::qualifiers(const TVariable_MBus& var) {
    std::string text;
    const auto add = [&text](std::string_view part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (var.function_fild > 0 && var.function_fild < kFunctions.size()) add(kFunctions[var.function_fild]);
    if (var.storage_number != 0) add("storage " + std::to_string(var.storage_number));
    if (var.tarif != 0) add("tariff " + std::to_string(var.tarif));
    if (var.device != 0) add("subunit " + std::to_string(var.device));
    if (var.Unit_Reserved && var.Fixed_Unit >= 0) {
        add(std::string("raw count, reserved unit code ") + kHex[(var.Fixed_Unit >> 4) & 0x0F] +
            kHex[var.Fixed_Unit & 0x0F]);
    }
    return text;
}

std::string RecordLabel::text(const TVariable_MBus& var) {
    std::string text = quantity(var) + " = " + value(var);
    if (const std::string extra = qualifiers(var); !extra.empty()) text += " (" + extra + ")";
    return text;
}

}  // namespace cardenor::scan
