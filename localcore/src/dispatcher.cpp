/*
 * Carries a numbered call from raw argument bytes to a reply message. The entry points take over
 * the argument buffer, check it, record its bytes, then let an armed fault, an unknown id or a
 * wrong call kind answer in place of the handler. Handlers run inside guarded, which turns
 * exceptions into messages. Synchronous replies go back by address and must be returned through
 * freeReply, while the other kinds post theirs to a port from a worker.
 */
#include "dispatcher.h"

#include "byte_reader.h"
#include "byte_writer.h"
#include "call.h"
#include "call_error.h"
#include "core.h"
#include "decode_error.h"
#include "function_entry.h"
#include "serial_queue.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace localcore {

namespace {

// Argument buffers are released with std::free, so they have to come from the malloc family.
struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
using OwnedBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

std::vector<uint8_t> panicMessage(const std::string& text)
{
    return CallError::panic(text).message();
}

const char* kindName(CallKind kind)
{
    switch (kind) {
    case CallKind::Sync: return "synchronous";
    case CallKind::Async: return "asynchronous";
    case CallKind::Stream: return "a stream";
    }
    return "?";
}

// Runs a handler and turns its outcome into a reply message.
template <typename Run>
std::vector<uint8_t> guarded(int32_t functionId, Run&& run)
{
    // The order of the handlers matters: DecodeError is a std::exception too, so it has to be
    // caught first to keep its "bad arguments" text. The last one stops other thrown types from
    // leaving through a worker thread or the caller of a synchronous function.
    try {
        return run();
    } catch (const CallError& e) {
        return e.message();
    } catch (const DecodeError& e) {
        return panicMessage("function " + std::to_string(functionId) + ": bad arguments: " + e.what());
    } catch (const std::exception& e) {
        return panicMessage("function " + std::to_string(functionId) + ": " + e.what());
    } catch (...) {
        return panicMessage("function " + std::to_string(functionId) + ": unknown failure");
    }
}

MessagingSyncReply toSyncReply(const std::vector<uint8_t>& message)
{
    MessagingSyncReply reply{};
    reply.length = static_cast<int32_t>(message.size());
    // One byte is requested for an empty message because malloc(0) may return null, which here has
    // to mean that memory ran out.
    reply.data = static_cast<uint8_t*>(std::malloc(message.empty() ? 1 : message.size()));
    if (!reply.data) {
        reply.length = 0;
        return reply;
    }
    if (!message.empty())
        std::memcpy(reply.data, message.data(), message.size());
    return reply;
}

// Answers handed to the application by address, each kept alive until the
// application frees it. Two answers may share one buffer: one entry each.
struct HeldAnswers {
    std::mutex mutex;
    // Keyed by the address of the bytes, since that is all the application gives back.
    std::unordered_multimap<const uint8_t*, std::shared_ptr<const std::vector<uint8_t>>> held;
};

HeldAnswers& heldAnswers()
{
    // Never freed: the application may free an answer while the process ends.
    static auto* instance = new HeldAnswers;
    return *instance;
}

// Hands an answer over without copying it.
MessagingSyncReply toSyncReply(std::shared_ptr<const std::vector<uint8_t>> answer)
{
    // An empty vector may have a null data pointer, which would not do as a key, so an empty
    // answer gets a block of its own.
    if (answer->empty())
        return toSyncReply(*answer);
    MessagingSyncReply reply{};
    reply.length = static_cast<int32_t>(answer->size());
    // The application only reads it.
    reply.data = const_cast<uint8_t*>(answer->data());
    HeldAnswers& answers = heldAnswers();
    std::lock_guard lock(answers.mutex);
    // Moving the shared pointer leaves the bytes where they are, so the address already stored in
    // the reply stays valid.
    answers.held.emplace(reply.data, std::move(answer));
    return reply;
}

} // namespace

Dispatcher::Dispatcher(Core& core) : m_core(core), m_dispatchOrderQueue(std::make_shared<SerialQueue>(core.pool())) {}

void Dispatcher::recordArgs(int32_t functionId, const uint8_t* data, size_t length)
{
    std::lock_guard lock(m_argsMutex);
    std::vector<uint8_t>& slot = m_lastArgs[functionId];
    // Replaces the bytes of the function's previous call. They are copied because the argument
    // buffer is freed when the call is over.
    slot.assign(data, data + length);
}

std::optional<std::vector<uint8_t>> Dispatcher::lastArgs(int32_t functionId) const
{
    std::lock_guard lock(m_argsMutex);
    auto it = m_lastArgs.find(functionId);
    // Empty optional means the function was not called with a valid buffer yet; a call without
    // arguments gives an empty vector instead.
    if (it == m_lastArgs.end())
        return std::nullopt;
    return it->second;
}

MessagingSyncReply Dispatcher::callSync(int32_t functionId, uint8_t* data, int32_t capacity, int32_t length)
{
    // Ownership is taken before the checks, so the early returns below free the buffer too.
    OwnedBuffer owned(data);
    // Length 8 with capacity 4 is refused, and so is a null pointer with a length above 0. A null
    // pointer with length 0 passes as a call without arguments.
    if (length < 0 || length > capacity || (!data && length > 0))
        return toSyncReply(panicMessage("argument buffer of length " + std::to_string(length) + " and capacity " +
                                        std::to_string(capacity) + " is not valid"));
    const size_t size = static_cast<size_t>(length);
    recordArgs(functionId, data, size);
    // Comes before the lookup, so a fault can answer even for an id that names no function. The
    // arguments are recorded by then.
    if (auto fault = m_core.faults().take(functionId))
        return toSyncReply(*fault);
    const FunctionEntry* entry = m_core.functions().find(functionId);
    if (!entry)
        return toSyncReply(panicMessage("unknown function " + std::to_string(functionId)));
    if (entry->kind != CallKind::Sync)
        return toSyncReply(panicMessage("function " + std::to_string(functionId) + " (" + entry->name + ") is " +
                                        kindName(entry->kind) + ", called synchronously"));
    return toSyncReply(runSync(*entry, data, size));
}

std::shared_ptr<const std::vector<uint8_t>> Dispatcher::runSync(const FunctionEntry& entry, const uint8_t* data,
                                                                size_t length)
{
    std::shared_ptr<const std::vector<uint8_t>> held;
    std::vector<uint8_t> answer = guarded(entry.id, [&] {
        ByteReader args(data, length);
        ByteWriter result;
        // The action byte goes in before the handler runs, so whatever the handler writes follows
        // it.
        result.writeU8(MESSAGING_ACTION_OK);
        Call call(m_core, entry.id, args, result);
        entry.handler(call);
        args.requireEnd();
        // Set as the last step: if the handler or requireEnd throws, held is still null and the
        // failure message in answer is what gets returned.
        held = call.heldAnswer();
        return held ? std::vector<uint8_t>() : result.take();
    });
    return held ? held : std::make_shared<const std::vector<uint8_t>>(std::move(answer));
}

void Dispatcher::callAsync(int32_t functionId, int64_t replyPort, uint8_t* data, int32_t capacity, int32_t length)
{
    // Shared with the task posted below, so the bytes live until the handler has run on a worker,
    // well after this method has returned.
    auto owned = std::make_shared<OwnedBuffer>(data);
    Core& core = m_core;
    if (length < 0 || length > capacity || (!data && length > 0)) {
        const std::vector<uint8_t> reply = panicMessage("argument buffer of length " + std::to_string(length) +
                                                        " and capacity " + std::to_string(capacity) +
                                                        " is not valid");
        // Even a refused call is answered through the pool, so the caller does not see a reply
        // posted from inside its own call.
        core.pool().post([&core, replyPort, reply] { core.host().postBytes(replyPort, reply); });
        return;
    }
    const size_t size = static_cast<size_t>(length);
    recordArgs(functionId, data, size);
    std::optional<std::vector<uint8_t>> fault = core.faults().take(functionId);
    const FunctionEntry* entry = core.functions().find(functionId);
    std::string problem;
    if (!entry)
        problem = "unknown function " + std::to_string(functionId);
    else if (entry->kind == CallKind::Sync)
        problem = "function " + std::to_string(functionId) + " (" + entry->name + ") is synchronous, dispatched";

    if (fault || !problem.empty()) {
        // A fault wins over a problem: with both present, the fault's message is sent.
        const std::vector<uint8_t> reply = fault ? *fault : panicMessage(problem);
        core.pool().post([&core, replyPort, reply] { core.host().postBytes(replyPort, reply); });
        return;
    }
    if (entry->kind == CallKind::Async) {
        // The task keeps the plain pointers this and entry, so the dispatcher and the function
        // table have to outlive the work in the pool.
        core.pool().post([this, entry, replyPort, owned, size] { runAsync(*entry, replyPort, owned->get(), size); });
        return;
    }
    // Each stream call runs on a queue of its own, so everything it posts
    // later leaves in order; functions kept in dispatch order share one.
    auto queue = entry->inDispatchOrder ? m_dispatchOrderQueue : std::make_shared<SerialQueue>(core.pool());
    // Capturing the queue keeps one made just for this call alive until the handler has received
    // it through its Call.
    queue->post([this, entry, replyPort, owned, size, queue] {
        runStream(*entry, replyPort, owned->get(), size, queue);
    });
}

void Dispatcher::runAsync(const FunctionEntry& entry, int64_t replyPort, const uint8_t* data, size_t length)
{
    const std::shared_ptr<const std::vector<uint8_t>> reply = runSync(entry, data, length);
    m_core.host().postBytes(replyPort, *reply);
}

void Dispatcher::runStream(const FunctionEntry& entry, int64_t replyPort, const uint8_t* data, size_t length,
                           const std::shared_ptr<SerialQueue>& queue)
{
    // The dispatch itself is answered with the unit reply once the handler has
    // read its arguments and started the stream, or with the failure; a
    // failed dispatch posts nothing to the sink.
    std::vector<uint8_t> reply = guarded(entry.id, [&] {
        ByteReader args(data, length);
        ByteWriter unused;
        // What a stream handler writes to this result is dropped, as the reply is the single
        // action byte. Its items go through the sink.
        Call call(m_core, entry.id, args, unused, queue);
        entry.handler(call);
        args.requireEnd();
        return std::vector<uint8_t>{MESSAGING_ACTION_OK};
    });
    // This still runs as a task of the queue, so work that the handler put on the same queue comes
    // after this reply.
    m_core.host().postBytes(replyPort, reply);
}

void Dispatcher::freeReply(MessagingSyncReply reply)
{
    // Declared outside the locked block so that the last reference, and with it a possibly large
    // buffer, is dropped after the mutex is released.
    std::shared_ptr<const std::vector<uint8_t>> released;
    {
        HeldAnswers& answers = heldAnswers();
        std::lock_guard lock(answers.mutex);
        // Removes one entry per call. If two replies share a buffer, the first free leaves the
        // other entry in place and the bytes stay valid until the second.
        const auto found = answers.held.find(reply.data);
        if (found != answers.held.end()) {
            released = std::move(found->second);
            answers.held.erase(found);
        }
    }
    // Answers not held were copied into a block of their own.
    if (!released)
        std::free(reply.data);
}

} // namespace localcore
