/*
 * Wraps prepared SQLite statements and pools the idle ones by their SQL text. A statement built
 * with a cache is handed back when it is destroyed, and finalized if the cache refuses it; one
 * built without a cache is finalized directly. Values are bound first, step() then moves from row
 * to row, and the column readers look at the row it stopped on. The cache's mutex guards both the
 * idle map and the closed flag, so statements may come back from several threads.
 */
#include "sqlite_statement.h"

#include "sqlite_error.h"

#include <sqlite3.h>

namespace localcore {

namespace {
void check(sqlite3_stmt* statement, int result)
{
    if (result != SQLITE_OK)
        throw SqliteError(result, sqlite3_errmsg(sqlite3_db_handle(statement)));
}
} // namespace

SqliteStatementCache::~SqliteStatementCache()
{
    close();
}

sqlite3_stmt* SqliteStatementCache::take(std::string_view sql)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_idle.find(sql);
    // Taking the last statement leaves an empty vector under its text, so a found entry may still
    // have nothing to give.
    if (found == m_idle.end() || found->second.empty())
        return nullptr;
    sqlite3_stmt* statement = found->second.back();
    found->second.pop_back();
    return statement;
}

bool SqliteStatementCache::keep(sqlite3_stmt* statement)
{
    const char* sql = sqlite3_sql(statement);
    if (sql == nullptr)
        return false;
    std::lock_guard lock(m_mutex);
    // After close() the map must stay empty. Returning false makes the SqliteStatement destructor
    // finalize the statement itself.
    if (m_closed)
        return false;
    std::vector<sqlite3_stmt*>& idle = m_idle[sql];
    // The limit counts idle statements, not those in use: if five of one text come back, the fifth
    // is refused.
    if (idle.size() >= kIdlePerText)
        return false;
    idle.push_back(statement);
    return true;
}

void SqliteStatementCache::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (auto& [sql, statements] : m_idle) {
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
    }
    // The destructor calls close() again, so the finalized pointers must go or they would be
    // finalized twice.
    m_idle.clear();
}

size_t SqliteStatementCache::idle() const
{
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    for (const auto& entry : m_idle)
        count += entry.second.size();
    return count;
}

SqliteStatement::~SqliteStatement()
{
    // A moved-from statement holds null and has nothing to release.
    if (!m_statement)
        return;
    if (m_cache) {
        // What the last step left (rows, a failure, bound values) goes with
        // the reset, so the next caller starts clean.
        sqlite3_reset(m_statement);
        // sqlite3_reset leaves bound values in place, so they need this call of their own. Both
        // must come before keep(), after which another thread may take the statement.
        sqlite3_clear_bindings(m_statement);
        if (m_cache->keep(m_statement))
            return;
    }
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text need not
    // outlive it.
    check(m_statement, sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value)
{
    check(m_statement, sqlite3_bind_int64(m_statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::span<const uint8_t> blob)
{
    // A zero-length blob is still a blob, not NULL.
    static const uint8_t empty = 0;
    // An empty span may have a null data pointer, which SQLite would bind as NULL; the address of
    // a static byte with length zero avoids that.
    check(m_statement, sqlite3_bind_blob64(m_statement, index, blob.empty() ? &empty : blob.data(), blob.size(),
                                           SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::string>& text)
{
    return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    check(m_statement, sqlite3_bind_null(m_statement, index));
    return *this;
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw SqliteError(result, sqlite3_errmsg(sqlite3_db_handle(m_statement)));
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

std::string SqliteStatement::text(int column) const
{
    const auto* bytes = sqlite3_column_text(m_statement, column);
    // Asked for after sqlite3_column_text, which may convert the value to UTF-8 and so change its
    // size.
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

std::optional<std::string> SqliteStatement::optionalText(int column) const
{
    // The type is checked before text() reads the column, because that read may convert the value.
    // text() alone gives an empty string for NULL.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::vector<uint8_t> SqliteStatement::blob(int column) const
{
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both become an
    // empty vector; isNull() tells them apart.
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

std::string_view SqliteStatement::textView(int column) const
{
    const auto* bytes = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))
                 : std::string_view();
}

std::span<const uint8_t> SqliteStatement::blobView(int column) const
{
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes ? std::span<const uint8_t>(bytes, static_cast<size_t>(size)) : std::span<const uint8_t>();
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

} // namespace localcore
