#pragma once

#include "api/codec/codec.h"
#include "api/errors/disposed_handle_error.h"
#include "api/handles/handle_kind.h"
#include "api/handles/handle_state.h"

#include <concepts>
#include <memory>

namespace mervanta {

// An opaque handle of one of the 33 types. Copies of a C++ handle are the
// same handle object: they share one strong reference, released once when
// the last copy goes. Handles compare by identity: two handles received
// separately for the same core object are unequal.
template <HandleKind K>
class Handle {
public:
    static constexpr HandleKind kind = K;

    Handle() = default;
    explicit Handle(std::shared_ptr<HandleState> state) : m_state(std::move(state)) {}

    // False for a default-constructed handle that holds no handle object.
    bool isValid() const { return m_state != nullptr; }
    // True once the handle was moved into the core library.
    bool isMoved() const { return m_state && m_state->address() == 0; }
    uint64_t address() const { return m_state ? m_state->address() : 0; }
    int32_t sizeHint() const { return m_state ? m_state->sizeHint() : 0; }
    const std::shared_ptr<HandleState>& state() const { return m_state; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.m_state == b.m_state; }

private:
    std::shared_ptr<HandleState> m_state;
};

// A static `kind` member only: records with a data member named `kind` are
// not handles.
template <typename T>
concept CoreHandleType = requires {
    { &T::kind } -> std::same_as<const HandleKind*>;
} && std::derived_from<T, Handle<T::kind>>;

// Marks a handle argument that is moved into the core library.
template <CoreHandleType T>
struct Owned {
    T handle;
};
template <CoreHandleType T>
Owned(T) -> Owned<T>;

namespace handle_detail {
[[noreturn]] inline void throwEmpty(HandleKind kind)
{
    throw DisposedHandleError(QStringLiteral("%1 was used after it had been disposed (moved into the core library)")
                                  .arg(QString::fromLatin1(handleKindInfo(kind).typeName)));
}
} // namespace handle_detail

// Received as u64 address + i32 size hint; written (borrowed) as the u64
// address after a retain for the core library.
template <CoreHandleType T>
struct Codec<T> {
    static constexpr qsizetype minSize = 12;
    static T read(ByteReader& r)
    {
        const uint64_t address = r.readU64();
        const int32_t sizeHint = r.readI32();
        return T(HandleState::receive(T::kind, address, sizeHint));
    }
    static void write(ArgumentBuffer& b, const T& handle)
    {
        if (!handle.state()) {
            handle_detail::throwEmpty(T::kind);
        }
        const std::shared_ptr<HandleState>& state = handle.state();
        const uint64_t address = state->retainForCore();
        b.onAbandon([state, address] { state->releaseForCore(address); });
        Codec<uint64_t>::write(b, address);
    }
};

// Owned passing: the address without a retain; the handle is moved.
template <CoreHandleType T>
struct Codec<Owned<T>> {
    static constexpr qsizetype minSize = 8;
    static void write(ArgumentBuffer& b, const Owned<T>& owned)
    {
        if (!owned.handle.state()) {
            handle_detail::throwEmpty(T::kind);
        }
        const std::shared_ptr<HandleState>& state = owned.handle.state();
        const uint64_t address = state->moveToCore();
        b.onAbandon([state, address] { state->restoreFromCore(address); });
        Codec<uint64_t>::write(b, address);
    }
};

} // namespace mervanta
