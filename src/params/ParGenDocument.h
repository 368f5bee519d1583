#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "params/ParGenFields.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace cardenor {

// ParGen.xml, the communication parameters document of a configuration.
//
// Reading: `load` gives the document's element texts (first child of the root with each
// name); a missing or unparsable file reads as missing. `fields` turns them into the editor's
// values for one model, with each element's default where it is missing or unreadable.
// Writing: `parGenElements` lists the elements of a model in writing order with their texts,
// `parGenToXml` builds the whole document, `saveParGen` replaces the file atomically.
class ParGenDocument {
public:
    ParGenDocument() = default;

    // Reads the file; a missing or unparsable file gives a document that does not exist.
    static ParGenDocument load(const std::filesystem::path& file);
    // The same from bytes already in memory (tests, fuzzing).
    static ParGenDocument parse(std::string_view bytes);
    // The elements under a document element already parsed (by the image compiler, which reads
    // the same file).
    static ParGenDocument fromRoot(pugi::xml_node root);

    bool exists() const { return m_exists; }
    // Text of the first element of that name under the root (an element without content reads
    // as the empty text); nothing when the element or the whole document is missing.
    std::optional<std::string> text(std::string_view element) const;

    // The editor's values for the elements of deviceType, defaults where missing. Elements of other types are ignored;
    // members not used by the type keep their defaults. Fixed values of the type (Mod_Ser of type 5, ...) are applied.
    ParGenFields fields(int deviceType) const;

private:
    static ParGenDocument fromDom(const pugi::xml_document& doc);

    bool m_exists = false;
    std::map<std::string, std::string, std::less<>> m_texts;
};

// The elements of deviceType's document, in writing order, each with the text written for it.
std::vector<std::pair<std::string, std::string>> parGenElements(const ParGenFields& fields, int deviceType);

// The whole document: root GeneralParameter with the elements, then the comment
// "SW_VERSION = <version>"; no XML declaration, no indentation.
std::string parGenToXml(const ParGenFields& fields, int deviceType);

// Writes the document to file, replacing it atomically. Returns an empty text on success,
// else why it failed (the previous file is then untouched).
std::string saveParGen(const std::filesystem::path& file, const ParGenFields& fields, int deviceType);

// The stored text of Meter_Req_Type for a polls entry, and the entry for a stored text
// (std::nullopt: the element is missing).
std::string meterReqTypeText(int pollsEntry, int deviceType);
int pollsEntryFromMeterReqType(const std::optional<std::string>& text, int deviceType);

}  // namespace cardenor
