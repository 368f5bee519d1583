// cardenor-cli build-images, run as a user runs it: exit code, listed files, messages.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

struct Run {
    int exitCode;
    std::string out;  // stdout and stderr together
};

Run runCli(const std::string& arguments) {
    const std::string command = std::string(CARDENOR_CLI) + " " + arguments + " 2>&1";
    Run run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> chunk{};
    while (const auto n = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class Project {
public:
    Project() {
        std::random_device rd;
        m_dir =
            std::filesystem::temp_directory_path() / ("cardenor-cli-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~Project() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(m_dir / name) << text; }
    const std::filesystem::path& path() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

const char* kParGen7 =
    "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><IP_1>192</IP_1><IP_2>168</IP_2><IP_3>0</IP_3>"
    "<IP_4>10</IP_4><SM_1>255</SM_1><SM_2>255</SM_2><SM_3>255</SM_3><SM_4>0</SM_4><GA_1>192</GA_1><GA_2>168</GA_2>"
    "<GA_3>0</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable><TCP_Port>502</TCP_Port><TCP_Conn_TimeOut>2</"
    "TCP_Conn_TimeOut>"
    "<Meter_Baud>3</Meter_Baud><Meter_Par>1</Meter_Par><Meter_Req_Type>0</Meter_Req_Type>"
    "<Meter_Req_Delay>100</Meter_Req_Delay><Node_State>0xFF</Node_State></GeneralParameter>";

TEST(BuildImagesCli, WritesTheBankFilesIntoBin) {
    Project project;
    project.write("ParGen.xml", kParGen7);
    const auto run = runCli("--type 7 build-images " + project.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("bank1.bin 3072 bytes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bank2.bin 52 bytes"), std::string::npos) << run.out;
    EXPECT_EQ(std::filesystem::file_size(project.path() / "bin" / "bank1.bin"), 3072u);
    EXPECT_EQ(std::filesystem::file_size(project.path() / "bin" / "bank2.bin"), 52u);
}

TEST(BuildImagesCli, OutOptionNamesAnotherFolder) {
    Project project;
    project.write("ParGen.xml", kParGen7);
    const auto out = project.path() / "elsewhere" / "banks";
    const auto run = runCli("build-images --type 7 --out " + out.string() + " " + project.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(std::filesystem::exists(out / "bank1.bin"));
    EXPECT_FALSE(std::filesystem::exists(project.path() / "bin"));
}

TEST(BuildImagesCli, RequiredValueMissingFailsWithItsName) {
    Project project;
    std::string parGen = kParGen7;
    parGen.erase(parGen.find("<IP_2>"), std::string("<IP_2>168</IP_2>").size());
    project.write("ParGen.xml", parGen);
    const auto run = runCli("--type 7 build-images " + project.path().string());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("\"IP_2\""), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(project.path() / "bin" / "bank1.bin"));
}

TEST(BuildImagesCli, WhatTheImagesLeaveOutIsWarnedAbout) {
    Project project;
    project.write("M_Bus.xml",
                  "<M-Bus_Network><Nodo Descrizione=\"Heat meter\"><Variabile Enable=\"1\" Desc=\"E\" Type=\"0\" "
                  "Fun_Field=\"0\" Dim=\"2\" ModReg=\"10\" ModScale=\"0\"/></Nodo></M-Bus_Network>");
    const auto run = runCli("--type 7 build-images " + project.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("cardenor-cli: build-images: warning: ParGen.xml is missing: the converter gets the "
                           "default communication parameters.\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("cardenor-cli: build-images: warning: Node 1 \"Heat meter\" is left out: it is a wired "
                           "meter, and without ParGen.xml the wired M-Bus port counts as absent.\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(std::filesystem::exists(project.path() / "bin" / "bank2.bin"));

    // --strict: a warning fails the command and no bank file is written.
    Project strict;
    std::string parGen = kParGen7;
    parGen.replace(parGen.find("<TCP_Conn_TimeOut>2<"), 20, "<TCP_Conn_TimeOut>x<");
    strict.write("ParGen.xml", parGen);
    const auto refused = runCli("--type 7 build-images --strict " + strict.path().string());
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("warning: ParGen.xml: the value of \"TCP_Conn_TimeOut\" (\"x\") is not a number; "
                               "the converter gets the default 2 instead."),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("--strict: 1 warning, no bank file written"), std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(strict.path() / "bin"));
    // A complete project passes --strict.
    Project complete;
    complete.write("ParGen.xml", kParGen7);
    EXPECT_EQ(runCli("--type 7 build-images --strict " + complete.path().string()).exitCode, 0);
}

TEST(BuildImagesCli, RefusedValuesAndRegisterConflictsAreWarnedAbout) {
    // A document written outside the editors: a port the editor refuses, a register beyond
    // 16 bits, and two meters on register 10.
    std::string parGen = kParGen7;
    parGen.replace(parGen.find("<TCP_Port>502<"), 14, "<TCP_Port>65536<");
    const std::string mbus =
        "<M-Bus_Network>"
        "<Nodo Descrizione=\"Heat\" ID_Primary=\"1\"><Variabile Enable=\"1\" Desc=\"E\" Type=\"0\" Fun_Field=\"0\" "
        "Dim=\"1\" ModReg=\"10\" ModScale=\"0\"/><Variabile Enable=\"1\" Desc=\"F\" Type=\"0\" Fun_Field=\"0\" "
        "Dim=\"1\" ModReg=\"65537\" ModScale=\"0\"/></Nodo>"
        "<Nodo Descrizione=\"Water\" ID_Primary=\"2\"><Variabile Enable=\"1\" Desc=\"V\" Type=\"2\" Fun_Field=\"0\" "
        "Dim=\"1\" ModReg=\"10\" ModScale=\"0\"/></Nodo></M-Bus_Network>";
    Project project;
    project.write("ParGen.xml", parGen);
    project.write("M_Bus.xml", mbus);
    const auto run = runCli("--type 7 build-images " + project.path().string());
    EXPECT_EQ(run.exitCode, 0) << run.out;
    for (const char* line :
         {"cardenor-cli: build-images: warning: ParGen.xml, TCP_Port \"65536\": Error Modbus TCP Slave!! PORT must be "
          "between 0 and 65535 and different from 0 or 10000 - the image holds 0 instead.\n",
          "cardenor-cli: build-images: warning: Node 1 \"Heat\", variable 2 \"F\", ModReg \"65537\": Error!! ModBus "
          "Register must be between 1 and 59999 - the image holds 1 instead.\n",
          "cardenor-cli: build-images: warning: Register 10 is used twice: node 1 \"Heat\", variable 1 \"E\" (Modbus "
          "Register) and node 2 \"Water\", variable 1 \"V\" (Modbus Register)\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n--- got:\n" << run.out;
    EXPECT_TRUE(std::filesystem::exists(project.path() / "bin" / "bank2.bin"));

    Project strict;
    strict.write("ParGen.xml", parGen);
    strict.write("M_Bus.xml", mbus);
    const auto refused = runCli("--type 7 build-images --strict " + strict.path().string());
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("--strict: 3 warnings, no bank file written"), std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(strict.path() / "bin"));

    // Only the conflict: still a failure with --strict.
    Project conflictOnly;
    conflictOnly.write("ParGen.xml", kParGen7);
    std::string clean = mbus;
    clean.replace(clean.find("65537"), 5, "11");
    conflictOnly.write("M_Bus.xml", clean);
    const auto conflict = runCli("--type 7 build-images --strict " + conflictOnly.path().string());
    EXPECT_EQ(conflict.exitCode, 1) << conflict.out;
    EXPECT_NE(conflict.out.find("--strict: 1 warning, no bank file written"), std::string::npos) << conflict.out;
}

TEST(BuildImagesCli, FolderWithoutDocumentsIsNotAConfiguration) {
    Project project;
    const auto run = runCli("--type 7 build-images " + project.path().string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("is not a configuration: it holds neither ParGen.xml nor M_Bus.xml"), std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(project.path() / "bin"));
    // Asked for on purpose, the empty configuration builds its default images, with the warning.
    const auto allowed = runCli("--type 7 build-images --allow-empty " + project.path().string());
    EXPECT_EQ(allowed.exitCode, 0) << allowed.out;
    EXPECT_NE(allowed.out.find("warning: ParGen.xml is missing"), std::string::npos) << allowed.out;
    EXPECT_EQ(std::filesystem::file_size(project.path() / "bin" / "bank1.bin"), 3072u);
}

TEST(BuildImagesCli, FolderOrPipeWhereADocumentBelongsGivesTheRealReason) {
    Project folder;
    std::filesystem::create_directories(folder.path() / "M_Bus.xml");
    folder.write("ParGen.xml", kParGen7);
    const auto run = runCli("--type 7 build-images " + folder.path().string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("M_Bus.xml is a folder, not a file"), std::string::npos) << run.out;

    Project pipe;
    ASSERT_EQ(::mkfifo((pipe.path() / "ParGen.xml").c_str(), 0600), 0);
    const auto piped = runCli("--type 7 build-images " + pipe.path().string());
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_NE(piped.out.find("ParGen.xml is not a regular file"), std::string::npos) << piped.out;
}

TEST(BuildImagesCli, BadArgumentsAreRefused) {
    Project project;
    EXPECT_EQ(runCli("build-images").exitCode, 2);
    EXPECT_EQ(runCli("build-images " + project.path().string() + " extra").exitCode, 2);
    EXPECT_EQ(runCli("build-images --out").exitCode, 2);
    const auto missing = runCli("build-images " + (project.path() / "absent").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.out.find("not a project folder"), std::string::npos) << missing.out;
}

}  // namespace

namespace {

const char* kParGenAll =
    "<GeneralParameter><Sel_Dev>%VARIANT%</Sel_Dev><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>"
    "<IP_1>192</IP_1><IP_2>168</IP_2><IP_3>0</IP_3><IP_4>10</IP_4><SM_1>255</SM_1><SM_2>255</SM_2><SM_3>255</SM_3>"
    "<SM_4>0</SM_4><GA_1>192</GA_1><GA_2>168</GA_2><GA_3>0</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable>"
    "<TCP_Port>502</TCP_Port><TCP_Conn_TimeOut>2</TCP_Conn_TimeOut><MBUS_Ser>1</MBUS_Ser><Mod_Ser>1</Mod_Ser>"
    "<Mod_Baud>7</Mod_Baud><Mod_Par>0</Mod_Par><Mod_Id>1</Mod_Id><Mod_StopBit>0</Mod_StopBit>"
    "<Mod_Protocol>0</Mod_Protocol><Meter_Baud>3</Meter_Baud><Meter_Par>1</Meter_Par>"
    "<Meter_Req_Type>1</Meter_Req_Type><Meter_Req_Delay>100</Meter_Req_Delay><Node_State>0xFF</Node_State>"
    "</GeneralParameter>";

std::string parGenWithVariant(const std::string& variant) {
    std::string text = kParGenAll;
    text.replace(text.find("%VARIANT%"), 9, variant);
    return text;
}

struct ModelRow {
    const char* arguments;
    const char* variant;
    std::vector<std::string> files;
    std::size_t warnings = 0;
};

TEST(BuildImagesCli, EveryModelWritesItsRowOfBankFiles) {
    const std::vector<ModelRow> rows{
        {"--type 1",
         "1",
         {"bank1.bin 3072", "bank2.bin 52", "bank.bin 2085", "bank1_ESP32.bin 2048", "bank2_ESP32.bin 1076"}},
        {"--type 1001",
         "0",
         {"bank1.bin 3072", "bank2.bin 52", "bank.bin 36", "bank1_ESP32.bin 2048", "bank2_ESP32.bin 1076"}},
        {"--type 2", "1", {"bank1.bin 3072", "bank2.bin 52"}},
        {"--type 2", "0", {"bank.bin 25"}},
        {"--type 3", " 1", {"bank1.bin 3072", "bank2.bin 52"}},  // leading blanks are allowed
        {"--type 3", "0x1", {"bank.bin 25"}, 1},                 // a variant is a plain decimal: warned
        {"--type 4", "0", {"bank.bin 25"}},
        {"--type 5", "0", {"bank.bin 25"}},
        {"--type 6", "0", {"bank1.bin 3072", "bank2.bin 52"}},
        {"--type 7", "0", {"bank1.bin 3072", "bank2.bin 52"}},
        {"--type 1007", "0", {"bank1.bin 3072", "bank2.bin 52"}},
    };
    for (const auto& row : rows) {
        Project project;
        project.write("ParGen.xml", parGenWithVariant(row.variant));
        const auto run = runCli(std::string(row.arguments) + " build-images " + project.path().string());
        EXPECT_EQ(run.exitCode, 0) << row.arguments << ": " << run.out;
        for (const auto& file : row.files)
            EXPECT_NE(run.out.find("/" + file + " bytes"), std::string::npos)
                << row.arguments << " " << row.variant << ": " << run.out;
        std::size_t lines = 0;
        for (const char c : run.out) lines += c == '\n';
        EXPECT_EQ(lines, row.files.size() + row.warnings) << run.out;
    }
}

}  // namespace
