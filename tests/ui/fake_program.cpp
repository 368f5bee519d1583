// Stands in for an external program: writes its arguments, one per line, to the file named by
// the first argument, then sleeps for the milliseconds given as the second.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    {
        std::ofstream out(argv[1]);
        for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
    return 0;
}
