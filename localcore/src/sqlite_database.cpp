#include "sqlite_database.h"

#include "sqlite_error.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace localcore {

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::filesystem::path& file, bool create)
{
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
    if (create) {
        // A new file is made private to the user first; SQLite gives its
        // journal files the same mode.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const int result = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        const std::string message = handle ? sqlite3_errmsg(handle) : "cannot open database";
        sqlite3_close(handle);
        throw SqliteError(result, message + ": " + file.string());
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle));
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_extended_result_codes(handle, 1);
    database->exec("PRAGMA journal_mode=WAL");
    database->exec("PRAGMA secure_delete=ON");
    return database;
}

SqliteDatabase::~SqliteDatabase()
{
    // A cached statement still in use is finalized when it goes.
    m_cache->close();
    sqlite3_close_v2(m_handle);
}

void SqliteDatabase::exec(std::string_view sql)
{
    char* error = nullptr;
    const std::string text(sql);
    const int result = sqlite3_exec(m_handle, text.c_str(), nullptr, nullptr, &error);
    if (result != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(m_handle);
        sqlite3_free(error);
        throw SqliteError(result, message);
    }
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK)
        throw SqliteError(result, sqlite3_errmsg(m_handle));
    return SqliteStatement(statement);
}

SqliteStatement SqliteDatabase::cached(std::string_view sql)
{
    if (sqlite3_stmt* statement = m_cache->take(sql))
        return SqliteStatement(statement, m_cache);
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK)
        throw SqliteError(result, sqlite3_errmsg(m_handle));
    return SqliteStatement(statement, m_cache);
}

void SqliteDatabase::transaction(const std::function<void()>& work)
{
    exec("BEGIN IMMEDIATE");
    try {
        work();
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteDatabase::checkpoint()
{
    sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_handle);
}

int64_t SqliteDatabase::totalChanges() const
{
    return sqlite3_total_changes64(m_handle);
}

bool SqliteDatabase::isIntact()
{
    try {
        SqliteStatement check = prepare("PRAGMA quick_check");
        return check.step() && check.text(0) == "ok";
    } catch (const SqliteError&) {
        return false;
    }
}

int64_t SqliteDatabase::dataVersion()
{
    SqliteStatement version = prepare("PRAGMA data_version");
    return version.step() ? version.integer(0) : 0;
}

} // namespace localcore
