// Every frame of the corpus, valid or malformed, goes through the decoder: nothing may read past
// the bytes (the sanitizer build checks that), every record must be consistent with its bytes,
// and a telegram cut short must decode to the records before the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "mbusprotocol/WiredTelegramDecoder.h"
#include "scan/ScanTestSupport.h"

namespace cardenor::scan {
namespace {

struct CorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool hexValid = true;
};

std::vector<CorpusFile> loadCorpus(std::string_view kind) {
    std::vector<CorpusFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(test::corpusDir(kind))) {
        if (entry.path().extension() != ".hex") continue;
        CorpusFile file;
        file.name = entry.path().filename().string();
        try {
            file.bytes = test::hexBytes(test::readText(entry.path()));
        } catch (const std::invalid_argument&) {
            file.hexValid = false;
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

void expectConsistent(const TVariable_MBus& var, const std::string& where) {
    EXPECT_EQ(var.totdati.size(), 2 * static_cast<std::size_t>(var.nbyte)) << where;
    EXPECT_EQ(var.DIF.size(), 3u) << where;
    EXPECT_EQ(var.DIFE.size() % 4, 0u) << where;
    EXPECT_LE(var.DIFE.size(), 40u) << where;
    EXPECT_EQ(var.VIFE.size() % 4, 0u) << where;
    EXPECT_LE(var.VIFE.size(), 40u) << where;
    if (!var.Real_Wireless_Var) {  // placeholder of a wireless idle filler
        EXPECT_EQ(var.DIF, "$2F") << where;
        return;
    }
    EXPECT_FALSE(var.FunctionFieldStr.empty()) << where;
    EXPECT_FALSE(var.ValueStr.empty() && var.nbyte > 0 && var.dimension != 13) << where;
}

TEST(Corpus, WiredFramesAreValidLongFramesAndDecode) {
    const auto files = loadCorpus("wired");
    ASSERT_GE(files.size(), 30u);
    WiredTelegramDecoder decoder;
    for (const auto& file : files) {
        ASSERT_TRUE(file.hexValid) << file.name;
        EXPECT_EQ(WiredTelegramDecoder::checkLongFrame(file.bytes), LongFrameCheck::Valid) << file.name;
        std::vector<TSlave_MBus> slaves;
        const auto result = decoder.decode(file.bytes, slaves);
        ASSERT_TRUE(result) << file.name;
        EXPECT_LE(result->stopOffset(), file.bytes.size() - 2) << file.name;
        // Real meters' telegrams decode to their end.
        EXPECT_FALSE(result->records.partial()) << file.name << " stops at byte " << result->stopOffset();
        EXPECT_EQ(slaves.front().descManufacture.size(), 3u) << file.name;
        for (const auto& var : slaves.front().List_Var) expectConsistent(var, file.name);
    }
}

TEST(Corpus, MalformedFramesAreRefusedOrStopCleanly) {
    const auto files = loadCorpus("wired-malformed");
    ASSERT_GE(files.size(), 20u);
    WiredTelegramDecoder decoder;
    for (const auto& file : files) {
        if (!file.hexValid) continue;
        std::vector<TSlave_MBus> slaves;
        const auto result = decoder.decode(file.bytes, slaves);
        const bool valid = WiredTelegramDecoder::checkLongFrame(file.bytes) == LongFrameCheck::Valid;
        EXPECT_EQ(result.has_value(), valid) << file.name;
        if (!result) {
            EXPECT_TRUE(slaves.empty()) << file.name;
            continue;
        }
        for (const auto& var : slaves.front().List_Var) expectConsistent(var, file.name);
    }
}

// The malformed corpus names the fault of each frame; those that are long frames stop at it.
TEST(Corpus, MalformedFramesStopForTheirFault) {
    struct Fault {
        const char* file;
        RecordStop stop;
    };
    const Fault faults[] = {
        {"error-premature_end_of_data1.hex", RecordStop::Truncated},
        {"error-premature_end_of_data2.hex", RecordStop::Truncated},
        {"error-premature_end_of_dif1.hex", RecordStop::Truncated},
        {"error-premature_end_of_vif1.hex", RecordStop::Truncated},
        {"error-premature_end_of_var_vif1.hex", RecordStop::Truncated},
        {"error-too_long_var_vif.hex", RecordStop::Truncated},
        {"error-too_many_dife.hex", RecordStop::TooManyDIFEs},
        {"error-too_many_vife.hex", RecordStop::TooManyVIFEs},
    };
    WiredTelegramDecoder decoder;
    for (const Fault& fault : faults) {
        const auto bytes = test::hexBytes(test::readText(test::corpusDir("wired-malformed") / fault.file));
        std::vector<TSlave_MBus> slaves;
        const auto result = decoder.decode(bytes, slaves);
        ASSERT_TRUE(result) << fault.file;
        EXPECT_EQ(result->records.stop, fault.stop) << fault.file;
        EXPECT_TRUE(result->records.last) << fault.file;
    }
}

// Parsing from any byte of any frame, as wired or wireless records, must end cleanly.
TEST(Corpus, RecordParserSurvivesEveryOffset) {
    for (const char* kind : {"wired", "wired-malformed"}) {
        for (const auto& file : loadCorpus(kind)) {
            for (const TMBusType type : {mtWired, mtWireless}) {
                RecordParser parser(type);
                for (std::size_t offset = 0; offset < file.bytes.size(); ++offset) {
                    std::vector<TVariable_MBus> list;
                    const auto records = std::span(file.bytes).subspan(offset);
                    const auto result = parser.parse(records, list);
                    EXPECT_LE(result.stopIndex, records.size()) << file.name << " at " << offset;
                    for (const auto& var : list) expectConsistent(var, file.name);
                }
            }
        }
    }
}

// A telegram cut at any byte decodes to a prefix of the records of the whole telegram.
TEST(Corpus, CutTelegramsDecodeToAPrefix) {
    for (const auto& file : loadCorpus("wired")) {
        const auto records = std::span(file.bytes).subspan(19, file.bytes.size() - 21);
        RecordParser parser;
        std::vector<TVariable_MBus> whole;
        const auto full = parser.parse(records, whole);
        for (std::size_t cut = 0; cut < records.size(); ++cut) {
            std::vector<TVariable_MBus> part;
            const auto result = parser.parse(records.first(cut), part);
            ASSERT_LE(part.size(), whole.size()) << file.name << " cut " << cut;
            for (std::size_t i = 0; i < part.size(); ++i) {
                EXPECT_EQ(part[i].totdati, whole[i].totdati) << file.name << " cut " << cut;
                EXPECT_EQ(part[i].ValueStr, whole[i].ValueStr) << file.name << " cut " << cut;
                EXPECT_EQ(part[i].Desc_Type_Data, whole[i].Desc_Type_Data) << file.name << " cut " << cut;
            }
            if (cut < full.stopIndex && part.size() < whole.size()) {
                EXPECT_TRUE(result.stop == RecordStop::Truncated || result.stop == RecordStop::EndOfData)
                    << file.name << " cut " << cut;
            }
        }
    }
}

}  // namespace
}  // namespace cardenor::scan
