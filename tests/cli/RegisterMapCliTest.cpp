// cardenor-cli register-map, run as a user runs it: the table on stdout, conflicts on stderr.
#include <gtest/gtest.h>

#include <string>

#include "CliRun.h"

namespace cardenor::test {
namespace {

const std::filesystem::path kData = std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "network" / "register-map";

std::string project(const ScratchProject& p) { return "'" + p.path().string() + "'"; }

TEST(RegisterMapCli, CsvIsTheGoldenTableAndConflictsAreWarnings) {
    ScratchProject p;
    p.write("M_Bus.xml", readText(kData / "M_Bus.xml"));
    const auto run = runCliSeparately("register-map --format csv " + project(p), p.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readText(kData / "register-map.csv"));
    EXPECT_EQ(run.err,
              "cardenor-cli: register-map: warning: Register 12 is used twice: node 1 \"EFE\", variable 2 \"Volume\" "
              "(Modbus Register) and node 2 \"KAM\", variable 2 \"Flow\" (Modbus Register)\n");

    const auto strict = runCliSeparately("register-map --strict --format json " + project(p), p.path());
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.out.find("\"registers\":[{\"first\":1,"), std::string::npos) << strict.out;
    EXPECT_NE(strict.err.find("--strict: 1 register conflict"), std::string::npos) << strict.err;
}

TEST(RegisterMapCli, ANetworkWithoutConflictPassesStrict) {
    ScratchProject p;
    p.write("M_Bus.xml",
            "<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"3\" Descrizione=\"ABB\" Node_State=\"1\">"
            "<Variabile Enable=\"1\" Desc=\"E\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"2\" ModScale=\"0\"/>"
            "</Nodo></M-Bus_Network>");
    const auto run = runCliSeparately("register-map --strict " + project(p), p.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("2               3              Modbus Register"), std::string::npos) << run.out;
}

TEST(RegisterMapCli, RefusalsAndTheirExitCodes) {
    ScratchProject p;
    struct Case {
        std::string arguments;
        int exitCode;
        std::string err;
    };
    const Case noFile{"register-map " + project(p), 2, "no such file"};
    const Case badFormat{"register-map --format xml " + project(p), 2, "--format takes csv, json or text"};
    const Case noProject{"register-map", 2, "register-map"};
    for (const auto& c : {noFile, badFormat, noProject}) {
        const auto run = runCliSeparately(c.arguments, p.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    p.write("M_Bus.xml", "<M-Bus_Network><Nodo");
    const auto broken = runCliSeparately("register-map " + project(p), p.path());
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("M_Bus.xml"), std::string::npos) << broken.err;
}

}  // namespace
}  // namespace cardenor::test
