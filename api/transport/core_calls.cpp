/*
 * Holds the non-template parts of CoreCalls: the allocator exports, the asynchronous dispatch and
 * two throwing helpers.
 */
#include "api/transport/core_calls.h"

#include "api/errors/panic_error.h"
#include "api/transport/call_trace.h"

namespace mervanta {

ByteVectorAllocator CoreCalls::allocator()
{
    return {s_byteVectorNew.get(&BindingEntryPoint::lookup), s_byteVectorResize.get(&BindingEntryPoint::lookup)};
}

void CoreCalls::dispatch(int32_t functionId, int64_t replyPort, ArgumentBuffer& buffer)
{
    // The export is resolved before handOver, so a failed lookup throws while the buffer has not
    // yet been handed over.
    const auto dispatchCall = s_dispatch.get(&BindingEntryPoint::lookup);
    const auto handed = buffer.handOver();
    dispatchCall(functionId, replyPort, handed.data, handed.capacity, handed.length);
}

void CoreCalls::throwSyncAbort(std::exception_ptr failure)
{
    // Skipping 2 frames leaves out CallTrace::current and this function, so the trace begins at
    // the caller.
    throw PanicError(QStringLiteral("EXECUTE_SYNC_ABORT ") + failureText(failure) + QLatin1Char(' ') +
                     CallTrace::current(2));
}

void CoreCalls::throwNotBytes(const NativeValue& message)
{
    throw DecodeError(QStringLiteral("Reply is not a byte array: ") + message.toString());
}

} // namespace mervanta
