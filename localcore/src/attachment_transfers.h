#pragma once

#include "attachment_record.h"
#include "uuid.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace localcore {

class Session;

// The upload and download workers of every session: one thread moves the
// sealed bytes of each unfinished, unpaused attachment between the
// profile's store and the service, a slice per tick at the configured rate
// (LOCALCORE_TRANSFER_RATE bytes per second, default 8 MiB), so that
// progress and the expected finish time move while a file crosses. A
// download never runs ahead of what has been uploaded.
//
// Changes are published on the session's feed: workerTopic(direction) for
// the worker's state, progressTopic(id) for one attachment's progress and
// AttachmentStore::topic(id) when an attachment completes or fails.
class AttachmentTransfers {
public:
    using Direction = AttachmentRecord::Direction;

    struct Entry {
        int64_t transferred = 0;
        int64_t total = 0;
        int64_t etaMicros = 0; // since the epoch, UTC
        Uuid id;
        std::string fileName;
    };
    struct WorkerState {
        int64_t finished = 0; // transfers this worker completed
        int64_t queued = 0;   // transfers in its list, paused ones included
        std::vector<Entry> processing;
    };

    static AttachmentTransfers& instance();
    static std::string workerTopic(Direction direction);
    static std::string progressTopic(const Uuid& id);

    // Queues the attachment's transfer (nothing when it is queued already).
    void start(const std::shared_ptr<Session>& session, const AttachmentRecord& record);
    // Queues every unfinished transfer of the session's store, once per session.
    void resume(const std::shared_ptr<Session>& session);
    void setPaused(const Session& session, const Uuid& id, bool paused);

    WorkerState state(const Session& session, Direction direction);
    // Thousandths of the attachment's transfer; nothing when it is not queued.
    std::optional<int32_t> thousandths(const Session& session, const Uuid& id);

    // Stops the thread (at exit).
    void stop();

private:
    struct Transfer {
        std::weak_ptr<Session> session;
        const Session* owner = nullptr;
        AttachmentRecord record;
        uint64_t transferred = 0;
        bool paused = false;
    };

    AttachmentTransfers() = default;
    void run();
    // Moves up to budget bytes; true when the transfer is done (either way).
    bool step(Transfer& transfer, Session& session, uint64_t budget);
    void finishUpload(Transfer& transfer, Session& session);
    void finishDownload(Transfer& transfer, Session& session);
    int64_t etaOf(const Transfer& transfer) const;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Transfer> m_transfers;
    std::map<std::pair<const Session*, int>, int64_t> m_finished;
    std::vector<std::weak_ptr<Session>> m_resumed;
    std::thread m_thread;
    bool m_stopping = false;
    uint64_t m_rate = 0;
};

} // namespace localcore
