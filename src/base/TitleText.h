#pragma once

#include <string>

namespace cardenor {

// The main window's title in the current language: the catalogue's title ("Tarvix - Configurator
// SW83270 - ...") with its word "Configurator" in the language's form (message 796), without the
// trailing blank. A blank form leaves the word as the catalogue writes it.
std::string titleInLanguage(const std::string& titleText, const std::string& configurator);

}  // namespace cardenor
