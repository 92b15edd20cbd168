/*
 * Carries call sound and pictures between processes of one machine over abstract Unix stream
 * sockets, one address per service and account. Callers only queue messages or change listeners
 * under m_mutex and then wake a single background thread, which connects, accepts, writes and
 * reads without blocking. Each message travels as a fixed little-endian header followed by sender,
 * call id and payload, and incoming bytes are gathered until a whole message can be decoded.
 * Decoded messages go to the receiver on that thread with m_receiving held and m_mutex free. When
 * a recipient falls behind, old sound and pictures are dropped rather than queued without end.
 */
#include "media_link.h"

#include "core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace localcore {

namespace {

// Written lowest byte first like every number here, so the bytes on the wire read "1KLM".
constexpr uint32_t kMagic = 0x4d4c4b31; // "MLK1"
// Magic, kind, width, height, sender and call id lengths, payload length.
constexpr size_t kHeaderSize = 4 * 4 + 2 * 2 + 4;
// decode() turns down longer ids and the reader then closes the connection. encode() does not
// check them, so whoever sends must keep within both limits.
constexpr size_t kMaxSender = 64;
constexpr size_t kMaxCallId = 128;
// A recipient that could not be reached is tried again after this pause.
constexpr std::chrono::milliseconds kRetryPause{200};
// Bytes read at most per connection and wake-up, so one sender cannot
// starve the others.
constexpr size_t kReadChunk = 256 * 1024;

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}
void putU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
uint32_t getU32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
uint16_t getU16(const uint8_t* in)
{
    return uint16_t(in[0] | in[1] << 8);
}

sockaddr_un addressOf(const std::string& name, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading zero byte, no file.
    const size_t size = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), size);
    // An abstract name is compared over its exact length, zero bytes included, so the length must
    // end with the name and not cover the whole structure. Listener and sender both build their
    // address here and therefore agree, even where a long name is cut to fit.
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

} // namespace

MediaLink& MediaLink::instance()
{
    // Never freed: its thread runs until the process ends.
    static auto* link = new MediaLink;
    return *link;
}

// The wake descriptor is made in the initializer, before the thread that polls it starts.
MediaLink::MediaLink() : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    m_thread = std::thread([this] { run(); });
    // Must be read before detach(), after which the thread object no longer knows the id.
    // setReceiver() compares against it.
    m_threadId = m_thread.get_id();
    m_thread.detach();
}

// The service is hashed to a fixed 16 digits, which keeps the name short whatever the length of
// the folder path.
std::string MediaLink::socketName(const std::string& service, const std::string& account)
{
    // FNV-1a of the service's folder: the same in every process.
    uint64_t value = 0xcbf29ce484222325ull;
    for (const char c : service)
        value = (value ^ uint8_t(c)) * 0x100000001b3ull;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(value));
    return "mervanta-media-" + std::string(hash) + "-" + account;
}

std::vector<uint8_t> MediaLink::encode(const Message& message)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + message.sender.size() + message.callId.size() + message.payload.size());
    putU32(out, kMagic);
    putU32(out, message.kind);
    putU32(out, message.width);
    putU32(out, message.height);
    putU16(out, uint16_t(message.sender.size()));
    putU16(out, uint16_t(message.callId.size()));
    putU32(out, uint32_t(message.payload.size()));
    out.insert(out.end(), message.sender.begin(), message.sender.end());
    out.insert(out.end(), message.callId.begin(), message.callId.end());
    out.insert(out.end(), message.payload.begin(), message.payload.end());
    return out;
}

// There are three outcomes: a size of 0 means more bytes are needed, nullopt with malformed set
// means the stream cannot be used any further, and otherwise the pair holds the bytes consumed and
// the message. Nothing is consumed from a partial message, so the caller passes the same bytes
// again once more have come.
std::optional<std::pair<size_t, MediaLink::Message>> MediaLink::decode(const uint8_t* bytes, size_t size,
                                                                        bool& malformed)
{
    malformed = false;
    if (size < kHeaderSize)
        return std::pair<size_t, Message>{0, {}};
    const uint32_t kind = getU32(bytes + 4);
    const uint32_t width = getU32(bytes + 8);
    const uint32_t height = getU32(bytes + 12);
    const size_t senderSize = getU16(bytes + 16);
    const size_t callIdSize = getU16(bytes + 18);
    const size_t payloadSize = getU32(bytes + 20);
    // The payload's size follows from the kind: checked before waiting for
    // it, so a bad header cannot make the reader buffer gigabytes.
    bool valid = getU32(bytes) == kMagic && senderSize > 0 && senderSize <= kMaxSender && callIdSize > 0 &&
                 callIdSize <= kMaxCallId;
    // Sound is in 16-bit samples, so its payload must be even and not empty, and it carries no
    // picture size. A picture takes two bytes per pixel: 320 by 240 must come with exactly 153600
    // bytes.
    if (kind == Audio)
        valid = valid && width == 0 && height == 0 && payloadSize % 2 == 0 && payloadSize > 0 &&
                payloadSize <= kMaxAudioSamples * 2;
    else if (kind == Video)
        valid = valid && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width % 2 == 0 &&
                payloadSize == size_t(width) * height * 2;
    else
        valid = false;
    if (!valid) {
        malformed = true;
        return std::nullopt;
    }
    const size_t total = kHeaderSize + senderSize + callIdSize + payloadSize;
    if (size < total)
        return std::pair<size_t, Message>{0, {}};
    Message message;
    message.kind = Kind(kind);
    message.width = width;
    message.height = height;
    const uint8_t* at = bytes + kHeaderSize;
    message.sender.assign(reinterpret_cast<const char*>(at), senderSize);
    at += senderSize;
    message.callId.assign(reinterpret_cast<const char*>(at), callIdSize);
    at += callIdSize;
    message.payload.assign(at, at + payloadSize);
    return std::pair{total, std::move(message)};
}

void MediaLink::setReceiver(Receiver receiver)
{
    // Waits for a call of the earlier receiver that is under way, unless
    // this is that call.
    std::unique_lock receiving(m_receiving, std::defer_lock);
    // On the link's own thread this call comes from inside a receiver, while run() already holds
    // m_receiving; locking it again would wait for itself.
    if (std::this_thread::get_id() != m_threadId)
        receiving.lock();
    // Declared outside the inner block so that the old receiver is destroyed after m_mutex is
    // released. Its destructor may then call back into the link without a deadlock on that mutex.
    Receiver earlier;
    {
        std::lock_guard lock(m_mutex);
        earlier = std::exchange(m_receiver, std::move(receiver));
    }
}

bool MediaLink::listen(const std::string& service, const std::string& account)
{
    const std::string name = socketName(service, account);
    {
        std::lock_guard lock(m_mutex);
        // Listening twice for the same pair is a success that changes nothing.
        if (m_listeners.contains(name))
            return true;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        const sockaddr_un address = addressOf(name, length);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(fd, 8) == 0) {
            m_listeners[name] = {fd, account};
        } else {
            // Saved first, because close() may overwrite errno before the warning is built.
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            Core::instance().warn("call media: cannot listen for " + account + ": " + std::strerror(error));
            return false;
        }
    }
    // The thread may be asleep on a set of descriptors without the new listener; waking it makes
    // it build the set again.
    wake();
    return true;
}

void MediaLink::stopListening(const std::string& service, const std::string& account)
{
    const std::string name = socketName(service, account);
    std::lock_guard lock(m_mutex);
    const auto found = m_listeners.find(name);
    if (found == m_listeners.end())
        return;
    closeFd(found->second.fd);
    m_listeners.erase(found);
    // What was accepted for the account ends with it.
    std::erase_if(m_incoming, [&](Incoming& in) {
        if (in.account != account)
            return false;
        closeFd(in.fd);
        return true;
    });
    // The thread drops the closed sockets from what it waits on.
    wake();
}

// Returns without waiting for delivery and reports no failure. The queue is made on first use and
// stays when the recipient cannot be reached, so the newest messages go out once a connection
// succeeds.
void MediaLink::send(const std::string& service, const std::string& recipient, Message message)
{
    {
        std::lock_guard lock(m_mutex);
        Outgoing& out = m_outgoing[socketName(service, recipient)];
        out.service = service;
        out.recipient = recipient;
        // One slot holds the picture: a newer one replaces a picture not yet taken for writing,
        // which counts as dropped.
        if (message.kind == Video) {
            if (out.video)
                ++m_counts.dropped;
            out.video = std::move(message);
        } else {
            out.audioSamples += message.payload.size() / 2;
            out.audio.push_back(std::move(message));
            // Drops the oldest sound until the queue is within its limit again, but keeps the
            // newest message even if that one alone exceeds it. audioSamples must stay equal to
            // the sum over the queue, so each removal here and in flushLocked() subtracts its own
            // samples.
            while (out.audioSamples > kAudioQueueLimit && out.audio.size() > 1) {
                out.audioSamples -= out.audio.front().payload.size() / 2;
                out.audio.pop_front();
                ++m_counts.dropped;
            }
        }
    }
    wake();
}

MediaLink::Counts MediaLink::counts()
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

void MediaLink::wake()
{
    // Adds to the eventfd counter, which stays readable until run() reads it, so a wake-up sent
    // before poll() starts is not lost. Several wake-ups merge into one.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

// Takes the descriptor by reference and sets it to -1, so a second call does nothing and
// connectLocked() sees that there is no connection.
void MediaLink::closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The caller holds m_mutex. False means that the recipient is within its retry pause or has just
// failed and begun one; the queued messages stay where they are.
bool MediaLink::connectLocked(Outgoing& out)
{
    if (out.fd >= 0)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < out.retryAt)
        return false;
    out.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = addressOf(socketName(out.service, out.recipient), length);
    // A local connect completes at once, or fails: nobody listens, or the
    // listener's backlog is full (EAGAIN, where a blocking connect would
    // wait for a process that may not be accepting any more).
    if (out.fd < 0 || ::connect(out.fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        closeFd(out.fd);
        out.retryAt = now + kRetryPause;
        return false;
    }
    out.writing.clear();
    out.written = 0;
    return true;
}

// Writes until the queue is empty or the socket is full; the caller holds m_mutex and has an open
// descriptor. A message once begun is finished before the next is chosen, since the stream has no
// other way to tell where one ends.
void MediaLink::flushLocked(Outgoing& out)
{
    while (true) {
        if (out.written == out.writing.size()) {
            out.writing.clear();
            out.written = 0;
            // Sound first: it is late sooner than a picture.
            if (!out.audio.empty()) {
                out.audioSamples -= out.audio.front().payload.size() / 2;
                out.writing = encode(out.audio.front());
                out.audio.pop_front();
            } else if (out.video) {
                out.writing = encode(*out.video);
                out.video.reset();
            } else {
                return;
            }
            ++m_counts.sent;
        }
        const ssize_t written =
            ::send(out.fd, out.writing.data() + out.written, out.writing.size() - out.written, MSG_NOSIGNAL);
        if (written > 0) {
            // A short write is normal: the offset moves on and the rest goes out in this loop or
            // after the next POLLOUT.
            out.written += size_t(written);
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // The other side went: what was being written is lost, the rest
        // waits for the next connection.
        closeFd(out.fd);
        out.writing.clear();
        out.written = 0;
        out.retryAt = std::chrono::steady_clock::now() + kRetryPause;
        return;
    }
}

// Returns false when the connection must be closed, either at its end, on an error or after a
// malformed message. Messages decoded before that stay in received and are still delivered. The
// caller holds m_mutex.
bool MediaLink::readLocked(Incoming& in, std::vector<std::pair<std::string, Message>>& received)
{
    uint8_t chunk[65536];
    size_t taken = 0;
    // The limit is tested before each recv(), so a round may pass it by somewhat less than one
    // chunk. What is left in the socket makes the next poll() return at once.
    while (taken < kReadChunk) {
        const ssize_t got = ::recv(in.fd, chunk, sizeof chunk, 0);
        if (got == 0)
            return false;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        taken += size_t(got);
        in.buffer.insert(in.buffer.end(), chunk, chunk + got);
        // Counts the decoded bytes so that the buffer is shifted once per recv() and not once per
        // message. An unfinished message remains at the front for the next bytes.
        size_t used = 0;
        while (true) {
            bool malformed = false;
            auto decoded = decode(in.buffer.data() + used, in.buffer.size() - used, malformed);
            if (malformed)
                return false;
            if (!decoded || decoded->first == 0)
                break;
            used += decoded->first;
            ++m_counts.received;
            received.emplace_back(in.account, std::move(decoded->second));
        }
        in.buffer.erase(in.buffer.begin(), in.buffer.begin() + std::ptrdiff_t(used));
    }
    return true;
}

void MediaLink::run()
{
    while (true) {
        std::vector<pollfd> fds;
        bool retrying = false;
        {
            std::lock_guard lock(m_mutex);
            fds.push_back({m_wake, POLLIN, 0});
            for (const auto& [name, listener] : m_listeners)
                fds.push_back({listener.fd, POLLIN, 0});
            for (const Incoming& in : m_incoming)
                fds.push_back({in.fd, POLLIN, 0});
            for (auto& [name, out] : m_outgoing) {
                // Only recipients with something to write are polled for POLLOUT. An idle
                // connected socket is nearly always writable and would keep the loop spinning.
                const bool pending = out.written < out.writing.size() || !out.audio.empty() || out.video;
                if (!pending)
                    continue;
                if (connectLocked(out))
                    fds.push_back({out.fd, POLLOUT, 0});
                else
                    retrying = true;
            }
        }
        // A recipient waiting to be tried again is looked at within 100 ms;
        // otherwise the thread sleeps until a socket or a new message wakes it
        // (no wake-ups in a program that is in no call).
        ::poll(fds.data(), fds.size(), retrying ? 100 : -1);

        std::vector<std::pair<std::string, Message>> received;
        Receiver receiver;
        {
            std::lock_guard lock(m_mutex);
            // Reading resets the counter to 0; without it poll() would return immediately every
            // time.
            uint64_t drained = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wake, &drained, sizeof drained);
            // The lists may have changed while poll() ran without the lock, so results are matched
            // by descriptor and not by position. An entry added meanwhile waits for the next
            // round, and a stale match costs little because the sockets do not block.
            const auto ready = [&](int fd, short events) {
                return std::any_of(fds.begin(), fds.end(),
                                   [&](const pollfd& entry) { return entry.fd == fd && (entry.revents & events); });
            };
            for (auto& [name, listener] : m_listeners) {
                if (!ready(listener.fd, POLLIN))
                    continue;
                // Takes every waiting connection, until accept4() fails because none is left.
                while (true) {
                    int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0)
                        break;
                    // Only this user's processes may speak for a participant.
                    ucred credentials{};
                    socklen_t size = sizeof credentials;
                    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
                        credentials.uid != ::getuid()) {
                        closeFd(fd);
                        continue;
                    }
                    m_incoming.push_back({fd, listener.account, {}});
                }
            }
            std::erase_if(m_incoming, [&](Incoming& in) {
                if (!ready(in.fd, POLLIN | POLLHUP | POLLERR))
                    return false;
                if (readLocked(in, received))
                    return false;
                closeFd(in.fd);
                return true;
            });
            for (auto& [name, out] : m_outgoing) {
                if (out.fd >= 0 && ready(out.fd, POLLOUT | POLLHUP | POLLERR))
                    flushLocked(out);
            }
        }
        if (received.empty())
            continue;
        // The receiver of the moment, held until it is done with these.
        std::lock_guard receiving(m_receiving);
        {
            std::lock_guard lock(m_mutex);
            // Copied under m_mutex but called without it, so a receiver may itself call send() or
            // counts(). m_receiving is taken before m_mutex here as in setReceiver(); the opposite
            // order could deadlock.
            receiver = m_receiver;
        }
        // With no receiver set, the messages are discarded although they were counted as received.
        if (receiver) {
            for (auto& [account, message] : received)
                receiver(account, std::move(message));
        }
    }
}

} // namespace localcore
