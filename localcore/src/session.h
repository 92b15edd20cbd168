#pragma once

#include "call_error.h"
#include "crypto.h"
#include "live_feed.h"
#include "service.h"
#include "sqlite_database.h"
#include "uuid.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace localcore {

// The open account of one profile folder: the account, its service and
// session secret, the profile's database and the key that encrypts its
// secrets at rest. Messaging handles hold it; once the account is signed out
// or its data cleared the session is closed and every operation on it fails.
class Session : public std::enable_shared_from_this<Session> {
public:
    static constexpr const char* kEndedText = "the session has ended";

    Session(std::filesystem::path dataDir, std::shared_ptr<SqliteDatabase> db, const Crypto::Key& key,
            const Crypto::BoxKeys& boxKeys, std::shared_ptr<Service> service, Uuid account, std::string secret)
        : m_dataDir(std::move(dataDir)), m_db(std::move(db)), m_key(key), m_boxKeys(boxKeys),
          m_service(std::move(service)), m_account(account), m_secret(std::move(secret))
    {
    }

    const std::filesystem::path& dataDir() const { return m_dataDir; }
    const Uuid& account() const { return m_account; }
    Service& service() { return *m_service; }
    const std::shared_ptr<Service>& sharedService() const { return m_service; }
    const std::string& secret() const { return m_secret; }
    const Crypto::Key& key() const { return m_key; }
    // The account's key pair on this profile: what others seal to it opens
    // with it (its public half is in the service's directory).
    const Crypto::BoxKeys& boxKeys() const { return m_boxKeys; }

    // The profile database; statements that belong together run under mutex().
    SqliteDatabase& db() { return *m_db; }
    std::mutex& mutex() { return m_mutex; }
    // Live streams of this session (topics are the stores' own).
    LiveFeed& feed() { return m_feed; }

    // A live stream that follows topics of this session and of the service;
    // it emits once now. On an ended session the stream ends with a core
    // error instead.
    void follow(const StreamSink::Ptr& sink, std::vector<std::string> sessionTopics,
                std::vector<std::string> serviceTopics, const LiveFeed::Emit& emit)
    {
        if (isClosed()) {
            sink->postError(kEndedText);
            return;
        }
        m_feed.subscribe(std::move(sessionTopics), sink, emit);
        if (!serviceTopics.empty())
            m_service->feed().subscribe(std::move(serviceTopics), sink, emit, false);
    }

    bool isClosed() const { return m_closed.load(); }
    // Operations on an ended session fail with a core error (streams: on
    // the stream, so run it where the stream's work runs).
    void requireOpen() const
    {
        if (isClosed())
            throw CallError::coreError(kEndedText);
    }
    // Ends the session's live streams; later operations fail.
    void close()
    {
        m_closed.store(true);
        m_feed.closeAll();
    }
    // True while this profile holds the account's current session.
    bool holdsCurrentSession() { return m_service->isSessionCurrent(m_account, m_secret); }

private:

    const std::filesystem::path m_dataDir;
    std::shared_ptr<SqliteDatabase> m_db;
    const Crypto::Key m_key;
    const Crypto::BoxKeys m_boxKeys;
    std::shared_ptr<Service> m_service;
    const Uuid m_account;
    const std::string m_secret;
    std::mutex m_mutex;
    LiveFeed m_feed;
    std::atomic<bool> m_closed{false};
};

} // namespace localcore
