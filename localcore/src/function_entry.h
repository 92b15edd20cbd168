#pragma once

#include <cstdint>

namespace localcore {

class Call;

// How the application calls a function: synchronously on its own thread, with
// one asynchronous reply, or as a stream whose sink is the last argument.
enum class CallKind { Sync, Async, Stream };

// One row of the interface description: function id, call kind, handler.
struct FunctionEntry {
    using Handler = void (*)(Call& call);

    int32_t id = 0;
    CallKind kind = CallKind::Sync;
    const char* name = "";
    Handler handler = nullptr;
    // Streams only: calls of every such function run one at a time in the
    // order they were dispatched (writes that must not overtake each other).
    bool inDispatchOrder = false;
};

} // namespace localcore
