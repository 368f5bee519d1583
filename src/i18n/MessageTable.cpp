#include "i18n/MessageTable.h"

namespace cardenor {

MessageTable::MessageTable() { LoadDefaultMessages(); }

const std::string& MessageTable::operator[](int index) const {
    static const std::string blank = " ";
    if (index < 0 || index >= size()) return blank;
    return m_texts[static_cast<std::size_t>(index)];
}

void MessageTable::set(int index, std::string text) {
    if (index < 0 || index >= size()) return;
    m_texts[static_cast<std::size_t>(index)] = std::move(text);
}

void MessageTable::LoadDefaultMessages() { m_texts = defaultMessages(); }

}  // namespace cardenor
