#include "image/ProjectDocuments.h"

#include <system_error>

#include "common/XmlText.h"
#include "image/ImageBuildError.h"

namespace cardenor::image {

namespace {

constexpr const char* kParGen = "ParGen.xml";
constexpr const char* kMBus = "M_Bus.xml";

// Readers take the document's first node as its root. Whitespace and comments before the root
// are tolerated; a document without an element has nothing to compile.
pugi::xml_node rootOf(const pugi::xml_document& doc, const char* fileName) {
    const auto root = firstElement(doc);
    if (!root) throw ImageBuildError(std::string(fileName) + " holds no document element.");
    return root;
}

// A document is missing only when nothing at all is at its place (a link to nothing counts as
// missing); a folder that cannot be looked into is an error, not a missing document.
bool present(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return false;
    if (ec) throw ImageBuildError("Cannot read " + file.string() + ": " + ec.message() + ".");
    return true;
}

}  // namespace

pugi::xml_node ProjectDocuments::parse(pugi::xml_document& doc, const std::string& text, const char* fileName) {
    const auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments);
    if (!result)
        throw ImageBuildError(std::string(fileName) + " is not a readable XML document (" + result.description() +
                              " at byte " + std::to_string(result.offset) + ").");
    return rootOf(doc, fileName);
}

pugi::xml_node ProjectDocuments::loadFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                          const char* fileName) {
    // Only a regular file is read: a folder gives no XML, and a pipe could keep the build waiting.
    std::error_code ec;
    const auto type = std::filesystem::status(file, ec).type();
    if (type == std::filesystem::file_type::directory)
        throw ImageBuildError(std::string(fileName) + " is a folder, not a file (" + file.string() + ").");
    if (type != std::filesystem::file_type::regular)
        throw ImageBuildError(std::string(fileName) + " is not a regular file but a device, a pipe or a socket (" +
                              file.string() + ").");
    const auto result = doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_comments);
    if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error)
        throw ImageBuildError("Cannot read " + file.string() + ".");
    if (!result)
        throw ImageBuildError(std::string(fileName) + " is not a readable XML document (" + result.description() +
                              " at byte " + std::to_string(result.offset) + ").");
    return rootOf(doc, fileName);
}

void ProjectDocuments::clear() {
    m_parGen.reset();
    m_mbus.reset();
    m_parGenRoot = {};
    m_mbusRoot = {};
    m_hasParGen = m_hasMBus = false;
}

void ProjectDocuments::loadFolder(const std::filesystem::path& projectDir) {
    clear();
    const auto parGenFile = projectDir / kParGen;
    if (present(parGenFile)) {
        m_parGenRoot = loadFile(m_parGen, parGenFile, kParGen);
        m_hasParGen = true;
    }
    const auto mbusFile = projectDir / kMBus;
    if (present(mbusFile)) {
        m_mbusRoot = loadFile(m_mbus, mbusFile, kMBus);
        m_hasMBus = true;
    }
}

void ProjectDocuments::loadText(const std::optional<std::string>& parGen, const std::optional<std::string>& mbus) {
    clear();
    if (parGen) {
        m_parGenRoot = parse(m_parGen, *parGen, kParGen);
        m_hasParGen = true;
    }
    if (mbus) {
        m_mbusRoot = parse(m_mbus, *mbus, kMBus);
        m_hasMBus = true;
    }
}

}  // namespace cardenor::image
