#pragma once

#include "messaging_function_ids.h"

#include <cstdint>

namespace mervanta {

// How a core function is called; the list in messaging_function_ids.h gives
// each function its kind.
enum class CoreCallKind { Sync, Async, Stream };

// A core function: its id, typed by its call kind so that CoreCalls::sync,
// async and stream accept only functions of their own kind.
template <CoreCallKind Kind>
struct CoreFunction {
    int32_t id;
    const char* name;
};

using SyncFunction = CoreFunction<CoreCallKind::Sync>;
using AsyncFunction = CoreFunction<CoreCallKind::Async>;
using StreamFunction = CoreFunction<CoreCallKind::Stream>;

// Every function of the core library as `fn::Type_Operation`, taken from
// the one list of function ids.
namespace fn {
#define MERVANTA_CORE_FUNCTION(Type, Operation, Id, Kind) \
    inline constexpr CoreFunction<CoreCallKind::Kind> Type##_##Operation{Id, #Type "." #Operation};
MESSAGING_FUNCTIONS(MERVANTA_CORE_FUNCTION)
MESSAGING_TEST_FUNCTIONS(MERVANTA_CORE_FUNCTION)
#undef MERVANTA_CORE_FUNCTION
} // namespace fn

namespace detail {
inline constexpr int32_t coreFunctionIds[] = {
#define MERVANTA_CORE_FUNCTION_ID(Type, Operation, Id, Kind) Id,
    MESSAGING_FUNCTIONS(MERVANTA_CORE_FUNCTION_ID) MESSAGING_TEST_FUNCTIONS(MERVANTA_CORE_FUNCTION_ID)
#undef MERVANTA_CORE_FUNCTION_ID
};

constexpr bool coreFunctionIdsAreUnique()
{
    for (const int32_t a : coreFunctionIds) {
        int seen = 0;
        for (const int32_t b : coreFunctionIds)
            seen += a == b ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
} // namespace detail

static_assert(detail::coreFunctionIdsAreUnique(), "two functions of the list share an id");

} // namespace mervanta
