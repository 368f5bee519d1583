#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "base/AppState.h"

namespace cardenor::ui {

// The message table's text at index, for a caption or a message box.
inline QString msg(const AppState& state, int index) { return QString::fromStdString(state.Messages[index]); }
// A label's caption: the table writes one ampersand as "&&" (buttons read it so themselves).
inline QString labelText(const AppState& state, int index) {
    return QString::fromStdString(state.Messages[index]).replace(QStringLiteral("&&"), QStringLiteral("&"));
}
inline QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string utf8(const QString& text) { return text.toStdString(); }
inline std::filesystem::path toPath(const QString& text) { return std::filesystem::path(text.toStdU16String()); }
inline QString fromPath(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

}  // namespace cardenor::ui
