#pragma once

#include "crypto.h"
#include "sqlite_database.h"
#include "uuid.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

class Service;

// Call signalling between the processes of one service, kept in
// <service folder>/calls.db beside the delivery queue: the phones that are
// open in each process (so a call can ring on a phone of another program),
// and a queue of signals addressed to accounts. A signal names the account
// that posted it (set by the core from the posting side, never taken from
// the bytes) and the call it is about; its body is sealed to the recipient's
// public key, so only the recipient's profile opens it. Signals are taken in
// the order they were posted and removed as they are read.
class CallSignals {
public:
    enum Kind : int32_t {
        // The call as the recipient sees it now (owner to participant).
        State = 0,
        // A participant's command on a call (participant to owner).
        Command = 1,
    };

    struct Signal {
        Uuid sender;
        Kind kind = State;
        std::string callId;
        std::vector<uint8_t> body;
    };

    // The signals of a service (one per service, made at first use). Throws
    // when its database cannot be opened.
    static std::shared_ptr<CallSignals> of(Service& service);

    CallSignals(const std::filesystem::path& file, Service& service);

    // Queues a signal for the recipient, sealed to its key; false when the
    // recipient has published no key (nothing is queued).
    bool post(const Uuid& sender, const Uuid& recipient, Kind kind, const std::string& callId,
              const std::vector<uint8_t>& body);
    // Removes and returns what waits for the account, oldest first. Signals
    // that do not open with its keys, or that are malformed, are dropped.
    std::vector<Signal> take(const Uuid& recipient, const Crypto::BoxKeys& keys);
    // Drops whatever waits for the account (a phone opening anew must not
    // act on signals of calls that ended while it was closed).
    void discard(const Uuid& recipient);

    // This process has a phone of the account open (refreshed every second
    // while it has).
    void announce(const Uuid& account);
    // This process no longer has a phone of the account open.
    void withdraw(const Uuid& account);
    // A live process other than this one has a phone of the account open.
    bool isOpenElsewhere(const Uuid& account);

    // Changes whenever another process commits to the file.
    int64_t dataVersion();

private:
    std::mutex m_mutex;
    std::unique_ptr<SqliteDatabase> m_db;
    Service& m_service;
};

} // namespace localcore
