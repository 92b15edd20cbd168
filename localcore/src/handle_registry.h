#pragma once

#include "core_object.h"
#include "json_value.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>

namespace localcore {

// Keeps the set of live core objects, so that retain and release calls with an
// address that names no live object (or one of another type) are logged and
// ignored instead of touching freed memory, and counts the retain and release
// calls per handle type.
class HandleRegistry {
public:
    using Warn = std::function<void(const std::string&)>;

    explicit HandleRegistry(Warn warn) : m_warn(std::move(warn)) {}

    // Takes a new object (reference count 1) under management and returns it.
    template <typename T>
    T* adopt(T* object)
    {
        std::lock_guard lock(m_mutex);
        m_live.insert(object);
        return object;
    }

    // handle_retain_<suffix> / handle_release_<suffix>.
    void retainExport(HandleType type, void* address);
    void releaseExport(HandleType type, void* address);
    // The live object of that type at the address, or nullptr; the reference
    // count is left as is.
    CoreObject* find(const void* address, HandleType type) const;
    // Drops one reference of an address of any type; false when unknown.
    bool release(void* address);
    // References held inside the core (object known to be live).
    void retain(CoreObject* object);
    void release(CoreObject* object);

    bool isLive(const void* address) const;
    size_t liveCount() const;
    JsonValue countsJson() const;
    void resetCounts();

private:
    CoreObject* findLocked(const void* address) const;
    bool releaseLocked(CoreObject* object, CoreObject*& toDelete);

    Warn m_warn;
    mutable std::mutex m_mutex;
    std::unordered_set<const void*> m_live;
    std::array<std::atomic<int64_t>, kHandleTypeCount> m_retains{};
    std::array<std::atomic<int64_t>, kHandleTypeCount> m_releases{};
};

} // namespace localcore
