#pragma once

#include "host_response.h"
#include "json_value.h"
#include "messaging_abi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace localcore {

class NativeMessage;
class WorkerPool;

// The core's side of the application's message ports: the post-message
// function it was given, the reverse-request port(s) the application
// registered, the response ids of reverse requests and the answers received.
class HostChannel {
public:
    using Continuation = std::function<void(const HostResponse&)>;

    explicit HostChannel(WorkerPool& pool) : m_pool(pool) {}

    void setPostFunction(MessagingPostMessageFn post) { m_post.store(post); }
    void setNativeApi(const MessagingNativeApi* api);
    void registerPort(int64_t token, int64_t postAddress, int64_t port, bool isMain);
    // Port for reverse requests: the main context's, else the latest
    // registered; 0 when none was registered.
    int64_t requestPort() const;

    // False when no post function is known, when the pool is shutting down or
    // when the application reports the port as closed.
    bool postBytes(int64_t port, std::span<const uint8_t> bytes);
    bool post(int64_t port, const NativeMessage& message);

    int64_t nextResponseId() { return m_nextResponseId.fetch_add(1); }
    // Runs the continuation on a worker once the answer to id arrives.
    // Register it before the request is posted: answers may come at once.
    void expectResponse(int64_t id, Continuation continuation);
    void forgetResponse(int64_t id);
    // Records an answer and hands it to whoever waits for it.
    void deliverResponse(HostResponse response);

    JsonValue responsesJson() const;
    void clearResponses();

private:
    MessagingPostMessageFn postFunction() const;

    WorkerPool& m_pool;
    std::atomic<MessagingPostMessageFn> m_post{nullptr};
    std::atomic<MessagingPostMessageFn> m_nativeApiPost{nullptr};
    std::atomic<MessagingPostMessageFn> m_portPost{nullptr};
    std::atomic<int64_t> m_nextResponseId{1};

    mutable std::mutex m_mutex;
    int64_t m_mainPort = 0;
    int64_t m_latestPort = 0;
    std::unordered_map<int64_t, Continuation> m_waiting;
    std::vector<HostResponse> m_responses;
};

} // namespace localcore
