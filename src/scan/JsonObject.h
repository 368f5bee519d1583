#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "common/JsonText.h"

namespace cardenor::scan {

using cardenor::writeJsonString;

// Writes `"name": value` pairs separated by commas, between braces.
class JsonObject {
public:
    explicit JsonObject(std::ostream& out) : m_out(out) { m_out << '{'; }
    ~JsonObject() { m_out << '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;
    JsonObject& text(std::string_view name, std::string_view value) {
        key(name);
        writeJsonString(m_out, value);
        return *this;
    }
    JsonObject& number(std::string_view name, std::int64_t value) {
        key(name);
        m_out << value;
        return *this;
    }
    JsonObject& flag(std::string_view name, bool value) {
        key(name);
        m_out << (value ? "true" : "false");
        return *this;
    }
    std::ostream& key(std::string_view name) {
        if (!m_first) m_out << ", ";
        m_first = false;
        writeJsonString(m_out, name);
        m_out << ": ";
        return m_out;
    }

private:
    std::ostream& m_out;
    bool m_first = true;
};

}  // namespace cardenor::scan
