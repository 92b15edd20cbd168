#pragma once

#include "byte_writer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace localcore {

class HostChannel;
class SerialQueue;

// The core's end of one stream call: posts items, the close message or an
// error to the stream's port. Posts are serialised, so items leave in the
// order they are posted. Once the application has closed the port (a post
// returned false), or the stream was closed or failed, every further post is
// refused and returns false: producers check it and stop.
class StreamSink : public std::enable_shared_from_this<StreamSink> {
public:
    using Ptr = std::shared_ptr<StreamSink>;

    StreamSink(HostChannel& host, int64_t port, std::shared_ptr<SerialQueue> queue);

    int64_t port() const { return m_port; }
    bool isFinished() const;

    // A writer that already holds the item action byte; append the value.
    static ByteWriter item();
    bool postItem(const ByteWriter& item) { return post(item.bytes(), false); }
    // A whole reply message as is (action byte included).
    bool postRaw(std::span<const uint8_t> message) { return post(message, false); }
    bool postClose();
    bool postError(const std::string& message);
    bool postPanic(const std::string& message);

    // Queues work for this stream; work of one stream runs in queue order.
    void schedule(std::function<void(StreamSink&)> job);

private:
    bool post(std::span<const uint8_t> message, bool finishes);

    HostChannel& m_host;
    const int64_t m_port;
    std::shared_ptr<SerialQueue> m_queue;
    mutable std::mutex m_mutex;
    bool m_finished = false;
};

} // namespace localcore
