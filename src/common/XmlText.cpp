#include "common/XmlText.h"

#include <sstream>

#include "common/AtomicFile.h"
#include "common/XmlMemoryPool.h"

namespace cardenor {

namespace {
// Every program that reads documents links this file, so the parser's pool is in place before
// main() and before the first document.
[[maybe_unused]] const bool kXmlMemoryPooled = XmlMemoryPool::install();
}  // namespace

std::string xmlToString(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // A carriage return in a text would read back as a line feed (XML normalises line ends): it is
    // written as a character reference. The raw format writes no line ends of its own.
    std::string text = out.str();
    for (auto at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 5)) text.replace(at, 1, "&#13;");
    return text;
}

std::string saveXmlAtomically(const std::filesystem::path& target, const pugi::xml_document& doc) {
    return saveFileAtomically(target, xmlToString(doc));
}

bool loadXmlFile(const std::filesystem::path& file, pugi::xml_document& doc) {
    doc.reset();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto result = doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_comments);
    if (!result) {
        doc.reset();
        return false;
    }
    return true;
}

pugi::xml_node firstElement(const pugi::xml_document& doc) {
    for (auto node = doc.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) return node;
    return {};
}

std::optional<std::string> childText(pugi::xml_node node, const char* path) {
    const auto found = node.first_element_by_path(path);
    if (!found) return std::nullopt;
    return std::string(found.text().get());
}

}  // namespace cardenor
