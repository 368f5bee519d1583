#pragma once

#include <string>
#include <vector>

#include "i18n/DefaultMessages.h"

namespace cardenor {

// Every user-visible text, by index 0..799 (UTF-8). Unused indices hold one blank.
class MessageTable {
public:
    MessageTable();

    // Text at index; an index outside the table reads as one blank.
    const std::string& operator[](int index) const;
    void set(int index, std::string text);
    int size() const { return static_cast<int>(m_texts.size()); }

    // Empties the table and fills it with the built-in English texts.
    void LoadDefaultMessages();

private:
    std::vector<std::string> m_texts;
};

}  // namespace cardenor
