#include "delivery_queue.h"

#include "core_paths.h"

#include <map>

namespace localcore {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS deliveries(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    recipient TEXT NOT NULL,
    sender TEXT NOT NULL,
    kind INTEGER NOT NULL,
    item TEXT NOT NULL,
    conversation TEXT,
    body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS deliveries_by_recipient ON deliveries(recipient, seq);
)";

} // namespace

std::shared_ptr<DeliveryQueue> DeliveryQueue::of(Service& service)
{
    // Never freed: worker threads may still use a queue while the process ends.
    static auto* mutex = new std::mutex;
    static auto* queues = new std::map<Service*, std::shared_ptr<DeliveryQueue>>;
    std::lock_guard lock(*mutex);
    std::shared_ptr<DeliveryQueue>& slot = (*queues)[&service];
    if (!slot) {
        const std::filesystem::path folder = CorePaths::serviceRootDir() / service.address().folderName();
        CorePaths::ensurePrivateDirectory(folder);
        slot = std::make_shared<DeliveryQueue>(folder / "deliveries.db");
    }
    return slot;
}

DeliveryQueue::DeliveryQueue(const std::filesystem::path& file) : m_db(SqliteDatabase::open(file, true))
{
    m_db->exec(kSchema);
}

void DeliveryQueue::post(const Uuid& sender, const std::vector<Uuid>& recipients, Kind kind, const Uuid& item,
                         const std::optional<Uuid>& group, const std::vector<uint8_t>& body)
{
    std::lock_guard lock(m_mutex);
    m_db->transaction([&] {
        for (const Uuid& recipient : recipients) {
            SqliteStatement insert = m_db->prepare(
                "INSERT INTO deliveries(recipient, sender, kind, item, conversation, body) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            insert.bind(1, recipient.toString()).bind(2, sender.toString()).bind(3, int64_t(kind));
            insert.bind(4, item.toString());
            if (group)
                insert.bind(5, group->toString());
            else
                insert.bindNull(5);
            insert.bind(6, std::span<const uint8_t>(body)).run();
        }
    });
}

std::vector<DeliveryQueue::Delivery> DeliveryQueue::waiting(const Uuid& recipient)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare(
        "SELECT seq, sender, kind, item, conversation, body FROM deliveries WHERE recipient = ?1 ORDER BY seq");
    select.bind(1, recipient.toString());
    std::vector<Delivery> deliveries;
    while (select.step()) {
        const std::optional<Uuid> sender = Uuid::parse(select.text(1));
        const std::optional<Uuid> item = Uuid::parse(select.text(3));
        const int64_t kind = select.integer(2);
        Delivery delivery;
        delivery.seq = select.integer(0);
        if (sender && item && kind >= Item && kind <= Event) {
            delivery.sender = *sender;
            delivery.kind = static_cast<Kind>(kind);
            delivery.item = *item;
            if (const std::optional<std::string> group = select.optionalText(4)) {
                delivery.group = Uuid::parse(*group);
                delivery.readable = delivery.group.has_value();
            }
            delivery.body = select.blob(5);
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
}

} // namespace localcore
