/*
 * Stores deliveries in an SQLite table and hands them back per recipient in the order they were
 * posted. A body is sealed in post and opened in waiting, so the table holds boxes between the
 * two. Reading does not consume: a delivery comes back from waiting until its seq is passed to
 * remove. The queue object's mutex guards its database work, and transactions keep a batch of
 * inserts or deletes whole.
 */
#include "delivery_queue.h"

#include "core_paths.h"

#include <map>

namespace localcore {

namespace {

// AUTOINCREMENT keeps SQLite from reusing the seq of a deleted row, so a seq still held by a
// reader cannot come to mean a later delivery.
constexpr const char* kDeliverySchema = R"(
CREATE TABLE IF NOT EXISTS deliveries(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    recipient TEXT NOT NULL,
    sender TEXT NOT NULL,
    kind INTEGER NOT NULL,
    item TEXT NOT NULL,
    conversation TEXT,
    body BLOB NOT NULL,
    sealed INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS deliveries_by_recipient ON deliveries(recipient, seq);
)";

} // namespace

std::shared_ptr<DeliveryQueue> DeliveryQueue::of(Service& service)
{
    // Never freed: worker threads may still use a queue while the process ends.
    static auto* mutex = new std::mutex;
    // Keyed by the service's address in memory. A queue keeps a reference to its service and
    // entries are not erased, so the service has to outlive its queue.
    static auto* queues = new std::map<Service*, std::shared_ptr<DeliveryQueue>>;
    std::lock_guard lock(*mutex);
    // If opening the database throws, the slot stays null and the next call tries again.
    std::shared_ptr<DeliveryQueue>& slot = (*queues)[&service];
    if (!slot) {
        const std::filesystem::path folder = CorePaths::serviceRootDir() / service.address().folderName();
        CorePaths::ensurePrivateDirectory(folder);
        slot = std::make_shared<DeliveryQueue>(folder / "deliveries.db", service);
    }
    return slot;
}

DeliveryQueue::DeliveryQueue(const std::filesystem::path& file, Service& service)
    : m_db(SqliteDatabase::open(file, true)), m_service(service)
{
    m_db->exec(kDeliverySchema);
    // Queues of earlier builds kept bodies in the clear; those still waiting
    // are read as they are.
    bool hasSealed = false;
    {
        // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so the column is looked
        // for separately. The block ends the statement's lifetime before the table is altered.
        SqliteStatement column = m_db->prepare("SELECT 1 FROM pragma_table_info('deliveries') WHERE name = 'sealed'");
        hasSealed = column.step();
    }
    if (!hasSealed)
        m_db->exec("ALTER TABLE deliveries ADD COLUMN sealed INTEGER NOT NULL DEFAULT 0");
}

void DeliveryQueue::post(const Uuid& sender, const std::vector<Uuid>& recipients, Kind kind, const Uuid& item,
                         const std::optional<Uuid>& group, const std::vector<uint8_t>& body, MissingKey missing)
{
    // Sealed on the sender's side, before anything reaches the queue.
    std::vector<std::pair<Uuid, std::vector<uint8_t>>> sealed;
    // Keys are looked up and bodies sealed before the lock is taken, so slow work does not hold up
    // other callers, and a NoKey thrown for the last recipient leaves no row for the earlier ones.
    for (const Uuid& recipient : recipients) {
        const std::optional<Crypto::Key> key = m_service.publicKey(recipient);
        if (!key) {
            if (missing == SkipRecipient)
                continue;
            throw NoKey("the recipient has published no key yet");
        }
        sealed.emplace_back(recipient, Crypto::sealTo(*key, body));
    }
    // Reached with an empty list when there were no recipients or all of them were skipped.
    if (sealed.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_db->transaction([&] {
        for (const auto& [recipient, box] : sealed) {
            SqliteStatement insert = m_db->prepare(
                "INSERT INTO deliveries(recipient, sender, kind, item, conversation, body, sealed)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)");
            insert.bind(1, recipient.toString()).bind(2, sender.toString()).bind(3, int64_t(kind));
            insert.bind(4, item.toString());
            if (group)
                insert.bind(5, group->toString());
            else
                insert.bindNull(5);
            insert.bind(6, std::span<const uint8_t>(box)).run();
        }
    });
}

std::vector<DeliveryQueue::Delivery> DeliveryQueue::waiting(const Uuid& recipient, const Crypto::BoxKeys& keys)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare(
        "SELECT seq, sender, kind, item, conversation, body, sealed FROM deliveries WHERE recipient = ?1 ORDER BY seq");
    select.bind(1, recipient.toString());
    std::vector<Delivery> deliveries;
    while (select.step()) {
        const std::optional<Uuid> sender = Uuid::parse(select.text(1));
        const std::optional<Uuid> item = Uuid::parse(select.text(3));
        const int64_t kind = select.integer(2);
        Delivery delivery;
        delivery.seq = select.integer(0);
        // Kinds 0 to 5 are accepted. A row with kind 6 or a malformed id is still returned, with
        // its seq already set, so that the caller can remove it.
        if (sender && item && kind >= Item && kind <= Event) {
            delivery.sender = *sender;
            delivery.kind = static_cast<Kind>(kind);
            delivery.item = *item;
            // A null conversation means two users, but text that does not parse makes the row
            // unreadable, so it is not mistaken for a delivery between two users.
            if (const std::optional<std::string> group = select.optionalText(4)) {
                delivery.group = Uuid::parse(*group);
                delivery.readable = delivery.group.has_value();
            }
            // This step only ever clears readable: a body that opens does not undo a bad group id
            // found above.
            if (select.integer(6) == 0)
                delivery.body = select.blob(5);
            else if (std::optional<std::vector<uint8_t>> body = Crypto::openSealed(keys, select.blob(5)))
                delivery.body = std::move(*body);
            else
                delivery.readable = false;
        } else {
            delivery.readable = false;
        }
        deliveries.push_back(std::move(delivery));
    }
    return deliveries;
}

void DeliveryQueue::remove(const std::vector<int64_t>& seqs)
{
    if (seqs.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_db->transaction([&] {
        for (const int64_t seq : seqs)
            m_db->prepare("DELETE FROM deliveries WHERE seq = ?1").bind(1, seq).run();
    });
    // Done after the transaction, when the deletions are committed and the log can be written
    // back.
    m_db->checkpoint();
}

} // namespace localcore
