#pragma once

// The 33 handle types of the core library, one class each, generated from
// MESSAGING_HANDLE_TYPES. The first eight are the one-handle records, which
// cross as their handle alone; all compare by the identity of the handle
// object they hold.

#include "api/handles/handle.h"

#include <functional>

namespace mervanta {

#define MERVANTA_HANDLE_CLASS(Type, Suffix)               \
    class Type : public Handle<HandleKind::Type> {        \
    public:                                               \
        using Handle<HandleKind::Type>::Handle;           \
    };
MESSAGING_HANDLE_TYPES(MERVANTA_HANDLE_CLASS)
#undef MERVANTA_HANDLE_CLASS

// Hash over the identity of the handle object.
template <CoreHandleType T>
struct HandleHash {
    std::size_t operator()(const T& handle) const { return std::hash<const void*>{}(handle.state().get()); }
};

} // namespace mervanta
