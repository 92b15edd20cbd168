/*
 * Puts an action byte in front of each message it builds and posts to a single port. Items, close,
 * error and panic all pass through one private post(), which refuses everything once the stream
 * has finished.
 */
#include "stream_sink.h"

#include "host_channel.h"
#include "messaging_abi.h"
#include "serial_queue.h"

namespace localcore {

StreamSink::StreamSink(HostChannel& host, int64_t port, std::shared_ptr<SerialQueue> queue)
    : m_host(host), m_port(port), m_queue(std::move(queue))
{
}

bool StreamSink::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

ByteWriter StreamSink::item()
{
    ByteWriter writer;
    writer.writeU8(MESSAGING_ACTION_OK);
    return writer;
}

bool StreamSink::post(std::span<const uint8_t> message, bool finishes)
{
    // Held during delivery as well as the check, so another thread's item cannot slip in behind a
    // closing message.
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return false;
    const bool delivered = m_host.postBytes(m_port, message);
    // A failed delivery finishes the stream just as a closing message does, so later posts are
    // refused without reaching the host.
    if (!delivered || finishes)
        m_finished = true;
    return delivered;
}

bool StreamSink::postClose()
{
    const uint8_t close = MESSAGING_ACTION_CLOSE;
    return post(std::span<const uint8_t>(&close, 1), true);
}

bool StreamSink::postError(const std::string& message)
{
    ByteWriter writer;
    writer.writeU8(MESSAGING_ACTION_ERROR);
    writer.writeText(message);
    return post(writer.bytes(), true);
}

bool StreamSink::postPanic(const std::string& message)
{
    ByteWriter writer;
    writer.writeU8(MESSAGING_ACTION_PANIC);
    writer.writeText(message);
    return post(writer.bytes(), true);
}

void StreamSink::schedule(std::function<void(StreamSink&)> job)
{
    // The job keeps the sink alive until it has run.
    m_queue->post([self = shared_from_this(), job = std::move(job)] { job(*self); });
}

} // namespace localcore
