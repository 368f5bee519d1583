// Compile time of the network set: the project's XML documents are read from disk and the
// network image, parameter block and key table are built, as Update Device does before
// writing the bank files.
//
// BM_NetworkSet/20 is the large reference network: 250 wired and 32 wireless nodes with 20
// variables each (5640 variables). Its image (about 262 KB) exceeds bank 2's 200000 bytes, so
// a real build refuses it; the benchmark therefore writes into a larger buffer to measure the
// compiler's own cost. The arguments 1, 4 and 16 (variables per node) show how the cost grows
// with the number of variables.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "image/ImageBuffer.h"
#include "image/KeyTable.h"
#include "image/NetworkImageWriter.h"
#include "image/ProjectDocuments.h"
#include "image/TPar_Block.h"

namespace {

using namespace cardenor::image;

std::string variable(int n) {
    return "<Variabile Enable=\"1\" Desc=\"Variable " + std::to_string(n) + "\" Type=\"0\" Fun_Field=\"0\" Dim=\"" +
           std::to_string(n % 3) + "\" Unit=\"0\" ModReg=\"" + std::to_string(1000 + n) +
           "\" ModScale=\"0\" StoNumber=\"0\" Tariff=\"0\" VIFE=\"0\" BCDtoINT=\"0\" VIF_ASCII=\"\" Length=\"0\" "
           "Conv_Float=\"0\" Force_Int32=\"0\" TP_Mod_Regs=\"0\" TP_Mod_Year=\"0\" Position=\"1\" "
           "Post_Operation=\"0\"/>";
}

std::string networkText(int variablesPerNode) {
    std::string text = "<M-Bus_Network>";
    int n = 0;
    for (int node = 0; node < 250 + 32; ++node) {
        const bool wireless = node >= 250;
        text += "<Nodo Node_Enable=\"1\" ID_Primary=\"" + std::to_string(node % 250) + "\" ID_Secondary=\"" +
                std::to_string(10000000 + node) + "\" Descrizione=\"Meter " + std::to_string(node) +
                "\" Send_SND_NKE=\"0\" Reset_App=\"0\" Node_State=\"0\" Ident_Num=\"0\" BCDtoINT_IN=\"0\" "
                "Swap_IN=\"0\" Node_ID_Type=\"1\" Var_List_Type=\"0\" Cut_After=\"0\" "
                "Manufacturer_Specific_Data=\"0\" MSD_Length=\"0\" MSD_Offset=\"0\" Access_Number=\"0\" MBus_Type=\"" +
                std::string(wireless ? "0" : "1") + "\" wMBus_ManID=\"0x2C2D\" wMBus_Add=\"" +
                std::to_string(70000000 + node) +
                "\" wMBus_Ver=\"1\" wMBus_DevType=\"7\" wMBus_En_Key=\"0\" wMBus_RSSI=\"0\">";
        for (int v = 0; v < variablesPerNode; ++v) text += variable(n++);
        text += "</Nodo>";
    }
    return text + "</M-Bus_Network>";
}

const char* kParGen =
    "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><IP_1>192</IP_1><IP_2>168</IP_2><IP_3>0</IP_3>"
    "<IP_4>10</IP_4><SM_1>255</SM_1><SM_2>255</SM_2><SM_3>255</SM_3><SM_4>0</SM_4><GA_1>192</GA_1><GA_2>168</GA_2>"
    "<GA_3>0</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable><TCP_Port>502</TCP_Port><TCP_Conn_TimeOut>2</"
    "TCP_Conn_TimeOut>"
    "<Reset_24H>0</Reset_24H><wMBus_Mode>0</wMBus_Mode><wMBus_Radio_Channel>0</wMBus_Radio_Channel>"
    "<MBus_Convert_Float_Option_Words_Order>0</MBus_Convert_Float_Option_Words_Order>"
    "<Meter_Extention_TimeOut>0</Meter_Extention_TimeOut><Meter_Baud>3</Meter_Baud><Meter_Par>1</Meter_Par>"
    "<Meter_Req_Type>0</Meter_Req_Type><Meter_Req_Delay>100</Meter_Req_Delay><Node_State>0xFF</Node_State>"
    "</GeneralParameter>";

class ProjectOnDisk {
public:
    explicit ProjectOnDisk(int variablesPerNode) {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("cardenor-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "ParGen.xml") << kParGen;
        std::ofstream(m_dir / "M_Bus.xml") << networkText(variablesPerNode);
    }
    ~ProjectOnDisk() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& path() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

void BM_NetworkSet(benchmark::State& state) {
    const int perNode = static_cast<int>(state.range(0));
    const ProjectOnDisk project(perNode);
    ImageBuffer bank2("bank 2 (measurement)", 4 << 20);
    ImageBuffer bank1("bank 1", 200000);
    for (auto _ : state) {
        ProjectDocuments docs;
        docs.loadFolder(project.path());
        TPar_Block parameters;
        KeyTable keys;
        parameters.Set_Default_Parameters();
        keys.Clear_Key_Table();
        bank2.reset();
        bank1.reset();
        NetworkImageWriter writer(7, docs, parameters, keys);
        bank2.setUsedLength(writer.Write_Network_Image(0, 0, bank2));
        bank1.setUsedLength(keys.Write_Key_Table(parameters.Write_Parameter_Block(0, bank1), bank1));
        benchmark::DoNotOptimize(bank2.usedLength());
    }
    state.counters["variables"] = static_cast<double>(perNode * (250 + 32));
    state.counters["bank2_bytes"] = static_cast<double>(bank2.usedLength());
    state.counters["ns_per_variable"] =
        benchmark::Counter(static_cast<double>(perNode * (250 + 32)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NetworkSet)->Arg(1)->Arg(4)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
