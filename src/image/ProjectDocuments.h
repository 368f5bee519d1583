#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace cardenor::image {

// The two documents of a project as the compiler reads them: ParGen.xml and M_Bus.xml, each
// loaded once per build. A missing document is not an error (its reads take their defaults);
// a document that exists but cannot be read is, because compiling it as missing would write
// banks without the user's network or settings.
class ProjectDocuments {
public:
    ProjectDocuments() = default;
    // The parsed documents are referred to by node handles: neither copied nor moved.
    ProjectDocuments(const ProjectDocuments&) = delete;
    ProjectDocuments& operator=(const ProjectDocuments&) = delete;

    // Loads projectDir/"ParGen.xml" and projectDir/"M_Bus.xml"; throws ImageBuildError when a
    // file exists but is not a readable XML document.
    void loadFolder(const std::filesystem::path& projectDir);

    // The same from texts in memory; nullopt stands for a missing file.
    void loadText(const std::optional<std::string>& parGen, const std::optional<std::string>& mbus);

    bool hasParGen() const { return m_hasParGen; }
    bool hasMBus() const { return m_hasMBus; }
    // The document elements (empty nodes when the document is missing).
    pugi::xml_node parGenRoot() const { return m_parGenRoot; }
    pugi::xml_node mbusRoot() const { return m_mbusRoot; }

private:
    static pugi::xml_node parse(pugi::xml_document& doc, const std::string& text, const char* fileName);
    static pugi::xml_node loadFile(pugi::xml_document& doc, const std::filesystem::path& file, const char* fileName);
    void clear();

    pugi::xml_document m_parGen;
    pugi::xml_document m_mbus;
    pugi::xml_node m_parGenRoot;
    pugi::xml_node m_mbusRoot;
    bool m_hasParGen = false;
    bool m_hasMBus = false;
};

}  // namespace cardenor::image
