/*
 * Wraps one SQLite connection: opening it, running and preparing statements, transactions, health
 * checks and piecewise blob access. open() sets the connection up before anyone else gets it, and
 * failures mostly surface as SqliteError. A transaction belongs to the connection and not to a
 * thread, so callers that share the object must keep other threads' statements out while one runs.
 */
#include "sqlite_database.h"

#include "sqlite_error.h"

#include <algorithm>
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
        // SQLite usually hands back a handle even when opening fails. The message is copied out
        // first because closing the handle frees it, and closing a null handle does nothing.
        const std::string message = handle ? sqlite3_errmsg(handle) : "cannot open database";
        sqlite3_close(handle);
        throw SqliteError(result, message + ": " + file.string());
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle));
    // Set before the first statement, so that even the switch to WAL waits up to 5000 milliseconds
    // for another connection's lock.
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
    // Unlike sqlite3_close, this form accepts statements that are still alive and puts off the
    // real closing until the last is finalized.
    sqlite3_close_v2(m_handle);
}

void SqliteDatabase::exec(std::string_view sql)
{
    char* error = nullptr;
    // sqlite3_exec needs a terminated string, which a string_view does not promise.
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
    // Either way the statement is given the cache along with its handle, which prepare() does not
    // do.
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
    // Takes the write lock at once, so contention shows before the work starts and not halfway
    // through. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    // SQLite refuses a BEGIN inside a transaction, so these calls cannot be nested.
    exec("BEGIN IMMEDIATE");
    try {
        work();
        exec("COMMIT");
    } catch (...) {
        // Goes around exec() so that a failing rollback cannot replace the exception being passed
        // on. A failed COMMIT comes through here as well.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteDatabase::checkpoint()
{
    // Moves the log's content into the database file and cuts the log to zero length. The result
    // is ignored, so callers cannot tell whether it completed.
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
        // A sound database yields the single row "ok"; otherwise the rows describe problems. An
        // error while checking also counts as not intact.
        return check.step() && check.text(0) == "ok";
    } catch (const SqliteError&) {
        return false;
    }
}

int64_t SqliteDatabase::pagesFetched()
{
    int64_t total = 0;
    for (const int counter : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
        int current = 0;
        int highest = 0;
        // The final 0 leaves the counters running, so the cost of a piece of work is the
        // difference between two calls: 100 before and 130 after means 30 pages.
        sqlite3_db_status(m_handle, counter, &current, &highest, 0);
        total += current;
    }
    return total;
}

namespace {

// Blobs move in pieces of this size.
constexpr size_t kBlobPiece = 1 << 20;

struct OpenBlob {
    sqlite3_blob* handle = nullptr;
    ~OpenBlob() { sqlite3_blob_close(handle); }
};

} // namespace

std::optional<std::vector<uint8_t>> SqliteDatabase::readBlob(const char* table, const char* column, int64_t rowid)
{
    OpenBlob blob;
    const int opened = sqlite3_blob_open(m_handle, "main", table, column, rowid, 0, &blob.handle);
    // SQLite has no separate code for a missing row, so the message tells it apart from errors
    // such as an unknown column, which still throw.
    if (opened == SQLITE_ERROR && sqlite3_extended_errcode(m_handle) == SQLITE_ERROR &&
        std::string_view(sqlite3_errmsg(m_handle)).starts_with("no such rowid"))
        return std::nullopt;
    if (opened != SQLITE_OK)
        throw SqliteError(opened, sqlite3_errmsg(m_handle));
    std::vector<uint8_t> bytes(static_cast<size_t>(sqlite3_blob_bytes(blob.handle)));
    // A blob of 2500000 bytes takes three reads: two of 1048576 and one of 402848. An empty blob
    // skips the loop and returns an empty vector, not nothing.
    for (size_t at = 0; at < bytes.size(); at += kBlobPiece) {
        const int piece = static_cast<int>(std::min(kBlobPiece, bytes.size() - at));
        if (const int read = sqlite3_blob_read(blob.handle, bytes.data() + at, piece, static_cast<int>(at));
            read != SQLITE_OK)
            throw SqliteError(read, sqlite3_errmsg(m_handle));
    }
    return bytes;
}

void SqliteDatabase::writeBlob(const char* table, const char* column, int64_t rowid, std::span<const uint8_t> bytes)
{
    OpenBlob blob;
    if (const int opened = sqlite3_blob_open(m_handle, "main", table, column, rowid, 1, &blob.handle);
        opened != SQLITE_OK)
        throw SqliteError(opened, sqlite3_errmsg(m_handle));
    // A blob handle can overwrite bytes but not change the length, so the row must already hold a
    // blob of the final size. A missing row is an error here, unlike in readBlob().
    if (static_cast<size_t>(sqlite3_blob_bytes(blob.handle)) != bytes.size())
        throw SqliteError(SQLITE_MISUSE, "the blob is not as long as the bytes written over it");
    for (size_t at = 0; at < bytes.size(); at += kBlobPiece) {
        const int piece = static_cast<int>(std::min(kBlobPiece, bytes.size() - at));
        if (const int written = sqlite3_blob_write(blob.handle, bytes.data() + at, piece, static_cast<int>(at));
            written != SQLITE_OK)
            throw SqliteError(written, sqlite3_errmsg(m_handle));
    }
}

int64_t SqliteDatabase::dataVersion()
{
    // The number changes when another connection commits, not through this connection's own
    // writes, and means something only compared with an earlier value from the same connection.
    SqliteStatement version = prepare("PRAGMA data_version");
    return version.step() ? version.integer(0) : 0;
}

} // namespace localcore
