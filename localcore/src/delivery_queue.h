#pragma once

#include "crypto.h"
#include "service.h"
#include "sqlite_database.h"
#include "uuid.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace localcore {

// The service's queue of conversation deliveries between accounts, kept in
// <service folder>/deliveries.db beside the service database and shared by
// every profile and process that talks to the address. A delivery is
// addressed to one account and names the account that posted it; the sender
// is set by the core from the posting session, never taken from the bytes.
// The body is sealed to the recipient's public key from the service's
// directory before it is stored, so only the recipient's profile opens it;
// the service sees who wrote to whom, the kind and the item's id. Removed
// deliveries are overwritten and the write-ahead log is emptied.
class DeliveryQueue {
public:
    enum Kind : int32_t {
        Item = 0,     // a new item (body: timestamp, forwarded, reply id, reply bytes, payload)
        Edit = 1,     // new text of the sender's item (body: text)
        Reaction = 2, // the sender's reaction (body: optional text)
        Removal = 3,  // the sender's item deleted for everyone (no body)
        Receipt = 4,  // the recipient's profile stored the item (no body)
        Event = 5,    // an event line (body: timestamp, payload)
    };

    struct Delivery {
        int64_t seq = 0;
        Uuid sender;
        Kind kind = Item;
        Uuid item;
        // The group whose conversation it belongs to; absent between two users.
        std::optional<Uuid> group;
        std::vector<uint8_t> body;
        // False when the stored row cannot be read: it is removed unapplied.
        bool readable = true;
    };

    // What post does about a recipient that has published no key.
    enum MissingKey { RefuseAll, SkipRecipient };

    // The queue of a service (one per service, made at first use). Throws
    // when its database cannot be opened.
    static std::shared_ptr<DeliveryQueue> of(Service& service);

    DeliveryQueue(const std::filesystem::path& file, Service& service);

    // Posts one delivery to each recipient, all or none, each sealed to the
    // recipient's key. RefuseAll throws NoKey when a recipient has none.
    void post(const Uuid& sender, const std::vector<Uuid>& recipients, Kind kind, const Uuid& item,
              const std::optional<Uuid>& group, const std::vector<uint8_t>& body, MissingKey missing = RefuseAll);
    // What waits for the account, oldest first, opened with its keys (a
    // body that does not open is not readable).
    std::vector<Delivery> waiting(const Uuid& recipient, const Crypto::BoxKeys& keys);

    class NoKey : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // Removes deliveries once they are applied.
    void remove(const std::vector<int64_t>& seqs);

private:
    std::mutex m_mutex;
    std::unique_ptr<SqliteDatabase> m_db;
    Service& m_service;
};

} // namespace localcore
