// Writes the seed telegrams of the wireless telegram fuzzer: one datagram per layout the handler
// knows, unencrypted and encrypted with the fuzzer's key 000102..0F, for each radio module.
//
//   wireless_fuzz_seeds OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mbusprotocol/WirelessTelegramBuilder.h"

using namespace cardenor::scan;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wireless_fuzz_seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const Aes128::Key key{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    const WirelessAddress meter{0x1593, 0x12345678, 0x33, 0x03};
    const WirelessAddress other{0x4493, 0x55667788, 0x55, 0x08};
    // Volume, date-time, error flags, a plain-text unit and a manufacturer-specific tail.
    const std::vector<std::uint8_t> records{0x0C, 0x14, 0x27, 0x04, 0x85, 0x02, 0x04, 0x6D, 0x32,
                                            0x37, 0x1F, 0x15, 0x02, 0xFD, 0x17, 0x00, 0x00, 0x01,
                                            0xFC, 0x03, 0x48, 0x52, 0x4B, 0x05, 0x0F, 0x01, 0x02};
    WirelessTelegramBuilder::Mode7Options mode7;
    mode7.messageCounter = 0x0AB3;
    WirelessTelegramBuilder::Mode7Options mode7Full = mode7;
    mode7Full.authenticationType = 7;
    mode7Full.keyInformation = 0x0102;
    mode7Full.messageLength = true;

    const auto base = [&] { return WirelessTelegramBuilder().link(meter).records(records); };
    const std::vector<std::pair<std::string, WirelessTelegramBuilder>> telegrams{
        {"short-plain", base().shortHeader(1)},
        {"long-plain", base().longHeader(other, 2)},
        {"no-header", base().noHeader()},
        {"short-mode5-module", base().shortHeader(3).mode5Decrypted()},
        {"short-mode5", base().shortHeader(3).mode5(key)},
        {"ell-short-mode5", base().shortEll(0x20, 4).shortHeader(4).mode5(key)},
        {"ell-long-mode5",
         base().shortEll(0x20, 5).longHeader(other, 5).mode5(key).plainTail({0x01, 0xFD, 0x17, 0x00})},
        {"ell-no-header", base().shortEll(0x20, 6).noHeader()},
        {"session-short", base().sessionEll(0x20, 7, 0x12345678).shortHeader(7)},
        {"session-long", base().sessionEll(0x20, 8, 1).longHeader(other, 8)},
        {"afl-short-mode7", base().shortEll(0x20, 9).shortHeader(9).mode7(key, mode7)},
        {"afl-long-mode7", base().shortEll(0x20, 10).longHeader(other, 10).mode7(key, mode7Full)},
        {"unknown-ci", base().longHeader(other, 11).transportCi(0x51)},
    };
    for (const auto& [name, builder] : telegrams) {
        for (const WirelessModule module : {WirelessModule::Telit, WirelessModule::RadioCrafts, WirelessModule::None}) {
            const auto bytes = builder.datagram(module, 0x9C);
            std::ofstream file(out / (name + "-" + std::to_string(static_cast<int>(module)) + ".bin"),
                               std::ios::binary);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}
