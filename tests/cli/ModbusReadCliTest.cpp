// cardenor-cli modbus-read, run as a user runs it, against a Modbus slave on 127.0.0.1.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <csignal>
#include <map>
#include <string>
#include <thread>

#include "CliRun.h"
#include "converter-sim/ModbusSlave.h"

namespace cardenor::test {
namespace {

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Node state at 1, an energy at 10 (32 bits, scale at 12), a float flow at 20 and a date at 30.
const char* kNetwork =
    "<M-Bus_Network><Nodo Node_Enable=\"1\" ID_Primary=\"3\" Descrizione=\"Heat meter\" Node_State=\"1\">"
    "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"10\" ModScale=\"12\"/>"
    "<Variabile Enable=\"1\" Desc=\"Flow\" Type=\"8\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"20\" ModScale=\"0\" "
    "Conv_Float=\"1\"/>"
    "<Variabile Enable=\"1\" Desc=\"Date\" Type=\"20\" Fun_Field=\"0\" Dim=\"2\" ModReg=\"25\" ModScale=\"0\" "
    "TP_Mod_Regs=\"1\" TP_Mod_Year=\"30\"/>"
    "</Nodo></M-Bus_Network>";

class ModbusReadCli : public ::testing::Test {
protected:
    void SetUp() override {
        m_project.write("M_Bus.xml", kNetwork);
        m_slave.set(1, 0);
        m_slave.set(10, {0x0001, 0xE240});  // 123456, high word first
        m_slave.set(12, 0xFFFE);            // scale -2
        m_slave.set(20, {0x42F7, 0x0000});  // 123.5, high word first
        m_slave.set(30, {2026, 12, 13, 8, 30, 5});
        ASSERT_EQ(m_slave.startTcp(), "");
    }
    std::string target() const { return "--ip 127.0.0.1 --port " + std::to_string(m_slave.port()) + " "; }
    CliRun run(const std::string& args) { return runCliSeparately("modbus-read " + args, m_project.path()); }

    ScratchProject m_project;
    sim::ModbusSlave m_slave;
};

TEST_F(ModbusReadCli, EveryBlockOneLineWithRawAndValue) {
    const auto r = run(target() + "--word-order high " + quoted(m_project.path()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("REGISTER"), std::string::npos) << r.out;
    std::string energy;
    for (std::size_t at = 0; at < r.out.size();) {
        const auto end = r.out.find('\n', at);
        const auto line = r.out.substr(at, end - at);
        if (line.rfind("10-11 ", 0) == 0) energy = line;
        at = end == std::string::npos ? r.out.size() : end + 1;
    }
    for (const char* column : {"1 Heat meter", "1 Energy", "0001 E240", "1234.56 (scale -2)", "Wh"})
        EXPECT_NE(energy.find(column), std::string::npos) << column << " in " << r.out;
    EXPECT_NE(r.out.find("123.5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2026-12-13 08:30:05"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(published at its time-point registers)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("4 requests"), std::string::npos) << r.out;
}

TEST_F(ModbusReadCli, JsonCarriesEveryBlock) {
    const auto r = run(target() + "--word-order high --json " + quoted(m_project.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc.at("requests"), 4);  // 1, 10-12, 20-21, 30-35
    EXPECT_TRUE(doc.at("complete").get<bool>());
    std::map<int, nlohmann::json> byRegister;
    for (const auto& b : doc.at("blocks")) byRegister[b.at("register").get<int>()] = b;
    EXPECT_EQ(byRegister.at(10).at("value"), "1234.56");
    EXPECT_EQ(byRegister.at(10).at("raw"), "0001 E240");
    EXPECT_EQ(byRegister.at(10).at("scale"), -2);
    EXPECT_EQ(byRegister.at(10).at("unit"), "Wh");
    EXPECT_EQ(byRegister.at(20).at("value"), "123.5");
    EXPECT_EQ(byRegister.at(30).at("value"), "2026-12-13 08:30:05");
    EXPECT_FALSE(byRegister.at(25).at("published").get<bool>());
}

TEST_F(ModbusReadCli, TheOtherWordOrderReadsOtherNumbers) {
    const auto r = run(target() + "--word-order low --json " + quoted(m_project.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    for (const auto& b : doc.at("blocks"))
        if (b.at("register") == 10) {
            EXPECT_EQ(b.at("value"), "-4991221.75");  // 0xE2400001 × 10^-2
        }
}

TEST_F(ModbusReadCli, ABlockNotReadIsNamedAndExitsOne) {
    m_slave.unmap(20);
    const auto r = run(target() + quoted(m_project.path()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("error: Modbus exception 2 (illegal data address)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("register 20-21 (node 1 Heat meter, variable 2 Flow) not read: Modbus exception 2 "
                         "(illegal data address)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 block not read"), std::string::npos) << r.err;
}

TEST_F(ModbusReadCli, AConverterThatCannotBeReachedExitsTwo) {
    m_slave.stop();
    const auto r = run("--ip 127.0.0.1 --port " + std::to_string(m_slave.port()) + " " + quoted(m_project.path()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot reach the converter at 127.0.0.1:" + std::to_string(m_slave.port()) +
                         " unit 1: connection refused"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(ModbusReadCli, WatchReadsAgainUntilInterrupted) {
    const std::string command = "timeout --preserve-status -s INT 3.5 " + std::string(CARDENOR_CLI) + " modbus-read " +
                                target() + "--watch 1 " + quoted(m_project.path()) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[4096];
    while (const auto n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::size_t readings = 0;
    for (std::size_t at = out.find("# "); at != std::string::npos; at = out.find("\n# ", at + 1)) ++readings;
    EXPECT_GE(readings, 2u) << out;
}

struct BadArguments {
    const char* name;
    std::string args;
    std::string message;
};

class ModbusReadBadArguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P(ModbusReadBadArguments, ExitTwoWithTheReason) {
    ScratchProject p;
    p.write("M_Bus.xml", kNetwork);
    // NODIR: the arguments name the project folder themselves (or leave it out).
    std::string args = GetParam().args;
    const auto noDir = args.find("NODIR");
    if (noDir == std::string::npos)
        args += " " + quoted(p.path());
    else
        args.erase(noDir, 5);
    const auto r = runCliSeparately("modbus-read " + args, p.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusReadBadArguments,
    ::testing::Values(
        BadArguments{"NoConverter", "", "give the converter's --ip ADDRESS or --serial DEVICE"},
        BadArguments{"BothConverters", "--ip 127.0.0.1 --serial /dev/null", "one of them"},
        BadArguments{"NotAnAddress", "--ip converter.local", "--ip must be an IPv4 address"},
        BadArguments{"PortOutOfRange", "--ip 127.0.0.1 --port 70000", "--port must be a number 1..65535"},
        BadArguments{"BadWordOrder", "--ip 127.0.0.1 --word-order middle", "--word-order must be high or low"},
        BadArguments{"BaudWithTcp", "--ip 127.0.0.1 --baud 9600", "--baud and --parity are for --serial"},
        BadArguments{"BadParity", "--serial /dev/null --parity mark", "--parity must be none, even or odd"},
        BadArguments{"BadWatch", "--ip 127.0.0.1 --watch 0", "--watch must be a number 1..86400"},
        BadArguments{"NoProject", "--ip 127.0.0.1 NODIR", "usage"},
        BadArguments{"MissingNetwork", "--ip 127.0.0.1 NODIR /nonexistent-project", "no such file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardenor::test

namespace cardenor::test {
namespace {

// The simulator program as the README starts it, with the shipped demo configuration's banks.
class SimulatorProgram {
public:
    SimulatorProgram(const std::vector<std::string>& args, const std::filesystem::path& out) {
        m_pid = ::fork();
        if (m_pid == 0) {
            std::FILE* f = std::freopen(out.c_str(), "w", stdout);
            (void)f;
            std::vector<char*> argv{const_cast<char*>(CARDENOR_SIM)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(CARDENOR_SIM, argv.data());
            ::_exit(127);
        }
    }
    ~SimulatorProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Waits for the program to end on its own; its exit status.
    int exitStatus() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

TEST(ModbusReadSimulator, TheDemoConfigurationReadsBackFromTheSimulatorProgram) {
    ScratchProject p;
    const auto source = std::filesystem::path(CARDENOR_SOURCE_DIR);
    for (const char* name : {"M_Bus.xml", "ParGen.xml"})
        p.write(name, readText(source / "data" / "sim" / "demo-project" / name));
    const auto built = runCliSeparately("build-images " + quoted(p.path()), p.path());
    ASSERT_EQ(built.exitCode, 0) << built.err;

    const auto out = p.path() / "sim.txt";
    SimulatorProgram sim({"--line", (source / "data" / "sim" / "demo-line.json").string(), "--port", "0",
                          "--modbus-port", "0", "--banks", (p.path() / "bin").string(), "--quiet"},
                         out);
    std::string port;
    for (int i = 0; i < 200 && port.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto text = readText(out);
        const auto at = text.find("Modbus TCP slave on 127.0.0.1:");
        if (at != std::string::npos) port = text.substr(at + 30, text.find(':', at + 30) - at - 30);
    }
    ASSERT_FALSE(port.empty()) << readText(out);
    EXPECT_NE(readText(out).find("8 node(s)"), std::string::npos) << readText(out);

    const auto r =
        runCliSeparately("modbus-read --ip 127.0.0.1 --port " + port + " --json " + quoted(p.path()), p.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_TRUE(doc.at("complete").get<bool>());
    std::map<int, std::string> values;
    for (const auto& b : doc.at("blocks"))
        if (b.contains("value")) values[b.at("register").get<int>()] = b.at("value").get<std::string>();
    EXPECT_EQ(values.at(2), "78563412");  // the tank sensor's identification
    EXPECT_EQ(values.at(5), "45.6");      // its volume, as Scan & Decode shows it
}

TEST(ModbusReadSimulator, TheModbusSlaveNeedsItsBankFiles) {
    ScratchProject p;
    SimulatorProgram sim({"--modbus-port", "0"}, p.path() / "sim.txt");
    EXPECT_EQ(sim.exitStatus(), 1);
    SimulatorProgram missing({"--port", "0", "--modbus-port", "0", "--banks", (p.path() / "nowhere").string()},
                             p.path() / "sim.txt");
    EXPECT_EQ(missing.exitStatus(), 1);
    EXPECT_EQ(readText(p.path() / "sim.txt"), "");  // nothing started, nothing listed
}

}  // namespace
}  // namespace cardenor::test
