// libFuzzer harness: any bytes as ParGen.xml are read without a crash, for every model, and
// what is read is written and read back unchanged (fuzz/params.cmake builds it).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "i18n/MessageTable.h"
#include "params/ParGenChecks.h"
#include "params/ParGenDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cardenor::MessageTable messages;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto doc = cardenor::ParGenDocument::parse(bytes);
    for (const int type : {1, 1001, 2, 3, 4, 5, 6, 7, 1007}) {
        const auto fields = doc.fields(type);
        (void)cardenor::Controllo_Dati(fields, type, messages);
        const auto again = cardenor::ParGenDocument::parse(cardenor::parGenToXml(fields, type)).fields(type);
        if (cardenor::parGenElements(again, type) != cardenor::parGenElements(fields, type)) std::abort();
    }
    return 0;
}
