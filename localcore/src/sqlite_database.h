#pragma once

#include "sqlite_statement.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct sqlite3;

namespace localcore {

// One SQLite connection (serialised mode, so it may be used from any thread;
// callers still group related statements under their own lock). Files are
// created with mode 0600 in write-ahead-log mode, deleted content is
// overwritten (secure_delete), and waits of up to five seconds smooth over
// another process writing the same file.
class SqliteDatabase {
public:
    // Opens (and with create, makes) the file. Throws SqliteError.
    static std::unique_ptr<SqliteDatabase> open(const std::filesystem::path& file, bool create);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements that take no values (schema, pragmas).
    void exec(std::string_view sql);
    SqliteStatement prepare(std::string_view sql);
    // The same, kept prepared for the next caller of the same text: for
    // statements of a fixed text that run once per item on busy paths.
    SqliteStatement cached(std::string_view sql);
    // Statements kept for reuse and not in use now.
    size_t cachedIdle() const { return m_cache->idle(); }
    // Runs the work in one transaction: committed when it returns, rolled
    // back when it throws.
    void transaction(const std::function<void()>& work);

    int changes() const;
    // Rows this connection has inserted, changed or deleted since it opened:
    // it grows with every write made through it.
    int64_t totalChanges() const;
    // Copies the write-ahead log into the file and empties it, so removed
    // rows (overwritten in the file: secure_delete is on) leave no copy
    // behind. Best effort: a reader of another connection may hold it.
    void checkpoint();
    // True when the file reads as an intact database.
    bool isIntact();
    // Changes whenever another connection (of any process) commits to the file.
    int64_t dataVersion();
    // Pages this connection has taken from its cache or the file since it
    // opened: what a statement had to look at.
    int64_t pagesFetched();

    // One blob cell read or written in pieces (incremental blob I/O): the
    // bytes go between the file and the caller's buffer without a whole
    // record being built in memory. Table and column are this core's own
    // names, never outside input. readBlob gives nothing when no row has
    // the rowid; writeBlob writes over a blob of exactly the bytes' size
    // (made with zeroblob()). Both throw SqliteError.
    std::optional<std::vector<uint8_t>> readBlob(const char* table, const char* column, int64_t rowid);
    void writeBlob(const char* table, const char* column, int64_t rowid, std::span<const uint8_t> bytes);

private:
    explicit SqliteDatabase(sqlite3* handle) : m_handle(handle) {}

    sqlite3* m_handle;
    std::shared_ptr<SqliteStatementCache> m_cache = std::make_shared<SqliteStatementCache>();
};

} // namespace localcore
