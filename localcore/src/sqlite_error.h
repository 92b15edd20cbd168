#pragma once

#include <stdexcept>
#include <string>

namespace localcore {

// A failure reported by SQLite, with its result code.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace localcore
