#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace localcore {

// One prepared statement. Values always reach SQL through bound parameters
// (numbered from 1), never by pasting them into the statement's text.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept : m_statement(other.m_statement) { other.m_statement = nullptr; }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    SqliteStatement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, std::span<const uint8_t> blob);
    SqliteStatement& bind(int index, const std::optional<std::string>& text);
    SqliteStatement& bindNull(int index);

    // Steps once: true while a row is available, false when done. Throws
    // SqliteError on failure.
    bool step();
    // Steps to the end (statements without rows).
    void run();

    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    int64_t integer(int column) const;
    std::vector<uint8_t> blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* m_statement;
};

} // namespace localcore
