/*
 * Keeps one account's database and key file in the profile folder and turns them into an open
 * session. Loading happens once, at the first call that needs it, and its outcome is remembered;
 * signing in, signing out and clearing then change that remembered state directly. Both ways to a
 * session, loading and signing in, run the same sequence: open the database, get the key, upgrade
 * the layout, get the account's key pair, publish its public half, build the session. Methods
 * ending in Locked expect the caller to hold m_mutex.
 */
#include "local_profile.h"

#include "attachment_columns.h"
#include "call_error.h"
#include "core_paths.h"
#include "service_hub.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace localcore {

namespace fs = std::filesystem;

namespace {

// The CHECK on id allows a single account row. The script runs at each open, hence IF NOT EXISTS;
// that clause also means an existing account table does not gain the box columns here, which is
// why upgrade() adds them.
constexpr const char* kProfileSchema = R"(
CREATE TABLE IF NOT EXISTS account(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    uid TEXT NOT NULL,
    server TEXT NOT NULL,
    session BLOB NOT NULL,
    signed_in INTEGER NOT NULL,
    box_public BLOB,
    box_secret BLOB);
CREATE TABLE IF NOT EXISTS contacts(
    uid TEXT PRIMARY KEY,
    kind INTEGER NOT NULL,
    aliases TEXT NOT NULL,
    nickname TEXT,
    favorite INTEGER NOT NULL DEFAULT 0,
    muted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS settings(
    name TEXT PRIMARY KEY,
    value BLOB NOT NULL);
)";

// The version of the profile database's layout (PRAGMA user_version): 1
// seals every conversation payload, reply and reaction, calendar title and
// location and attachment's facts with the profile key.
constexpr int64_t kLayoutVersion = 1;

bool hasTable(SqliteDatabase& db, const char* table)
{
    SqliteStatement select = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    select.bind(1, std::string_view(table));
    return select.step();
}

bool hasColumn(SqliteDatabase& db, const char* table, const char* column)
{
    SqliteStatement select = db.prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    select.bind(1, std::string_view(table)).bind(2, std::string_view(column));
    return select.step();
}

// Seals, in one table, the blob or text columns of every row (NULLs stay).
void sealColumns(SqliteDatabase& db, const Crypto::Key& key, const std::string& table,
                 const std::vector<std::string>& columns)
{
    // For conversation_items with payload and reply this builds "SELECT rowid, payload, reply FROM
    // conversation_items" and "UPDATE conversation_items SET payload = ?2, reply = ?3 WHERE rowid
    // = ?1". The names are pasted into the SQL, so they must be constants of the program.
    std::string select = "SELECT rowid";
    std::string update = "UPDATE " + table + " SET ";
    for (size_t i = 0; i < columns.size(); ++i) {
        select += ", " + columns[i];
        update += (i ? ", " : "") + columns[i] + " = ?" + std::to_string(i + 2);
    }
    select += " FROM " + table;
    update += " WHERE rowid = ?1";
    struct Row {
        int64_t rowid;
        std::vector<std::optional<std::vector<uint8_t>>> values;
    };
    // All rows are read before the first write, so that no update changes the table under the
    // running SELECT.
    std::vector<Row> rows;
    SqliteStatement read = db.prepare(select);
    while (read.step()) {
        Row row{read.integer(0), {}};
        for (size_t i = 0; i < columns.size(); ++i) {
            // Result column 0 is the rowid, so the value of columns[i] is at i + 1; in the UPDATE,
            // where parameters count from 1, it is ?(i + 2).
            const int column = static_cast<int>(i + 1);
            row.values.push_back(read.isNull(column) ? std::nullopt : std::optional(read.blob(column)));
        }
        rows.push_back(std::move(row));
    }
    for (const Row& row : rows) {
        SqliteStatement write = db.prepare(update);
        write.bind(1, row.rowid);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int parameter = static_cast<int>(i + 2);
            if (row.values[i])
                write.bind(parameter, std::span<const uint8_t>(Crypto::seal(key, *row.values[i])));
            else
                write.bindNull(parameter);
        }
        write.run();
    }
}

// Brings a database of an earlier build to this layout: the key pair's
// columns, and everything of a conversation, the calendar and attachments
// that earlier builds kept in the clear sealed with the profile key. The
// plain bytes are overwritten (secure_delete) and the log emptied.
void upgrade(SqliteDatabase& db, const Crypto::Key& key)
{
    // Done before the version check, which can return early: boxKeys() reads both columns whatever
    // the version is.
    if (!hasColumn(db, "account", "box_secret")) {
        db.exec("ALTER TABLE account ADD COLUMN box_public BLOB");
        db.exec("ALTER TABLE account ADD COLUMN box_secret BLOB");
    }
    {
        SqliteStatement version = db.prepare("PRAGMA user_version");
        // Sealing is not repeatable: a second pass would seal the sealed bytes again, and a single
        // open would no longer give the plain value.
        if (version.step() && version.integer(0) >= kLayoutVersion)
            return;
    }
    // The sealed values and the new version number are committed together. If they were separate,
    // an interruption between them would leave sealed data marked as old, and the next start would
    // seal it twice. The tables are tested for because the schema above does not create them, so a
    // new profile may have none and just gets its version.
    db.transaction([&] {
        if (hasTable(db, "conversation_items"))
            sealColumns(db, key, "conversation_items", {"payload", "reply"});
        if (hasTable(db, "conversation_reactions"))
            sealColumns(db, key, "conversation_reactions", {"reaction"});
        if (hasTable(db, "calendar_entries"))
            sealColumns(db, key, "calendar_entries", {"title", "location"});
        if (hasTable(db, "calendar_parts"))
            sealColumns(db, key, "calendar_parts", {"name", "mime", "bytes"});
        // An attachment's facts are packed into one sealed blob instead of being sealed column by
        // column; the old columns are then overwritten with empty values.
        if (hasTable(db, "attachments")) {
            if (!hasColumn(db, "attachments", "facts"))
                db.exec("ALTER TABLE attachments ADD COLUMN facts BLOB");
            struct Row {
                int64_t rowid;
                AttachmentColumns::Facts facts;
            };
            std::vector<Row> rows;
            SqliteStatement read = db.prepare(std::string("SELECT rowid, ") + AttachmentColumns::kNames +
                                              " FROM attachments WHERE facts IS NULL");
            // The facts start at result column 1, after the rowid.
            while (read.step())
                rows.push_back({read.integer(0), AttachmentColumns::read(read, 1)});
            for (const Row& row : rows) {
                SqliteStatement write = db.prepare(std::string("UPDATE attachments SET facts = ?2, name = ?3, size = ?4,"
                                                               " mimetype = ?5, media_kind = ?6, media_width = ?7,"
                                                               " media_height = ?8, media_duration = ?9 WHERE rowid = ?1"));
                write.bind(1, row.rowid).bind(2, std::span<const uint8_t>(Crypto::seal(key, AttachmentColumns::encode(row.facts))));
                // Fills ?3 to ?9, the seven plain columns from name to media_duration.
                AttachmentColumns::bind(write, 3, {});
                write.run();
            }
        }
        db.exec("PRAGMA user_version = " + std::to_string(kLayoutVersion));
    });
    // This has to follow the commit, because SQLite refuses a checkpoint while the connection has
    // a write transaction open.
    db.checkpoint();
}

// The account's key pair, made and kept (its secret half sealed with the
// profile key) the first time the profile needs it.
Crypto::BoxKeys boxKeys(SqliteDatabase& db, const Crypto::Key& key)
{
    // The stored pair is used when both halves are present, the secret opens with the profile key
    // and both have the right size. In any other case a new pair replaces it. The account row must
    // already exist, since the UPDATE below would otherwise match nothing and the pair would not
    // be kept.
    SqliteStatement select = db.prepare("SELECT box_public, box_secret FROM account WHERE id = 1");
    if (select.step() && !select.isNull(0) && !select.isNull(1)) {
        const std::vector<uint8_t> publicKey = select.blob(0);
        const std::optional<std::vector<uint8_t>> secretKey = Crypto::open(key, select.blob(1));
        // The sizes are checked before the copies because the destination arrays have a fixed
        // size.
        if (publicKey.size() == Crypto::kKeySize && secretKey && secretKey->size() == Crypto::kKeySize) {
            Crypto::BoxKeys keys;
            std::copy(publicKey.begin(), publicKey.end(), keys.publicKey.begin());
            std::copy(secretKey->begin(), secretKey->end(), keys.secretKey.begin());
            return keys;
        }
    }
    const Crypto::BoxKeys keys = Crypto::newBoxKeys();
    db.prepare("UPDATE account SET box_public = ?1, box_secret = ?2 WHERE id = 1")
        .bind(1, std::span<const uint8_t>(keys.publicKey))
        .bind(2, std::span<const uint8_t>(Crypto::seal(key, keys.secretKey)))
        .run();
    return keys;
}

// Puts the profile's public key into the service's directory when it is not
// there yet (a sign-in, or a profile of an earlier build). A service that
// cannot take it now gets it at the next start.
void publish(Service& service, const Uuid& account, const std::string& secret, const Crypto::BoxKeys& keys)
{
    try {
        // The comparison is by value, so a pair that boxKeys() had to replace is published as
        // well, not just a first one.
        if (service.publicKey(account) != keys.publicKey)
            service.publishKey(account, secret, keys.publicKey);
    } catch (const std::exception&) {
    }
}

fs::path databaseFile(const fs::path& dataDir)
{
    return dataDir / "account.db";
}

// Writes bytes that no database starts with over the file's header, as a
// damaged disk would.
void damage(const fs::path& file)
{
    // Without O_TRUNC only the first 4096 bytes are replaced and the rest of an existing file
    // stays.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const std::string junk(4096, '\x5a');
    [[maybe_unused]] const ssize_t written = ::write(fd, junk.data(), junk.size());
    ::close(fd);
    std::error_code ignored;
    // The log files go too, since SQLite could otherwise read an intact copy of the first page
    // from the write-ahead log.
    fs::remove(fs::path(file.string() + "-wal"), ignored);
    fs::remove(fs::path(file.string() + "-shm"), ignored);
}

} // namespace

LocalProfile::State LocalProfile::state()
{
    // The first call may read the files and can throw CallError when the service cannot be opened;
    // the next call then tries again.
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_state;
}

std::shared_ptr<Session> LocalProfile::session()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_session;
}

// Returns the key in the file if there is one, even with create set, since stored data is sealed
// with it. Without create a missing key is an error: a fresh one could not open anything sealed
// earlier.
Crypto::Key LocalProfile::keyLocked(bool create)
{
    const fs::path file = dataDir() / "profile.key";
    Crypto::Key key{};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        const ssize_t read = ::read(fd, key.data(), key.size());
        ::close(fd);
        if (read != static_cast<ssize_t>(key.size()))
            throw std::runtime_error("the profile key is damaged");
        return key;
    }
    if (!create)
        throw std::runtime_error("the profile key is missing");
    key = Crypto::newKey();
    // O_EXCL means an existing file is not replaced. If the read above failed for another reason
    // than absence, such as permissions, this open fails too and the old key survives.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("the profile key cannot be written");
    }
    ::close(fd);
    return key;
}

void LocalProfile::loadLocked()
{
    if (m_loaded)
        return;
    // Set before the work, so that every early return below counts as a finished load.
    m_loaded = true;
    m_state = State::PreSignin;
    m_session.reset();
    const fs::path file = databaseFile(dataDir());
    // symlink_status looks at the link itself, so a symbolic link counts as present even if its
    // target is gone. With nothing there the state stays PreSignin.
    if (!fs::exists(fs::symlink_status(file)))
        return;
    try {
        std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(file, false);
        if (!db->isIntact()) {
            m_state = State::CorruptedDatabase;
            return;
        }
        db->exec(kProfileSchema);
        std::optional<Uuid> uid;
        std::optional<ServerAddress> address;
        std::vector<uint8_t> sealedSecret;
        {
            SqliteStatement select = db->prepare("SELECT uid, server, session, signed_in FROM account WHERE id = 1");
            // No row, or an account that signed out and kept its data, leaves the state at
            // PreSignin.
            if (!select.step() || select.integer(3) == 0)
                return;
            uid = Uuid::parse(select.text(0));
            address = ServerAddress::parse(select.text(1));
            sealedSecret = select.blob(2);
        }
        // A missing or short key file throws here and ends in the last handler as
        // CorruptedDatabase.
        const Crypto::Key key = keyLocked(false);
        const std::optional<std::vector<uint8_t>> secret = Crypto::open(key, sealedSecret);
        if (!uid || !address || !secret) {
            m_state = State::CorruptedDatabase;
            return;
        }
        // A service that cannot be opened says nothing about this database:
        // the call fails and the profile is read again next time.
        std::shared_ptr<Service> service;
        try {
            service = m_hub.service(*address);
        } catch (const std::exception& e) {
            // Undoes the mark set at the top; the CallError then passes through the first handler
            // below instead of becoming CorruptedDatabase.
            m_loaded = false;
            throw CallError::coreError(std::string("the service cannot be opened: ") + e.what());
        }
        upgrade(*db, key);
        const Crypto::BoxKeys keys = boxKeys(*db, key);
        const std::string sessionSecret(secret->begin(), secret->end());
        publish(*service, *uid, sessionSecret, keys);
        m_session = std::make_shared<Session>(dataDir(), std::move(db), key, keys, std::move(service), *uid,
                                              sessionSecret);
        m_state = State::Open;
    } catch (const CallError&) {
        throw;
    } catch (const std::exception&) {
        m_session.reset();
        m_state = State::CorruptedDatabase;
    }
}

void LocalProfile::closeSessionLocked()
{
    // Resetting the pointer alone would not be enough: session() hands out shared pointers, and
    // other holders could keep the session alive.
    if (m_session)
        m_session->close();
    m_session.reset();
}

void LocalProfile::open(const SigninTicket& ticket)
{
    // The ticket and its service are checked before the lock is taken and anything is changed, so
    // a ticket that fails here leaves the current session open.
    const std::optional<ServerAddress> address = ServerAddress::parse(ticket.server);
    if (!address || !address->hasService())
        throw CallError::coreError("the sign-in data names no service");
    std::shared_ptr<Service> service = m_hub.service(*address);

    std::lock_guard lock(m_mutex);
    // Loading first also sets m_loaded, so that a later state() does not read the files again and
    // replace the outcome of this call.
    loadLocked();
    closeSessionLocked();
    // Assumed until the end is reached, so that the early return for a damaged database needs no
    // assignment of its own.
    m_state = State::CorruptedDatabase;
    CorePaths::ensurePrivateDirectory(dataDir());
    const fs::path file = databaseFile(dataDir());
    if (m_hub.switches().takeCorruptNextOpen())
        damage(file);
    try {
        std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(file, true);
        if (!db->isIntact())
            return;
        db->exec(kProfileSchema);
        bool another = false;
        {
            SqliteStatement previous = db->prepare("SELECT uid FROM account WHERE id = 1");
            // The signed_in column is not looked at: an account that signed out but kept its data
            // finds it again, while a different account causes a wipe.
            another = previous.step() && previous.text(0) != ticket.account.toString();
        }
        if (another) {
            // Another account's data never carries over to this one.
            db.reset();
            // This removes the key file along with the database, so keyLocked(true) below makes a
            // new key for the new account. It needs the folder to be created again.
            clearLocked();
            CorePaths::ensurePrivateDirectory(dataDir());
            db = SqliteDatabase::open(file, true);
            db->exec(kProfileSchema);
        }
        const Crypto::Key key = keyLocked(true);
        const std::vector<uint8_t> sealed =
            Crypto::seal(key, std::span(reinterpret_cast<const uint8_t*>(ticket.session.data()), ticket.session.size()));
        // The upsert comes before boxKeys(), which updates this row. On a conflict it leaves the
        // box columns alone, so an account that signs in again keeps its key pair.
        SqliteStatement upsert = db->prepare(
            "INSERT INTO account(id, uid, server, session, signed_in) VALUES (1, ?1, ?2, ?3, 1) "
            "ON CONFLICT(id) DO UPDATE SET uid = excluded.uid, server = excluded.server, session = excluded.session, "
            "signed_in = 1");
        upsert.bind(1, ticket.account.toString()).bind(2, address->normalized()).bind(3, sealed).run();
        upgrade(*db, key);
        const Crypto::BoxKeys keys = boxKeys(*db, key);
        publish(*service, ticket.account, ticket.session, keys);
        m_session = std::make_shared<Session>(dataDir(), std::move(db), key, keys, std::move(service), ticket.account,
                                              ticket.session);
        m_state = State::Open;
    } catch (const std::exception&) {
        // A database or key that cannot be read or written.
        m_session.reset();
        m_state = State::CorruptedDatabase;
    }
}

void LocalProfile::clearLocked()
{
    closeSessionLocked();
    std::error_code error;
    // remove_all reports no error for a folder that does not exist, so clearing twice is fine.
    fs::remove_all(dataDir(), error);
    if (error)
        throw std::runtime_error("cannot remove " + dataDir().string() + ": " + error.message());
    m_state = State::PreSignin;
    // clearData() does not load first; marking the empty profile as loaded saves the next call
    // from reading it.
    m_loaded = true;
}

void LocalProfile::clearData()
{
    std::lock_guard lock(m_mutex);
    clearLocked();
}

void LocalProfile::signout(bool clear)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    if (m_session) {
        // Comes first because it needs the session's service and secret. If it throws, the session
        // stays open and the data untouched.
        m_session->service().endSession(m_session->account(), m_session->secret());
        if (!clear) {
            // Under the session's lock, as the stores' transactions on this
            // connection are: run while one of them is open, the write would
            // become part of it and go if it were rolled back.
            std::lock_guard sessionLock(m_session->mutex());
            SqliteStatement update = m_session->db().prepare("UPDATE account SET signed_in = 0 WHERE id = 1");
            update.run();
        }
        // Outside the block above, so that the session's mutex is released before the session that
        // owns it may be destroyed.
        closeSessionLocked();
        m_state = State::PreSignin;
    }
    // Also reached without a session, so a damaged database or the data of a signed-out account
    // can be removed.
    if (clear)
        clearLocked();
}

} // namespace localcore
