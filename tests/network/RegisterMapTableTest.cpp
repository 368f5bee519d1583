#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "i18n/MessageTable.h"
#include "network/NetworkDocument.h"
#include "network/NetworkTestSupport.h"
#include "network/RegisterMapTable.h"

namespace cardenor {
namespace {

constexpr int kType = 7;

std::vector<TNodo> smallNetwork() {
    auto read = ReadNetworkDocument(test::networkData("register-map/M_Bus.xml"), kType);
    EXPECT_TRUE(read.ok()) << read.error;
    return read.nodes;
}

// The CSV a SCADA import reads, compared with the file written by hand from the document.
TEST(RegisterMapTable, CsvOfASmallNetworkMatchesTheGoldenFile) {
    const MessageTable m;
    const auto nodes = smallNetwork();
    const auto csv = registerMapCsv(m, registerMapRows(m, nodes, kType));
    EXPECT_EQ(csv, test::readFile(test::networkData("register-map/register-map.csv")));
}

TEST(RegisterMapTable, UnusedRangesAreRowsOfTheirOwnButNeverExported) {
    const MessageTable m;
    const auto nodes = smallNetwork();
    const auto rows = registerMapRows(m, nodes, kType, /*withUnused=*/true);
    std::vector<std::string> unused;
    for (const auto& row : rows)
        if (row.unused) unused.push_back(row.cell(RegisterMapColumn::First) + "-" + row.cell(RegisterMapColumn::Last));
    EXPECT_EQ(unused, (std::vector<std::string>{"4-9", "16-19"}));
    EXPECT_EQ(registerMapCsv(m, rows), registerMapCsv(m, registerMapRows(m, nodes, kType)));
}

TEST(RegisterMapTable, JsonCarriesTitleNumbersAndConflicts) {
    const MessageTable m;
    const auto nodes = smallNetwork();
    const auto rows = registerMapRows(m, nodes, kType);
    const auto json = nlohmann::json::parse(
        registerMapJson(m, {"Plant \"A\"", "SW83270", "2026-12-13"}, rows, {"Register 12 is used twice"}));
    EXPECT_EQ(json["configuration"], "Plant \"A\"");
    ASSERT_EQ(json["registers"].size(), 8u);
    const auto& volume = json["registers"][3];
    EXPECT_EQ(volume["first"], 12);
    EXPECT_EQ(volume["last"], 13);
    EXPECT_EQ(volume["scale"], 14);
    EXPECT_EQ(volume["dim"], "32 Real");
    EXPECT_EQ(volume["conflict"], "12: node 2 \"KAM\", variable 2 \"Flow\" (Modbus Register)");
    EXPECT_TRUE(json["registers"][0]["variable"].is_null());
    EXPECT_EQ(json["conflicts"].size(), 1u);
}

// Descriptions come from documents and scans: a terminal or a page never gets them raw.
TEST(RegisterMapTable, DocumentTextsAreEscapedInTextAndHtml) {
    const MessageTable m;
    auto node = test::makeWired("Evil\x1B]0;x\x07<script>", 1, 3);
    node.Var_List = {test::makeVar("V&<b>", 10)};
    const auto rows = registerMapRows(m, {node}, kType);
    const auto text = registerMapText(m, rows);
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_NE(text.find("Evil\\x1B]0;x\\x07<script>"), std::string::npos);
    const auto html = registerMapHtml(m, {"c", "m", "d"}, rows, {});
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("V&amp;&lt;b&gt;"), std::string::npos);
    EXPECT_NE(html.find("Evil\\x1B"), std::string::npos);
}

TEST(RegisterMapTable, TextLinesUpColumnsAndFlagsConflicts) {
    const MessageTable m;
    const auto text = registerMapText(m, registerMapRows(m, smallNetwork(), kType));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].rfind("First Register  Last Register  Use", 0), 0u);
    EXPECT_NE(lines[4].find("!! 12: node 2 \"KAM\""), std::string::npos);
    EXPECT_EQ(lines[1].find("!!"), std::string::npos);
}

}  // namespace
}  // namespace cardenor
