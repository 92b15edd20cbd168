/*
 * Moves sealed attachment bytes between the local files and the service on one background thread.
 * start queues a pending record with the offset it had reached, and resume does so for a session's
 * unfinished records. On each tick run gives each unpaused transfer one step with a byte budget,
 * and a transfer that ends has its outcome stored through AttachmentStore. The queue and the
 * counters are guarded by m_mutex, which run holds while it steps and releases to wait and to
 * publish. stop must run before the process's statics are destroyed.
 */
#include "attachment_transfers.h"

#include "attachment_cipher.h"
#include "attachment_store.h"
#include "core_paths.h"
#include "picture_codec.h"
#include "service_attachments.h"
#include "session.h"
#include "wall_clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace localcore {

namespace {

constexpr std::chrono::milliseconds kTransferTick(40);
constexpr uint64_t kDefaultRate = 8ull * 1024 * 1024;

// The whole text must be a decimal number above zero; an empty value, "0" or "100k" gives the
// default rate.
uint64_t configuredRate()
{
    const char* text = std::getenv("LOCALCORE_TRANSFER_RATE");
    if (!text || !*text)
        return kDefaultRate;
    char* end = nullptr;
    const unsigned long long rate = std::strtoull(text, &end, 10);
    return (end && *end == '\0' && rate > 0) ? rate : kDefaultRate;
}

// Serves as the offset at which a download continues. lstat does not follow a symbolic link, so a
// link counts as no regular file and gives 0, as does a missing file.
uint64_t localLength(const std::filesystem::path& file)
{
    struct stat info;
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// Stops the transfer thread before the process's statics go.
struct StopAtExit {
    // If no transfer was ever started, this still creates the instance, and stop() finds no thread
    // to join.
    ~StopAtExit() { AttachmentTransfers::instance().stop(); }
} s_stopAtExit;

} // namespace

AttachmentTransfers& AttachmentTransfers::instance()
{
    static auto* transfers = new AttachmentTransfers(); // never freed: see StopAtExit
    return *transfers;
}

std::string AttachmentTransfers::workerTopic(Direction direction)
{
    return direction == Direction::Upload ? "attachments:upload" : "attachments:download";
}

std::string AttachmentTransfers::progressTopic(const Uuid& id)
{
    return "attachment-progress:" + id.toString();
}

// Finds where to continue before queuing: an upload asks the service how many bytes it has, a
// download takes the length of its local file. An upload of 1000 sealed bytes of which the service
// holds 300 goes on at 300. Records that are not pending are ignored.
void AttachmentTransfers::start(const std::shared_ptr<Session>& session, const AttachmentRecord& record)
{
    if (record.completion != AttachmentRecord::Completion::Pending)
        return;
    // The raw pointer beside the session is used for comparison and as a key in m_finished, never
    // dereferenced. Access to the session goes through lock() in run, so a queued transfer does
    // not keep a session alive.
    Transfer transfer{session, session.get(), record, 0, record.paused};
    std::shared_ptr<ServiceAttachments> service = ServiceAttachments::of(session->service().address());
    if (record.direction == Direction::Upload) {
        if (service->find(record.id)) {
            transfer.transferred = service->uploaded(record.id);
        } else {
            service->begin(record.id, session->account(), record.sealedLength);
        }
    } else {
        transfer.transferred = localLength(AttachmentStore::filePath(*session, record.id));
    }
    {
        std::lock_guard lock(m_mutex);
        // Checked under the same lock as the push, so two threads starting the same attachment
        // cannot queue it twice, which would send or append its bytes double.
        const bool queued = std::any_of(m_transfers.begin(), m_transfers.end(), [&](const Transfer& t) {
            return t.owner == session.get() && t.record.id == record.id;
        });
        if (queued || m_stopping)
            return;
        m_transfers.push_back(std::move(transfer));
        // The thread starts with the first transfer and the rate is read at that moment; a later
        // change of the environment variable has no effect on it.
        if (!m_thread.joinable()) {
            m_rate = configuredRate();
            m_thread = std::thread([this] { run(); });
        }
    }
    m_wake.notify_all();
    session->feed().publish(workerTopic(record.direction));
}

// Runs once per live session. Expired entries are dropped first, so the list does not grow with
// sessions that are gone.
void AttachmentTransfers::resume(const std::shared_ptr<Session>& session)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_resumed, [](const std::weak_ptr<Session>& s) { return s.expired(); });
        for (const std::weak_ptr<Session>& known : m_resumed) {
            if (known.lock() == session)
                return;
        }
        m_resumed.push_back(session);
    }
    // Must stay outside the block above, since start takes m_mutex itself.
    for (const AttachmentRecord& record : AttachmentStore::unfinished(*session))
        start(session, record);
}

// Sets the flag on the queued copy, which run reads on its next round; an id that is not queued is
// ignored. A paused transfer keeps its place and its offset.
void AttachmentTransfers::setPaused(const Session& session, const Uuid& id, bool paused)
{
    std::lock_guard lock(m_mutex);
    for (Transfer& transfer : m_transfers) {
        if (transfer.owner == &session && transfer.record.id == id)
            transfer.paused = paused;
    }
}

int64_t AttachmentTransfers::etaOf(const Transfer& transfer) const
{
    // The min keeps the unsigned subtraction from wrapping if more than the sealed length was
    // counted. At 8 MiB a second, 16 MiB left give 2000000 microseconds, so the estimate is two
    // seconds from now.
    const uint64_t left = transfer.record.sealedLength - std::min(transfer.transferred, transfer.record.sealedLength);
    return nowMicros() + static_cast<int64_t>(left * 1000000 / std::max<uint64_t>(m_rate, 1));
}

// Paused transfers count as queued but are not listed as processing: three uploads with one paused
// give queued 3 and two entries. The finished count includes failed transfers.
AttachmentTransfers::WorkerState AttachmentTransfers::state(const Session& session, Direction direction)
{
    std::lock_guard lock(m_mutex);
    WorkerState state;
    if (auto it = m_finished.find({&session, static_cast<int>(direction)}); it != m_finished.end())
        state.finished = it->second;
    for (const Transfer& transfer : m_transfers) {
        if (transfer.owner != &session || transfer.record.direction != direction)
            continue;
        ++state.queued;
        if (transfer.paused)
            continue;
        state.processing.push_back({static_cast<int64_t>(transfer.transferred),
                                    static_cast<int64_t>(transfer.record.sealedLength), etaOf(transfer),
                                    transfer.record.id, transfer.record.name});
    }
    return state;
}

// Rounded down, so 1 MiB of 3 MiB gives 333 and 1000 appears only when all bytes have moved. There
// is no value for an attachment that is not queued, and a sealed length of 0 is skipped to avoid
// dividing by it.
std::optional<int32_t> AttachmentTransfers::thousandths(const Session& session, const Uuid& id)
{
    std::lock_guard lock(m_mutex);
    for (const Transfer& transfer : m_transfers) {
        if (transfer.owner == &session && transfer.record.id == id && transfer.record.sealedLength > 0)
            return static_cast<int32_t>(transfer.transferred * 1000 / transfer.record.sealedLength);
    }
    return std::nullopt;
}

void AttachmentTransfers::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so the thread cannot miss the change between testing the flag and
        // going to sleep. The join comes after the lock is released, because run needs the mutex
        // to wake up and leave.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The mutex is held through a whole round, file access included, so state, setPaused and start
// wait until the round is over.
void AttachmentTransfers::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, kTransferTick, [this] { return m_stopping; });
        if (m_stopping)
            break;
        // At the default rate a tick allows 8388608 * 40 / 1000 = 335544 bytes. The amount applies
        // to each transfer separately, so several at once exceed the rate together. A rate too
        // small for one byte per tick is raised to 1, or nothing would ever move.
        const uint64_t budget = std::max<uint64_t>(1, m_rate * kTransferTick.count() / 1000);
        std::vector<std::pair<std::shared_ptr<Session>, std::string>> topics;
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            std::shared_ptr<Session> session = it->session.lock();
            if (!session || session->isClosed()) {
                it = m_transfers.erase(it); // picked up again when the account is opened next
                continue;
            }
            if (it->paused) {
                ++it;
                continue;
            }
            const uint64_t before = it->transferred;
            bool done = false;
            try {
                done = step(*it, *session, budget);
            } catch (const std::exception&) {
                // The file cannot be read or written: the transfer fails.
                // When not even that can be stored (the account's database
                // is closing as the program ends), the transfer is dropped
                // and picked up again when the account is opened next; an
                // exception must not leave this thread, which would end the
                // program.
                try {
                    AttachmentStore::setCompletion(*session, it->record.id, AttachmentRecord::Completion::Error, 1);
                } catch (const std::exception&) {
                }
                done = true;
            }
            // A round that moved nothing, such as a download waiting for its uploader, publishes
            // nothing.
            if (done || it->transferred != before) {
                topics.emplace_back(session, workerTopic(it->record.direction));
                topics.emplace_back(session, progressTopic(it->record.id));
            }
            if (done) {
                ++m_finished[{it->owner, static_cast<int>(it->record.direction)}];
                it = m_transfers.erase(it);
            } else {
                ++it;
            }
        }
        // Publishing happens without the mutex, because a listener that calls state() or
        // thousandths() needs it. The collected shared pointers keep the sessions alive meanwhile.
        lock.unlock();
        std::set<std::pair<Session*, std::string>> published;
        for (const auto& [session, topic] : topics) {
            // Three uploads of one session that moved in the same round add the upload topic three
            // times; it is published once.
            if (published.insert({session.get(), topic}).second)
                session->feed().publish(topic);
        }
        lock.lock();
    }
}

// Moves at most budget bytes and returns true once the transfer has ended and its outcome is
// stored. Failures are thrown, and run records them with error status 1.
bool AttachmentTransfers::step(Transfer& transfer, Session& session, uint64_t budget)
{
    const AttachmentRecord& record = transfer.record;
    std::shared_ptr<ServiceAttachments> service = ServiceAttachments::of(session.service().address());
    const uint64_t length = record.sealedLength;
    if (record.direction == Direction::Upload) {
        const uint64_t count = std::min(budget, length - std::min(transfer.transferred, length));
        if (count > 0) {
            std::vector<uint8_t> bytes(count);
            const int fd = ::open(AttachmentStore::filePath(session, record.id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), count, static_cast<off_t>(transfer.transferred));
            if (fd >= 0)
                ::close(fd);
            // Reading 0 bytes means the file is shorter than its sealed length. It counts as a
            // failure, since the transfer would otherwise be retried on each tick without
            // advancing.
            if (got <= 0)
                throw std::runtime_error("the stored file cannot be read");
            // A short read is fine: only what was read is sent and counted, and the next tick
            // continues from there.
            bytes.resize(static_cast<size_t>(got));
            service->append(record.id, bytes);
            transfer.transferred += bytes.size();
        }
        // An upload whose bytes had all reached the service before a restart skips the reading and
        // goes straight to finishing.
        if (transfer.transferred < length)
            return false;
        finishUpload(transfer, session);
        return true;
    }
    const std::optional<ServiceAttachments::Record> sent = service->find(record.id);
    if (!sent)
        throw std::runtime_error("the service no longer holds the attachment");
    // The sender may still be uploading. With a length of 1000 and 600 bytes both at the service
    // and here, the count is 0 and the step returns false until more arrive.
    const uint64_t available = std::min(service->uploaded(record.id), length);
    const uint64_t count = std::min(budget, available - std::min(transfer.transferred, available));
    if (count > 0) {
        std::vector<uint8_t> bytes(count);
        bytes.resize(service->read(record.id, transfer.transferred, bytes));
        CorePaths::ensurePrivateDirectory(AttachmentStore::folder(session));
        // Appending keeps the file's length equal to the transferred count, which is what lets
        // start take the length as the offset after a restart.
        const int fd = ::open(AttachmentStore::filePath(session, record.id).c_str(),
                              O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0)
            ::close(fd);
        if (!written)
            throw std::runtime_error("the downloaded bytes cannot be stored");
        transfer.transferred += bytes.size();
    }
    // Having all the bytes is not enough; the service must also have marked the upload complete.
    if (transfer.transferred < length || !sent->complete)
        return false;
    finishDownload(transfer, session);
    return true;
}

// The local row is marked completed last. If the program ends before that, the row is still
// pending, and the next resume finds the bytes uploaded and runs these steps again.
void AttachmentTransfers::finishUpload(Transfer& transfer, Session& session)
{
    const AttachmentRecord& record = transfer.record;
    ServiceAttachments::of(session.service().address())->complete(record.id);
    if (record.picture) {
        // Profile and group pictures: the service keeps the pixels that
        // others' avatars show.
        try {
            std::vector<uint8_t> plain = AttachmentCipher::readAll(record.key, AttachmentStore::filePath(session, record.id));
            if (const std::optional<RgbaImage> picture = PictureCodec::decode(plain))
                session.service().storePicture(record.id, *picture);
        } catch (const std::exception&) {
            // The upload itself succeeded; the avatar stays without a picture.
        }
    }
    AttachmentStore::setCompletion(session, record.id, AttachmentRecord::Completion::Completed);
}

void AttachmentTransfers::finishDownload(Transfer& transfer, Session& session)
{
    const AttachmentRecord& record = transfer.record;
    // A download is complete only when its bytes open with the attachment's
    // key; anything else is a failed transfer.
    bool intact = true;
    try {
        // Reads the whole file and discards the plain bytes; what matters is whether it throws.
        // Exceptions other than Failure pass on to run.
        AttachmentCipher::open(record.key, AttachmentStore::filePath(session, record.id),
                               [](std::span<const uint8_t>) { return true; });
    } catch (const AttachmentCipher::Failure&) {
        intact = false;
    }
    // Status 2 stands for bytes that arrived but do not open, unlike the 1 that run stores when a
    // step throws.
    AttachmentStore::setCompletion(session, record.id,
                                   intact ? AttachmentRecord::Completion::Completed : AttachmentRecord::Completion::Error,
                                   intact ? 0 : 2);
}

} // namespace localcore
