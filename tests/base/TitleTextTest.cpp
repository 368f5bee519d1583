#include "base/TitleText.h"

#include <gtest/gtest.h>

#include "base/DeviceCatalog.h"

namespace {

using cardenor::titleInLanguage;

struct TitleCase {
    const char* name;
    const char* titleText;
    const char* configurator;
    const char* title;
};

const TitleCase kTitleCases[] = {
    {"ItalianForm", "Tarvix - Configurator SW83270 - wM-Bus / M-Bus / Modbus TCP Slave ", "Configuratore",
     "Tarvix - Configuratore SW83270 - wM-Bus / M-Bus / Modbus TCP Slave"},
    {"EnglishFormOnlyLosesTheBlank", "Brontix - Configurator SW83220 - M-Bus / Modbus TCP ", "Configurator",
     "Brontix - Configurator SW83220 - M-Bus / Modbus TCP"},
    {"DoubleBlanksOfTheModelStay", "Tarvix - Configurator SW83230 - Modbus  Slave /  M-Bus Master ", "Configuratore",
     "Tarvix - Configuratore SW83230 - Modbus  Slave /  M-Bus Master"},
    {"BlankFormKeepsTheWord", "Tarvix - Configurator SW83210 - M-Bus / Modbus ", " ",
     "Tarvix - Configurator SW83210 - M-Bus / Modbus"},
    {"FormIsTrimmed", "Tarvix - Configurator SW83210 - M-Bus / Modbus ", " Configuratore ",
     "Tarvix - Configuratore SW83210 - M-Bus / Modbus"},
    {"TitleWithoutTheWordStays", "Tarvix - SW83210 - M-Bus / Modbus ", "Configuratore",
     "Tarvix - SW83210 - M-Bus / Modbus"},
    {"OnlyTheWordBetweenDashesChanges", "Tarvix - Configurator SW1 - Configurator ", "X",
     "Tarvix - X SW1 - Configurator"},
};

class TitleInLanguage : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleInLanguage, ReplacesTheWord) {
    const auto& c = GetParam();
    EXPECT_EQ(titleInLanguage(c.titleText, c.configurator), c.title);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleInLanguage, testing::ValuesIn(kTitleCases),
                         [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

TEST(TitleText, EveryCatalogueTitleTakesTheItalianForm) {
    for (const auto& row : cardenor::deviceCatalog()) {
        const std::string prefix = row.brand + " - Configurator " + row.SW_Code + " - ";
        ASSERT_EQ(row.Title_Text.rfind(prefix, 0), 0u) << row.DeviceType;
        const std::string model = row.Title_Text.substr(prefix.size(), row.Title_Text.size() - prefix.size() - 1);
        EXPECT_EQ(titleInLanguage(row.Title_Text, "Configuratore"),
                  row.brand + " - Configuratore " + row.SW_Code + " - " + model)
            << row.DeviceType;
    }
}

}  // namespace
