/*
 * Posts messages to the application's ports and routes its answers back to the code that waits for
 * them. A requester takes an id, registers a continuation under it and then posts; deliverResponse
 * records the answer, takes the continuation out and runs it on a pool worker. The post functions
 * are atomics that can be read without a lock, while ports, waiting continuations and recorded
 * answers share one mutex.
 */
#include "host_channel.h"

#include "byte_reader.h"
#include "native_message.h"
#include "worker_pool.h"

namespace localcore {

namespace {
// Upper bound of recorded answers; the application answers only a handful of
// requests per process, so the bound only guards against runaway tests.
constexpr size_t kMaxRecordedResponses = 10000;
} // namespace

// A null table or one with another major version is ignored, and a function stored earlier stays
// in use.
void HostChannel::setNativeApi(const MessagingNativeApi* api)
{
    if (api && api->major_version == MESSAGING_NATIVE_API_MAJOR)
        m_nativeApiPost.store(api->post_message);
}

// Each call updates the latest port, but only a main one sets the main port. After main port 5 and
// then a plain port 9, requestPort still gives 5. A post address of 0 keeps the function known so
// far.
void HostChannel::registerPort(int64_t /*token*/, int64_t postAddress, int64_t port, bool isMain)
{
    if (postAddress != 0)
        m_portPost.store(reinterpret_cast<MessagingPostMessageFn>(static_cast<intptr_t>(postAddress)));
    std::lock_guard lock(m_mutex);
    m_latestPort = port;
    if (isMain)
        m_mainPort = port;
}

int64_t HostChannel::requestPort() const
{
    std::lock_guard lock(m_mutex);
    return m_mainPort != 0 ? m_mainPort : m_latestPort;
}

// The function set directly wins over the one from the native API table, which wins over the one
// that came with a port.
MessagingPostMessageFn HostChannel::postFunction() const
{
    if (MessagingPostMessageFn post = m_post.load())
        return post;
    if (MessagingPostMessageFn post = m_nativeApiPost.load())
        return post;
    return m_portPost.load();
}

bool HostChannel::postBytes(int64_t port, std::span<const uint8_t> bytes)
{
    MessagingPostMessageFn post = postFunction();
    if (!post || m_pool.stopping())
        return false;
    MessagingNativeObject message{};
    message.type = MessagingNativeType_TypedData;
    message.value.as_typed_data.type = MessagingTypedDataType_Uint8;
    message.value.as_typed_data.length = static_cast<int64_t>(bytes.size());
    // The message points at the caller's bytes without copying them, so they must stay valid until
    // the post function returns.
    message.value.as_typed_data.values = bytes.data();
    return post(port, &message);
}

bool HostChannel::post(int64_t port, const NativeMessage& message)
{
    MessagingPostMessageFn post = postFunction();
    if (!post || !message.root() || m_pool.stopping())
        return false;
    return post(port, message.root());
}

void HostChannel::expectResponse(int64_t id, Continuation continuation)
{
    std::lock_guard lock(m_mutex);
    // A second registration under the same id replaces the first.
    m_waiting[id] = std::move(continuation);
}

void HostChannel::forgetResponse(int64_t id)
{
    std::lock_guard lock(m_mutex);
    // Has no effect once deliverResponse has taken the continuation out; it then still runs.
    m_waiting.erase(id);
}

void HostChannel::deliverResponse(HostResponse response)
{
    Continuation continuation;
    {
        std::lock_guard lock(m_mutex);
        // Beyond the bound an answer is no longer recorded but still reaches its continuation.
        if (m_responses.size() < kMaxRecordedResponses)
            m_responses.push_back(response);
        auto it = m_waiting.find(response.id);
        if (it != m_waiting.end()) {
            // Moved out and erased under the lock, so a second answer with the same id finds
            // nothing and a registration runs at most once.
            continuation = std::move(it->second);
            m_waiting.erase(it);
        }
    }
    // The answer arrives on the application's thread; whatever follows from
    // it runs on a worker so that thread returns at once.
    if (continuation)
        m_pool.post([continuation = std::move(continuation), response = std::move(response)] {
            continuation(response);
        });
}

JsonValue HostChannel::responsesJson() const
{
    JsonValue list = JsonValue::array();
    std::lock_guard lock(m_mutex);
    for (const HostResponse& r : m_responses) {
        JsonValue entry = JsonValue::object();
        switch (r.kind) {
        case HostResponse::Kind::Void:
            entry.set("kind", "void");
            entry.set("id", JsonValue::fromI64Exact(r.id));
            entry.set("value", nullptr);
            break;
        case HostResponse::Kind::I64:
            entry.set("kind", "i64");
            entry.set("id", JsonValue::fromI64Exact(r.id));
            entry.set("value", JsonValue::fromI64Exact(r.value));
            break;
        case HostResponse::Kind::Utf8:
            entry.set("kind", "utf8");
            entry.set("id", JsonValue::fromI64Exact(r.id));
            // Text that is not valid UTF-8 is reported as null, since it could not stand in a JSON
            // string.
            entry.set("value", ByteReader::isValidUtf8(r.text) ? JsonValue(r.text) : JsonValue(nullptr));
            break;
        case HostResponse::Kind::Error:
            entry.set("kind", "error");
            entry.set("id", JsonValue::fromI64Exact(r.id));
            entry.set("value", nullptr);
            break;
        }
        list.push(std::move(entry));
    }
    return list;
}

void HostChannel::clearResponses()
{
    std::lock_guard lock(m_mutex);
    m_responses.clear();
}

} // namespace localcore
