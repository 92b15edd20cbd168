#pragma once

#include "handle_type.h"

#include <atomic>
#include <cstdint>

namespace localcore {

// Base of every object the application holds a handle to. The handle is the
// object's address; its reference count starts at 1, the reference handed out
// with it. Counting goes through HandleRegistry, which also checks that an
// address names a live object of the expected type before touching it.
class CoreObject {
public:
    explicit CoreObject(HandleType type) : m_type(type) {}
    virtual ~CoreObject() = default;
    CoreObject(const CoreObject&) = delete;
    CoreObject& operator=(const CoreObject&) = delete;

    HandleType handleType() const { return m_type; }
    int32_t referenceCount() const { return m_references.load(std::memory_order_acquire); }

private:
    friend class HandleRegistry;

    const HandleType m_type;
    std::atomic<int32_t> m_references{1};
};

} // namespace localcore
