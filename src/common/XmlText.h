#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace cardenor {

// Documents are written whole, without an XML declaration and without indentation.
std::string xmlToString(const pugi::xml_document& doc);

// Saves a document atomically; returns an empty text on success, else why it failed.
std::string saveXmlAtomically(const std::filesystem::path& target, const pugi::xml_document& doc);

// Loads a document; a missing or unparsable file gives false and an empty document.
bool loadXmlFile(const std::filesystem::path& file, pugi::xml_document& doc);

// The document's first element, which readers take as the root whatever its name.
pugi::xml_node firstElement(const pugi::xml_document& doc);

// Text of the element at a slash-separated path below node, if every level exists.
std::optional<std::string> childText(pugi::xml_node node, const char* path);

}  // namespace cardenor
