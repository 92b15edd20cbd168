#include "local_profile.h"

#include "call_error.h"
#include "core_paths.h"
#include "service_hub.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace localcore {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS account(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    uid TEXT NOT NULL,
    server TEXT NOT NULL,
    session BLOB NOT NULL,
    signed_in INTEGER NOT NULL);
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

fs::path databaseFile(const fs::path& dataDir)
{
    return dataDir / "account.db";
}

// Writes bytes that no database starts with over the file's header, as a
// damaged disk would.
void damage(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const std::string junk(4096, '\x5a');
    [[maybe_unused]] const ssize_t written = ::write(fd, junk.data(), junk.size());
    ::close(fd);
    std::error_code ignored;
    fs::remove(fs::path(file.string() + "-wal"), ignored);
    fs::remove(fs::path(file.string() + "-shm"), ignored);
}

} // namespace

LocalProfile::State LocalProfile::state()
{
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
    m_loaded = true;
    m_state = State::PreSignin;
    m_session.reset();
    const fs::path file = databaseFile(dataDir());
    if (!fs::exists(fs::symlink_status(file)))
        return;
    try {
        std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(file, false);
        if (!db->isIntact()) {
            m_state = State::CorruptedDatabase;
            return;
        }
        db->exec(kSchema);
        SqliteStatement select = db->prepare("SELECT uid, server, session, signed_in FROM account WHERE id = 1");
        if (!select.step() || select.integer(3) == 0)
            return;
        const std::optional<Uuid> uid = Uuid::parse(select.text(0));
        const std::optional<ServerAddress> address = ServerAddress::parse(select.text(1));
        const Crypto::Key key = keyLocked(false);
        const std::optional<std::vector<uint8_t>> secret = Crypto::open(key, select.blob(2));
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
            m_loaded = false;
            throw CallError::coreError(std::string("the service cannot be opened: ") + e.what());
        }
        m_session = std::make_shared<Session>(dataDir(), std::move(db), key, std::move(service), *uid,
                                              std::string(secret->begin(), secret->end()));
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
    if (m_session)
        m_session->close();
    m_session.reset();
}

void LocalProfile::open(const SigninTicket& ticket)
{
    const std::optional<ServerAddress> address = ServerAddress::parse(ticket.server);
    if (!address || !address->hasService())
        throw CallError::coreError("the sign-in data names no service");
    std::shared_ptr<Service> service = m_hub.service(*address);

    std::lock_guard lock(m_mutex);
    loadLocked();
    closeSessionLocked();
    m_state = State::CorruptedDatabase;
    CorePaths::ensurePrivateDirectory(dataDir());
    const fs::path file = databaseFile(dataDir());
    if (m_hub.switches().takeCorruptNextOpen())
        damage(file);
    try {
        std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(file, true);
        if (!db->isIntact())
            return;
        db->exec(kSchema);
        SqliteStatement previous = db->prepare("SELECT uid FROM account WHERE id = 1");
        if (previous.step() && previous.text(0) != ticket.account.toString()) {
            // Another account's data never carries over to this one.
            db.reset();
            clearLocked();
            CorePaths::ensurePrivateDirectory(dataDir());
            db = SqliteDatabase::open(file, true);
            db->exec(kSchema);
        }
        const Crypto::Key key = keyLocked(true);
        const std::vector<uint8_t> sealed =
            Crypto::seal(key, std::span(reinterpret_cast<const uint8_t*>(ticket.session.data()), ticket.session.size()));
        SqliteStatement upsert = db->prepare(
            "INSERT INTO account(id, uid, server, session, signed_in) VALUES (1, ?1, ?2, ?3, 1) "
            "ON CONFLICT(id) DO UPDATE SET uid = excluded.uid, server = excluded.server, session = excluded.session, "
            "signed_in = 1");
        upsert.bind(1, ticket.account.toString()).bind(2, address->normalized()).bind(3, sealed).run();
        m_session = std::make_shared<Session>(dataDir(), std::move(db), key, std::move(service), ticket.account,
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
    fs::remove_all(dataDir(), error);
    if (error)
        throw std::runtime_error("cannot remove " + dataDir().string() + ": " + error.message());
    m_state = State::PreSignin;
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
        m_session->service().endSession(m_session->account(), m_session->secret());
        if (!clear) {
            SqliteStatement update = m_session->db().prepare("UPDATE account SET signed_in = 0 WHERE id = 1");
            update.run();
        }
        closeSessionLocked();
        m_state = State::PreSignin;
    }
    if (clear)
        clearLocked();
}

} // namespace localcore
