#pragma once

#include "handle_registry.h"

#include <utility>

namespace localcore {

// Owns one reference of a core object. Copies take another reference, the
// destructor drops it (the object goes when the last one is dropped). Handlers
// use it for handles read from arguments, which carry the reference the
// application handed to the core for the call, and for objects the core keeps.
template <typename T>
class CoreRef {
public:
    CoreRef() = default;

    // Takes over a reference that the caller already holds.
    static CoreRef adopt(HandleRegistry& registry, T* object) { return CoreRef(registry, object); }

    CoreRef(const CoreRef& other) : m_registry(other.m_registry), m_object(other.m_object)
    {
        if (m_object)
            m_registry->retain(m_object);
    }
    CoreRef(CoreRef&& other) noexcept
        : m_registry(std::exchange(other.m_registry, nullptr)), m_object(std::exchange(other.m_object, nullptr))
    {
    }
    CoreRef& operator=(CoreRef other) noexcept
    {
        std::swap(m_registry, other.m_registry);
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CoreRef()
    {
        if (m_object)
            m_registry->release(m_object);
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // A new reference for the application: the address to write into a reply.
    T* handOut() const
    {
        m_registry->retain(m_object);
        return m_object;
    }

private:
    CoreRef(HandleRegistry& registry, T* object) : m_registry(&registry), m_object(object) {}

    HandleRegistry* m_registry = nullptr;
    T* m_object = nullptr;
};

} // namespace localcore
