#pragma once

#include "api/async/completer.h"
#include "api/async/stream.h"
#include "api/async/uncaught_error_hook.h"
#include "api/codec/argument_buffer.h"
#include "api/codec/codec.h"
#include "api/codec/reply_decoder.h"
#include "api/errors/binding_error.h"
#include "api/errors/decode_error.h"
#include "api/transport/binding_entry_point.h"
#include "api/transport/core_function.h"
#include "api/transport/core_export.h"
#include "api/transport/native_value.h"
#include "api/transport/port_registry.h"
#include "messaging_abi.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <span>

namespace mervanta {

// Carries numbered calls to the core library: the arguments are written in
// wire order into one argument buffer, handed over with the function id, and
// the reply is decoded into a value, a failure or a stream of values. Each
// call form takes only functions of its own kind (see core_function.h).
//
//   auto n = CoreCalls::sync<int64_t>(fn::AppConfiguration_intoNative, config);
//   auto items = CoreCalls::stream<Done>(fn::App_signout, clearData);
//
// Every call fails at once with a StateError before the bindings are
// initialised.
class CoreCalls {
public:
    // Synchronous call: blocks until the core library answers. Failures while
    // writing or dispatching that are not binding errors become a PanicError
    // "EXECUTE_SYNC_ABORT <text> <trace>". The reply is freed after decoding,
    // also when decoding fails.
    template <typename R, typename ErrorT = NoErrorDecoder, typename... Args>
    static R sync(SyncFunction function, const Args&... args)
    {
        BindingEntryPoint::instance().requireInitialized();
        MessagingSyncReply reply{};
        messaging_free_sync_reply_fn freeReply = nullptr;
        try {
            ArgumentBuffer buffer(allocator());
            (write(buffer, args), ...);
            const auto dispatch = s_dispatchSync.get(&BindingEntryPoint::lookup);
            freeReply = s_freeSyncReply.get(&BindingEntryPoint::lookup);
            const auto handed = buffer.handOver();
            reply = dispatch(function.id, handed.data, handed.capacity, handed.length);
        } catch (const BindingError&) {
            throw;
        } catch (...) {
            throwSyncAbort(std::current_exception());
        }
        const ReplyGuard guard{freeReply, reply};
        return ReplyDecoder::decode<R, ErrorT>(replyBytes(reply));
    }

    // Asynchronous call with a single reply on a single-use reply port.
    template <typename R, typename... Args>
    static QCoro::Task<R> async(AsyncFunction function, const Args&... args)
    {
        BindingEntryPoint::instance().requireInitialized();
        auto completer = Completer<R>::create();
        auto replyPort = std::make_shared<int64_t>(0);
        *replyPort = PortRegistry::open([completer, replyPort](NativeValue&& message) {
            PortRegistry::close(*replyPort);
            try {
                completer->complete(decodeMessage<R, NoErrorDecoder>(message));
            } catch (...) {
                completer->fail(std::current_exception());
            }
        });
        try {
            ArgumentBuffer buffer(allocator());
            (write(buffer, args), ...);
            dispatch(function.id, *replyPort, buffer);
        } catch (...) {
            PortRegistry::close(*replyPort);
            throw;
        }
        co_return co_await completer->wait();
    }

    // Stream call: the stream's sink port number goes last, as decimal text.
    // Items, the first error or the end arrive on the sink; the stream ends
    // at its first error and closes its port whenever it ends. An error or
    // panic answer to the dispatch itself ends the stream with that failure.
    // Writing failures (a disposed handle) are raised at once.
    template <typename T, typename... Args>
    static Stream<T> stream(StreamFunction function, const Args&... args)
    {
        BindingEntryPoint::instance().requireInitialized();
        auto state = StreamState<T>::create();
        auto sinkPort = std::make_shared<int64_t>(0);
        *sinkPort = PortRegistry::open([state, sinkPort](NativeValue&& message) {
            deliverStreamMessage<T>(*state, *sinkPort, message);
        });
        state->setCancelHook([sinkPort] { PortRegistry::close(*sinkPort); });

        std::weak_ptr<StreamState<T>> weak = state;
        auto replyPort = std::make_shared<int64_t>(0);
        *replyPort = PortRegistry::open([weak, replyPort, sinkPort](NativeValue&& message) {
            PortRegistry::close(*replyPort);
            try {
                decodeMessage<Unit, NoErrorDecoder>(message);
            } catch (...) {
                endStreamWithDispatchFailure<T>(weak, *sinkPort, std::current_exception());
            }
        });
        try {
            ArgumentBuffer buffer(allocator());
            (write(buffer, args), ...);
            write(buffer, QString::number(*sinkPort));
            dispatch(function.id, *replyPort, buffer);
        } catch (...) {
            PortRegistry::close(*replyPort);
            PortRegistry::close(*sinkPort);
            throw;
        }
        return Stream<T>(std::move(state));
    }

    // The exports that create and grow argument buffers.
    static ByteVectorAllocator allocator();

    // Decodes a posted reply message; a message that is not a byte array
    // fails like an undecodable reply.
    template <typename R, typename ErrorT>
    static R decodeMessage(const NativeValue& message)
    {
        if (!message.isBytes()) {
            throwNotBytes(message);
        }
        return ReplyDecoder::decodeKept<R, ErrorT>(message.bytes());
    }

private:
    struct ReplyGuard {
        messaging_free_sync_reply_fn freeReply;
        MessagingSyncReply reply;
        ~ReplyGuard() { freeReply(reply); }
    };

    static std::span<const uint8_t> replyBytes(const MessagingSyncReply& reply)
    {
        if (reply.data == nullptr || reply.length <= 0) {
            return {};
        }
        return {reply.data, size_t(reply.length)};
    }

    static void dispatch(int32_t functionId, int64_t replyPort, ArgumentBuffer& buffer);
    [[noreturn]] static void throwSyncAbort(std::exception_ptr failure);
    [[noreturn]] static void throwNotBytes(const NativeValue& message);

    template <typename T>
    static void deliverStreamMessage(StreamState<T>& state, int64_t sinkPort, const NativeValue& message)
    {
        if (message.isBytes() && message.bytes().size() >= 1 && uint8_t(message.bytes().at(0)) == 2) {
            PortRegistry::close(sinkPort);
            state.close();
            return;
        }
        try {
            state.addItem(decodeMessage<T, CoreError>(message));
        } catch (...) {
            PortRegistry::close(sinkPort);
            state.addError(std::current_exception());
        }
    }

    template <typename T>
    static void endStreamWithDispatchFailure(const std::weak_ptr<StreamState<T>>& weak, int64_t sinkPort,
                                             std::exception_ptr failure)
    {
        auto state = weak.lock();
        if (state && !state->sourceEnded()) {
            PortRegistry::close(sinkPort);
            state->addError(std::move(failure));
        } else {
            reportUncaught(std::move(failure));
        }
    }

    static inline CoreExport<messaging_byte_vector_new_fn> s_byteVectorNew{"byte_vector_new"};
    static inline CoreExport<messaging_byte_vector_resize_fn> s_byteVectorResize{"byte_vector_resize"};
    static inline CoreExport<messaging_dispatch_call_sync_fn> s_dispatchSync{"dispatch_call_sync"};
    static inline CoreExport<messaging_dispatch_call_fn> s_dispatch{"dispatch_call"};
    static inline CoreExport<messaging_free_sync_reply_fn> s_freeSyncReply{"free_sync_reply"};
};

} // namespace mervanta
