#include <gtest/gtest.h>

#include "base/MakerSite.h"
#include "options/VersionCheck.h"

using namespace cardenor;

TEST(VersionCheck, ConvVersion) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"1.523", 1523}, {"2.407", 2407}, {"VER. 1.524", 1524}, {"VER.  1.524 ", 1524}, {"1,524", 1524},
        {"1.52", -1},    {"", -1},        {"VER. x.524", -1},   {"VER. 1.5a4", -1},    {"VER. 10.524", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Conv_Version(c.text), c.value) << c.text;
}

TEST(VersionCheck, NewerOnlyWhenRemoteIsAbove) {
    struct Case {
        int type;
        const char* answer;
        bool newer;
    } cases[] = {
        {7, "VER. 1.524", true}, {7, "VER. 1.523", false}, {7, "VER. 0.000", false}, {7, "ver. 0.000 ", false},
        {7, "1.524", true},      {7, "", false},           {7, "<html>", false},     {1007, "VER. 2.408", true},
        {1007, "VER. 2.407", false},                        // the second-brand editions compare with type 1
        {2, "VER. 3.216\r\n", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isNewerVersion(c.type, c.answer), c.newer) << c.type << " " << c.answer;
}

TEST(VersionCheck, Addresses) {
    EXPECT_TRUE(makerVersionUrl(7).ends_with("/home/download/GetversionSW.asp?nomesw=SW83270"));
    EXPECT_TRUE(makerVersionUrl(1001).ends_with("nomesw=SW83220"));
    EXPECT_TRUE(makerDownloadUrl(3).ends_with("/Home/download/download.asp#HD83240"));
    EXPECT_TRUE(makerDownloadUrl(1007).ends_with("#HD83220"));
    EXPECT_TRUE(makerHomeUrl(7).ends_with("/HOME/default.asp?frompg=SW83270"));
    EXPECT_EQ(makerHomeUrl(1001), "");
    EXPECT_EQ(makerHomeUrl(1007), "");
}
