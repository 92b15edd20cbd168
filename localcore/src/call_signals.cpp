/*
 * Carries call signals between processes through one SQLite file per service, and keeps there
 * which process has a phone open for which account. The posting side seals a body and queues it
 * with post; the recipient's process empties its queue with take, which deletes the rows it reads.
 * Presence rows are refreshed by announce, removed by withdraw and judged by isOpenElsewhere. The
 * threads of a process share one connection, so posting, reading and presence updates run under
 * m_mutex.
 */
#include "call_signals.h"

#include "core_paths.h"
#include "service.h"

#include <cerrno>
#include <chrono>
#include <map>

#include <signal.h>
#include <unistd.h>

namespace localcore {

namespace {

// A phone row is keyed by account and process, so two programs can have the same account open and
// withdraw separately. AUTOINCREMENT keeps the seq of a deleted signal from being given out again,
// so seq order stays posting order.
constexpr const char* kCallSignalsSchema = R"(
CREATE TABLE IF NOT EXISTS phones(
    account TEXT NOT NULL,
    pid INTEGER NOT NULL,
    seen INTEGER NOT NULL,
    PRIMARY KEY(account, pid));
CREATE TABLE IF NOT EXISTS signals(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    recipient TEXT NOT NULL,
    sender TEXT NOT NULL,
    kind INTEGER NOT NULL,
    call TEXT NOT NULL,
    body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS signals_by_recipient ON signals(recipient, seq);
)";

// A phone whose process has not said it is open for this long is gone (the
// process ended without withdrawing it).
constexpr int64_t kPhoneStaleAfterMs = 10000;

int64_t callSignalsNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool callSignalsProcessAlive(int64_t pid)
{
    // kill takes 0 and negative numbers as process groups, so they would not test one process.
    // Signal 0 delivers nothing and only checks existence; EPERM means the process exists but
    // belongs to another user.
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

std::shared_ptr<CallSignals> CallSignals::of(Service& service)
{
    // Never freed: worker threads may still use it while the process ends.
    static auto* mutex = new std::mutex;
    static auto* all = new std::map<Service*, std::shared_ptr<CallSignals>>;
    std::lock_guard lock(*mutex);
    std::shared_ptr<CallSignals>& slot = (*all)[&service];
    // If opening the file throws, the slot stays empty and the next call tries again.
    if (!slot) {
        const std::filesystem::path folder = CorePaths::serviceRootDir() / service.address().folderName();
        CorePaths::ensurePrivateDirectory(folder);
        slot = std::make_shared<CallSignals>(folder / "calls.db", service);
    }
    return slot;
}

CallSignals::CallSignals(const std::filesystem::path& file, Service& service)
    : m_db(SqliteDatabase::open(file, true)), m_service(service)
{
    m_db->exec(kCallSignalsSchema);
}

bool CallSignals::post(const Uuid& sender, const Uuid& recipient, Kind kind, const std::string& callId,
                       const std::vector<uint8_t>& body)
{
    const std::optional<Crypto::Key> key = m_service.publicKey(recipient);
    if (!key)
        return false;
    // Sealed before the lock is taken, so encryption does not hold up other threads.
    const std::vector<uint8_t> sealed = Crypto::sealTo(*key, body);
    std::lock_guard lock(m_mutex);
    m_db->prepare("INSERT INTO signals(recipient, sender, kind, call, body) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, recipient.toString())
        .bind(2, sender.toString())
        .bind(3, int64_t(kind))
        .bind(4, callId)
        .bind(5, std::span<const uint8_t>(sealed))
        .run();
    return true;
}

std::vector<CallSignals::Signal> CallSignals::take(const Uuid& recipient, const Crypto::BoxKeys& keys)
{
    std::vector<Signal> signals;
    std::vector<int64_t> seqs;
    std::lock_guard lock(m_mutex);
    {
        SqliteStatement select =
            m_db->prepare("SELECT seq, sender, kind, call, body FROM signals WHERE recipient = ?1 ORDER BY seq");
        select.bind(1, recipient.toString());
        while (select.step()) {
            seqs.push_back(select.integer(0));
            const std::optional<Uuid> sender = Uuid::parse(select.text(1));
            const int64_t kind = select.integer(2);
            // The seq is already noted, so a row skipped here or below is still deleted and cannot
            // come back on the next take.
            if (!sender || (kind != State && kind != Command))
                continue;
            std::optional<std::vector<uint8_t>> body = Crypto::openSealed(keys, select.blob(4));
            if (!body)
                continue;
            signals.push_back({*sender, static_cast<Kind>(kind), select.text(3), std::move(*body)});
        }
    }
    // The select has gone out of scope by now, so its read is finished before the rows are
    // deleted.
    if (!seqs.empty()) {
        m_db->transaction([&] {
            for (const int64_t seq : seqs)
                m_db->prepare("DELETE FROM signals WHERE seq = ?1").bind(1, seq).run();
        });
    }
    return signals;
}

void CallSignals::discard(const Uuid& recipient)
{
    std::lock_guard lock(m_mutex);
    m_db->prepare("DELETE FROM signals WHERE recipient = ?1").bind(1, recipient.toString()).run();
}

void CallSignals::announce(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    m_db->prepare("INSERT INTO phones(account, pid, seen) VALUES (?1, ?2, ?3)"
                  " ON CONFLICT(account, pid) DO UPDATE SET seen = excluded.seen")
        .bind(1, account.toString())
        .bind(2, int64_t(::getpid()))
        .bind(3, callSignalsNowMs())
        .run();
}

void CallSignals::withdraw(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    m_db->prepare("DELETE FROM phones WHERE account = ?1 AND pid = ?2")
        .bind(1, account.toString())
        .bind(2, int64_t(::getpid()))
        .run();
}

bool CallSignals::isOpenElsewhere(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare("SELECT pid, seen FROM phones WHERE account = ?1 AND pid != ?2");
    select.bind(1, account.toString()).bind(2, int64_t(::getpid()));
    const int64_t now = callSignalsNowMs();
    while (select.step()) {
        // Both tests must pass: a row last seen 10000 ms ago is stale even if its pid runs, since
        // the number may have been reused, and a fresh row does not count once its process has
        // died.
        if (now - select.integer(1) < kPhoneStaleAfterMs && callSignalsProcessAlive(select.integer(0)))
            return true;
    }
    return false;
}

int64_t CallSignals::dataVersion()
{
    std::lock_guard lock(m_mutex);
    return m_db->dataVersion();
}

} // namespace localcore
