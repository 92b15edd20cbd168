/*
 * Stores the parts of one owner as rows of a SQLite table and finds each by its position in seq
 * order. The public instance operations take the owner's mutex and run the check before they touch
 * rows; appendFile and exportTo do so through append and read, which keeps file access outside the
 * lock. The static helpers lock nothing, so their caller must. The storage type of the name column
 * tells a sealed row from a plain one.
 */
#include "contents_file.h"

#include "media_type.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace localcore {

namespace {

ContentsFile::Failure notFound(uint64_t index)
{
    return {"notFound", "no part at index " + std::to_string(index)};
}

ContentsFile::Failure ioFailure(const std::string& what, const std::filesystem::path& path)
{
    return {"io", what + " " + path.string() + ": " + std::strerror(errno)};
}

std::span<const uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A sealed text column (a text of an earlier build reads as it is).
std::string openContentsText(const ContentsFile::Sealer& sealer, const SqliteStatement& row, int column, bool plain)
{
    if (plain)
        return row.text(column);
    // A text that does not open is given as empty, so one such part does not stop a listing.
    const std::optional<std::vector<uint8_t>> opened = sealer.open(row.blob(column));
    return opened ? std::string(opened->begin(), opened->end()) : std::string();
}

} // namespace

// The database and the mutex are kept by reference and must outlive this object. The mutex is not
// recursive, so the check, which runs with it locked, must not lock it again.
ContentsFile::ContentsFile(std::shared_ptr<void> keepAlive, SqliteDatabase& db, std::mutex& mutex, std::string table,
                           std::string owner, Sealer sealer, Check check)
    : m_keepAlive(std::move(keepAlive)), m_db(db), m_mutex(mutex), m_table(std::move(table)),
      m_owner(std::move(owner)), m_sealer(std::move(sealer)), m_check(std::move(check))
{
}

// SQLite does not convert a blob put into a TEXT column, so the sealed name keeps the type blob
// and typeof(name) later marks the row as sealed. The sealed temporaries live until the whole
// chain has ended, so they are still there for run().
void ContentsFile::insertSealed(SqliteDatabase& db, const std::string& table, const std::string& owner,
                                const Sealer& sealer, const std::string& name, const std::string& mimeType,
                                std::span<const uint8_t> bytes)
{
    db.prepare("INSERT INTO " + table + "(owner, name, mime, bytes) VALUES(?1, ?2, ?3, ?4)")
        .bind(1, owner)
        .bind(2, std::span<const uint8_t>(sealer.seal(bytesOf(name))))
        .bind(3, std::span<const uint8_t>(sealer.seal(bytesOf(mimeType))))
        .bind(4, std::span<const uint8_t>(sealer.seal(bytes)))
        .run();
}

// AUTOINCREMENT never hands out a seq twice, so a new part sorts after all earlier ones even when
// the last was removed. The index serves lookups by owner in seq order.
void ContentsFile::createTable(SqliteDatabase& db, const std::string& table)
{
    db.exec("CREATE TABLE IF NOT EXISTS " + table
            + "(seq INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL, name TEXT NOT NULL,"
              " mime TEXT NOT NULL, bytes BLOB NOT NULL);"
              "CREATE INDEX IF NOT EXISTS "
            + table + "_owner ON " + table + "(owner, seq);");
}

// Has to come before any other part of the owner, because the body is simply the row with the
// lowest seq.
void ContentsFile::addBody(SqliteDatabase& db, const std::string& table, const std::string& owner,
                           const std::string& name, const Sealer& sealer, std::span<const uint8_t> bytes)
{
    insertSealed(db, table, owner, sealer, name, "text/html", bytes);
}

void ContentsFile::copyParts(SqliteDatabase& db, const std::string& table, const std::string& from,
                             const Sealer& fromSealer, const std::string& to, const Sealer& toSealer)
{
    struct Plain {
        std::string name;
        std::string mime;
        std::vector<uint8_t> bytes;
    };
    // Every part is read before the first insert: the new rows go into the same table, and SQLite
    // does not define whether a running select sees them.
    std::vector<Plain> parts;
    {
        SqliteStatement select = db.prepare("SELECT name, mime, bytes, typeof(name) = 'text' FROM " + table
                                            + " WHERE owner = ?1 ORDER BY seq");
        select.bind(1, from);
        while (select.step()) {
            const bool plain = select.integer(3) != 0;
            std::vector<uint8_t> bytes = select.blob(2);
            if (!plain)
                bytes = fromSealer.open(bytes).value_or(std::vector<uint8_t>());
            parts.push_back({openContentsText(fromSealer, select, 0, plain), openContentsText(fromSealer, select, 1, plain),
                             std::move(bytes)});
        }
    }
    for (const Plain& part : parts)
        insertSealed(db, table, to, toSealer, part.name, part.mime, part.bytes);
}

void ContentsFile::removeAll(SqliteDatabase& db, const std::string& table, const std::string& owner)
{
    db.prepare("DELETE FROM " + table + " WHERE owner = ?1").bind(1, owner).run();
}

std::vector<ContentsFile::Part> ContentsFile::parts()
{
    std::lock_guard lock(m_mutex);
    std::vector<Part> parts;
    if (m_check(false))
        return parts;
    SqliteStatement statement = m_db.prepare("SELECT name, mime, length(bytes), typeof(name) = 'text' FROM " + m_table
                                             + " WHERE owner = ?1 ORDER BY seq");
    statement.bind(1, m_owner);
    while (statement.step()) {
        const bool plain = statement.integer(3) != 0;
        const int64_t length = statement.integer(2);
        // Works out the plain size without opening the bytes: with an overhead of 40, a stored
        // length of 100 is listed as 60, and one of 30 as 0 instead of -10.
        const int64_t size = plain ? length : std::max<int64_t>(0, length - static_cast<int64_t>(m_sealer.overhead));
        parts.push_back({openContentsText(m_sealer, statement, 0, plain), openContentsText(m_sealer, statement, 1, plain), size});
    }
    return parts;
}

// Expects the mutex to be held, so that the row found is still there when it is used. With seq
// values 3, 7 and 9, index 1 gives 7; once that row is deleted, index 1 gives 9.
std::optional<int64_t> ContentsFile::rowOf(uint64_t index)
{
    // A larger index would turn negative in the cast, and SQLite takes a negative OFFSET as zero,
    // which would select the body.
    if (index > uint64_t(INT64_MAX))
        return std::nullopt;
    SqliteStatement statement
        = m_db.prepare("SELECT seq FROM " + m_table + " WHERE owner = ?1 ORDER BY seq LIMIT 1 OFFSET ?2");
    statement.bind(1, m_owner).bind(2, static_cast<int64_t>(index));
    if (!statement.step())
        return std::nullopt;
    return statement.integer(0);
}

std::variant<std::vector<uint8_t>, ContentsFile::Failure> ContentsFile::read(uint64_t index)
{
    std::lock_guard lock(m_mutex);
    if (Outcome refused = m_check(false))
        return *refused;
    const std::optional<int64_t> row = rowOf(index);
    if (!row)
        return notFound(index);
    SqliteStatement statement = m_db.prepare("SELECT bytes, typeof(name) = 'text' FROM " + m_table + " WHERE seq = ?1");
    statement.bind(1, *row);
    statement.step();
    if (statement.integer(1) != 0)
        return statement.blob(0);
    std::optional<std::vector<uint8_t>> opened = m_sealer.open(statement.blob(0));
    if (!opened)
        return Failure{"io", "the part at index " + std::to_string(index) + " does not open"};
    return std::move(*opened);
}

ContentsFile::Outcome ContentsFile::append(const std::string& name, const std::string& mimeType,
                                           const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_mutex);
    if (Outcome refused = m_check(true))
        return refused;
    insertSealed(m_db, m_table, m_owner, m_sealer, name, mimeType, bytes);
    return std::nullopt;
}

ContentsFile::Outcome ContentsFile::appendFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return Failure{"io", "not a readable file: " + path.string()};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ioFailure("cannot read", path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return ioFailure("cannot read", path);
    // The file is read in full before append takes the lock, so a slow disk does not hold up other
    // users of the database.
    return append(path.filename().string(), MediaType::detect(bytes), bytes);
}

ContentsFile::Outcome ContentsFile::exportTo(uint64_t index, const std::filesystem::path& path)
{
    // A refused or missing part leaves the target untouched, because the file is opened only after
    // the read has succeeded.
    const std::variant<std::vector<uint8_t>, Failure> content = read(index);
    if (const Failure* failure = std::get_if<Failure>(&content))
        return *failure;
    const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(content);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return ioFailure("cannot write", path);
    size_t done = 0;
    // write may take fewer bytes than asked: after 300 of 1000, the next round offers the last
    // 700. An interrupted call is repeated, and a result of zero counts as a failure so that the
    // loop cannot spin.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Built before close, which could overwrite errno.
            Failure failure = ioFailure("cannot write", path);
            ::close(fd);
            return failure;
        }
        done += static_cast<size_t>(written);
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0)
        return ioFailure("cannot write", path);
    return std::nullopt;
}

ContentsFile::Outcome ContentsFile::remove(uint64_t index)
{
    {
        std::lock_guard lock(m_mutex);
        if (Outcome refused = m_check(true))
            return refused;
        if (index == 0)
            return Failure{"invalid", "the body cannot be removed"};
        const std::optional<int64_t> row = rowOf(index);
        if (!row)
            return notFound(index);
        m_db.prepare("DELETE FROM " + m_table + " WHERE seq = ?1").bind(1, *row).run();
    }
    return std::nullopt;
}

ContentsFile::Outcome ContentsFile::replaceBody(const std::vector<uint8_t>& bytes)
{
    {
        std::lock_guard lock(m_mutex);
        if (Outcome refused = m_check(true))
            return refused;
        const std::optional<int64_t> row = rowOf(0);
        if (!row)
            return notFound(0);
        // The whole row is written sealed (a body of an earlier build too).
        std::string name;
        std::string mime;
        {
            SqliteStatement select
                = m_db.prepare("SELECT name, mime, typeof(name) = 'text' FROM " + m_table + " WHERE seq = ?1");
            select.bind(1, *row);
            select.step();
            const bool plain = select.integer(2) != 0;
            name = openContentsText(m_sealer, select, 0, plain);
            mime = openContentsText(m_sealer, select, 1, plain);
        }
        // The name's type decides for the entire row, so sealing only the bytes of a plain row
        // would make read hand them back still sealed. Updating in place keeps the seq, and with
        // it the body's position at index 0.
        m_db.prepare("UPDATE " + m_table + " SET name = ?2, mime = ?3, bytes = ?4 WHERE seq = ?1")
            .bind(1, *row)
            .bind(2, std::span<const uint8_t>(m_sealer.seal(bytesOf(name))))
            .bind(3, std::span<const uint8_t>(m_sealer.seal(bytesOf(mime))))
            .bind(4, std::span<const uint8_t>(m_sealer.seal(bytes)))
            .run();
    }
    return std::nullopt;
}

} // namespace localcore
