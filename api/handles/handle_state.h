#pragma once

#include "api/handles/handle_kind.h"
#include "messaging_abi.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace mervanta {

// One handle object: the address of a reference-counted core object of which
// the application owns exactly one strong reference, and the size hint that
// came with it. Shared by every copy of the C++ handle; when the last copy
// goes, the type's release export is called once with the address (on
// whatever thread that happens), unless the handle was moved into the core
// library before.
class HandleState {
public:
    // Makes the handle object for a received address; looks the type's
    // release export up at the first receipt of the type.
    static std::shared_ptr<HandleState> receive(HandleKind kind, uint64_t address, int32_t sizeHint);

    HandleState(HandleKind kind, uint64_t address, int32_t sizeHint, messaging_handle_ref_fn release);
    ~HandleState();
    HandleState(const HandleState&) = delete;
    HandleState& operator=(const HandleState&) = delete;

    HandleKind kind() const { return m_kind; }
    // 0 once the handle was moved into the core library.
    uint64_t address() const { return m_address.load(std::memory_order_acquire); }
    int32_t sizeHint() const { return m_sizeHint; }

    // Borrowed passing: adds a reference for the core library (retain export)
    // and returns the address. Throws DisposedHandleError when moved.
    uint64_t retainForCore() const;
    // Owned passing: gives the application's reference to the core library;
    // the release is cancelled and the address forgotten. Throws
    // DisposedHandleError when already moved.
    uint64_t moveToCore();
    // Undo of the two above for a call that was never dispatched: drops the
    // reference taken for the core library, or takes the moved handle back.
    void releaseForCore(uint64_t address) const;
    void restoreFromCore(uint64_t address);

private:
    [[noreturn]] void throwDisposed() const;

    HandleKind m_kind;
    std::atomic<uint64_t> m_address;
    int32_t m_sizeHint;
    messaging_handle_ref_fn m_release;
};

} // namespace mervanta
