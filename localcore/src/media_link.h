#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace localcore {

// Call media between the processes of one service (each program runs a
// core of its own; the call itself is signalled through CallSignals). While
// an account of this process is in an established call it listens on a
// local socket named after its service and its uid; a participant in another
// process connects there and streams its captured sound and camera pictures.
//
// Only processes of this user may connect (the connecting process's
// credentials are checked). A message names its sender and call; whether
// the account takes it is the receiver's decision (see CallMedia). Sending
// never blocks the caller: messages wait in a short queue per recipient, a
// picture replaces one that was not sent yet, sound beyond 200 ms queued is
// dropped oldest first, and a recipient that cannot be reached is tried
// again at the next message after a pause.
class MediaLink {
public:
    enum Kind : uint32_t { Audio = 1, Video = 2 };

    // Audio: 48000 Hz mono 16-bit samples, native byte order. Video: YUY2
    // rows of 2 × width bytes (an even width).
    struct Message {
        Kind kind = Audio;
        std::string sender;
        std::string callId;
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> payload;
    };

    // Gets each well-formed message for an account that listens here, on
    // the link's thread.
    using Receiver = std::function<void(const std::string& account, Message&& message)>;

    // The process's link; its thread starts at the first use.
    static MediaLink& instance();

    // Replaces the receiver (none: what arrives is dropped). Once it
    // returns, the earlier receiver is not running and is never called
    // again, so what it writes into may go; called from within the receiver
    // itself (on the link's thread), it only replaces it.
    void setReceiver(Receiver receiver);
    // The account of the service (its folder) listens here; false when its
    // socket could not be made (logged).
    bool listen(const std::string& service, const std::string& account);
    void stopListening(const std::string& service, const std::string& account);
    // Queues the message for the account of the service wherever it listens.
    void send(const std::string& service, const std::string& recipient, Message message);

    // {sent, received, dropped} messages since the process started.
    struct Counts {
        uint64_t sent = 0;
        uint64_t received = 0;
        uint64_t dropped = 0;
    };
    Counts counts();

    // The largest picture and the most sound one message may carry.
    static constexpr uint32_t kMaxSide = 4096;
    static constexpr uint32_t kMaxAudioSamples = 48000;
    // Sound queued for one recipient (200 ms).
    static constexpr size_t kAudioQueueLimit = 9600;

    // The socket name (abstract namespace, without its leading zero byte).
    static std::string socketName(const std::string& service, const std::string& account);
    // The message in its wire form, and read back from the start of `bytes`:
    // the bytes it took, 0 while it is incomplete; nothing when malformed.
    static std::vector<uint8_t> encode(const Message& message);
    static std::optional<std::pair<size_t, Message>> decode(const uint8_t* bytes, size_t size, bool& malformed);

private:
    MediaLink();
    void run();
    void wake();

    struct Listener {
        int fd = -1;
        std::string account;
    };
    struct Incoming {
        int fd = -1;
        std::string account;
        std::vector<uint8_t> buffer;
    };
    struct Outgoing {
        int fd = -1;
        std::string service;
        std::string recipient;
        std::vector<uint8_t> writing;
        size_t written = 0;
        std::deque<Message> audio;
        size_t audioSamples = 0;
        std::optional<Message> video;
        std::chrono::steady_clock::time_point retryAt{};
    };

    bool connectLocked(Outgoing& out);
    // Writes what waits for the recipient until the socket would block.
    void flushLocked(Outgoing& out);
    // Reads what arrived; false when the connection is over or misbehaved.
    bool readLocked(Incoming& in, std::vector<std::pair<std::string, Message>>& received);
    static void closeFd(int& fd);

    std::mutex m_mutex;
    // Held by the link's thread while it hands messages to the receiver,
    // and by setReceiver while it replaces it (taken before m_mutex).
    std::mutex m_receiving;
    Receiver m_receiver;
    std::map<std::string, Listener> m_listeners;
    std::vector<Incoming> m_incoming;
    std::map<std::string, Outgoing> m_outgoing;
    Counts m_counts;
    int m_wake = -1;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace localcore
