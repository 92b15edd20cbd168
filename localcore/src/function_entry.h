#pragma once

#include "messaging_function_ids.h"

#include <cstdint>

namespace localcore {

class Call;

// How the application calls a function: synchronously on its own thread, with
// one asynchronous reply, or as a stream whose sink is the last argument.
enum class CallKind { Sync, Async, Stream };

// A function of the core library as the shared list describes it.
struct FunctionSpec {
    int32_t id;
    CallKind kind;
    const char* name;
};

// Every function as `fn::Type_Operation`, from the one list of function ids
// the bindings use too.
namespace fn {
#define LOCALCORE_FUNCTION_SPEC(Type, Operation, Id, Kind) \
    inline constexpr FunctionSpec Type##_##Operation{Id, CallKind::Kind, #Type "." #Operation};
MESSAGING_FUNCTIONS(LOCALCORE_FUNCTION_SPEC)
MESSAGING_TEST_FUNCTIONS(LOCALCORE_FUNCTION_SPEC)
#undef LOCALCORE_FUNCTION_SPEC
} // namespace fn

// One row of the interface description: function id, call kind, handler.
struct FunctionEntry {
    using Handler = void (*)(Call& call);

    FunctionEntry(const FunctionSpec& spec, Handler handler, bool inDispatchOrder = false)
        : id(spec.id), kind(spec.kind), name(spec.name), handler(handler), inDispatchOrder(inDispatchOrder)
    {
    }

    int32_t id = 0;
    CallKind kind = CallKind::Sync;
    const char* name = "";
    Handler handler = nullptr;
    // Streams only: calls of every such function run one at a time in the
    // order they were dispatched (writes that must not overtake each other).
    bool inDispatchOrder = false;
};

} // namespace localcore
