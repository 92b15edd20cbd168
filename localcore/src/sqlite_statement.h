#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace localcore {

// The prepared statements one connection keeps for reuse, by their text: a
// statement taken out is used by one caller at a time; handed back, it is
// reset and waits for the next caller of the same text. Once the connection
// closes the cache, what is handed back is finalized instead.
class SqliteStatementCache {
public:
    ~SqliteStatementCache();
    // An idle statement of this text, or null when none waits.
    sqlite3_stmt* take(std::string_view sql);
    // Keeps the (reset) statement; false when the cache is closed or holds
    // enough of its text: the caller finalizes it.
    bool keep(sqlite3_stmt* statement);
    // Finalizes the idle statements and keeps no more.
    void close();
    size_t idle() const;

private:
    // Callers of one text at the same time (threads of the pool).
    static constexpr size_t kIdlePerText = 4;

    mutable std::mutex m_mutex;
    bool m_closed = false;
    std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> m_idle;
};

// One prepared statement. Values always reach SQL through bound parameters
// (numbered from 1), never by pasting them into the statement's text.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement) : m_statement(statement) {}
    // A statement of the cache: handed back to it when it goes.
    SqliteStatement(sqlite3_stmt* statement, std::shared_ptr<SqliteStatementCache> cache)
        : m_statement(statement), m_cache(std::move(cache))
    {
    }
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept
        : m_statement(other.m_statement), m_cache(std::move(other.m_cache))
    {
        other.m_statement = nullptr;
    }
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
    // The column's bytes without a copy: valid until the next step, reset
    // or another read of the same column in another form.
    std::string_view textView(int column) const;
    std::span<const uint8_t> blobView(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* m_statement;
    std::shared_ptr<SqliteStatementCache> m_cache;
};

} // namespace localcore
