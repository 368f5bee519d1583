// Stands in for an updater program in the tests: records how it was started into
// "updater-record.txt" beside itself (one "arg=" line per argument) together with the job file
// it finds there, then ends at once.
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path self = fs::absolute(argv[0]);
    const fs::path dir = self.parent_path();
    std::ofstream record(dir / "updater-record.txt", std::ios::binary);
    record << "program=" << self.filename().string() << "\n";
    for (int i = 1; i < argc; ++i) record << "arg=" << argv[i] << "\n";
    std::ifstream job(dir / "Ethernet_Update.xml", std::ios::binary);
    if (job) {
        std::stringstream text;
        text << job.rdbuf();
        record << "job=" << text.str() << "\n";
    } else {
        record << "job=(none)\n";
    }
    return 0;
}
