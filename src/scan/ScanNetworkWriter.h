#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "mbusprotocol/TSlave_MBus.h"
#include "scan/ScanNetworkResult.h"
#include "scan/TSaveConfXML.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scan {

// Builds M_Bus.xml from the meters of a scan: one "Nodo" per meter and one "Variabile" per
// record, the Modbus registers allocated one after another from the start register, or from
// each meter's own start register. Either a new document, or the current one whose root
// receives the new nodes after those it holds.
//
// Register counter rules: a value takes the registers of its data field; in per-node mode a
// meter may also take a node-state and an identification-number register before its values,
// and a value the user has unticked takes none (the next value gets its register). Every
// register written must lie within 1..59999, the range of the network editor.
class ScanNetworkWriter {
public:
    ScanNetworkWriter(const TSaveConfXML& DataIn, bool Check_BCD, int DeviceType);

    // Starts the document: a new one when `existing` is empty, otherwise the current document,
    // whose first element receives the nodes. False, with the reason in the result, when the
    // current document is not well-formed or has no root element.
    bool open(std::optional<std::string_view> existing);

    // Adds meter k of the scan's list. False, with the reason in the result, when a register
    // would leave the network's range or the meter has no start register of its own.
    bool addWired(const TSlave_MBus& meter, std::size_t k);
    bool addWireless(const TSlave_wMBus& meter, std::size_t k);

    // The document as saved: no declaration of its own, no indentation, UTF-8.
    std::string text() const;

    // Counts so far; `status` is Failed after a refusal, else NothingToWrite.
    const ScanNetworkResult& result() const { return m_result; }

private:
    bool fail(std::string why);
    bool startNode(std::size_t k, const std::string& name);
    bool takeRegister(std::int64_t register_, const std::string& name, const std::string& what);
    // Records that `count` registers from the counter were given to the new nodes.
    void noteRegisters(std::int64_t count);
    bool addVariable(pugi::xml_node node, const TVariable_MBus& v, std::size_t index, bool advanceWhenDisabled,
                     const std::string& meterName);
    bool addNodeRegisters(pugi::xml_node node, int stateStep, int identStep, const std::string& name);
    void finishNode(pugi::xml_node node);

    TSaveConfXML m_in;
    bool m_checkBCD;
    int m_deviceType;
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
    std::int64_t m_register = 0;  // R, the next free register
    ScanNetworkResult m_result;
};

}  // namespace cardenor::scan
