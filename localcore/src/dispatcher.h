#pragma once

#include "messaging_abi.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace localcore {

class Core;
class SerialQueue;
struct FunctionEntry;

// Runs numbered calls: looks the function up, checks its call kind, applies
// armed faults, runs the handler and turns its outcome into a reply message
// (action 0 and the result, a core error, or a panic with the failure text).
// Synchronous calls run on the caller's thread; asynchronous and stream calls
// run on worker threads and post their replies from there.
class Dispatcher {
public:
    explicit Dispatcher(Core& core);

    // Takes ownership of the argument vector (allocated by byte_vector_new).
    MessagingSyncReply callSync(int32_t functionId, uint8_t* data, int32_t capacity, int32_t length);
    void callAsync(int32_t functionId, int64_t replyPort, uint8_t* data, int32_t capacity, int32_t length);

    static void freeReply(MessagingSyncReply reply);

    // Argument bytes of the latest call of a function (test control).
    std::optional<std::vector<uint8_t>> lastArgs(int32_t functionId) const;

private:
    std::shared_ptr<const std::vector<uint8_t>> runSync(const FunctionEntry& entry, const uint8_t* data, size_t length);
    void runAsync(const FunctionEntry& entry, int64_t replyPort, const uint8_t* data, size_t length);
    void runStream(const FunctionEntry& entry, int64_t replyPort, const uint8_t* data, size_t length,
                   const std::shared_ptr<SerialQueue>& queue);
    void recordArgs(int32_t functionId, const uint8_t* data, size_t length);

    Core& m_core;
    mutable std::mutex m_argsMutex;
    std::unordered_map<int32_t, std::vector<uint8_t>> m_lastArgs;
    // The one queue of the stream functions that run in dispatch order.
    std::shared_ptr<SerialQueue> m_dispatchOrderQueue;
};

} // namespace localcore
