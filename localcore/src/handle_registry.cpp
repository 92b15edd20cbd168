/*
 * Tracks reference-counted core objects through one mutex and a set of live addresses. Calls that
 * come with a raw address look it up in that set before the object is read, so an address that is
 * not in the set is never dereferenced. Dropping the last reference takes the object out of the
 * set under the lock, and the caller deletes it after unlocking. The retain and release counters
 * per type are atomics outside the lock and feed the JSON report.
 */
#include "handle_registry.h"

#include <cstdio>

namespace localcore {

namespace {

std::string describe(const void* address)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", address);
    return buffer;
}

} // namespace

// The caller holds m_mutex. The set keeps the plain address that adopt was given, and the cast
// takes it for a CoreObject, so that base must sit at the very start of an adopted object.
CoreObject* HandleRegistry::findLocked(const void* address) const
{
    if (!address || !m_live.contains(address))
        return nullptr;
    return static_cast<CoreObject*>(const_cast<void*>(address));
}

// The caller holds m_mutex and deletes toDelete after unlocking. With a count of 1, fetch_sub
// returns 1, count becomes 0 and the object leaves the set; a count already at 0 is left alone and
// gives false.
bool HandleRegistry::releaseLocked(CoreObject* object, CoreObject*& toDelete)
{
    int32_t count = object->m_references.load(std::memory_order_acquire);
    if (count <= 0)
        return false;
    count = object->m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        m_live.erase(object);
        toDelete = object;
    }
    return true;
}

void HandleRegistry::retainExport(HandleType type, void* address)
{
    // Counted before the address is checked, so ignored calls show up in the numbers too.
    m_retains[static_cast<size_t>(type)].fetch_add(1, std::memory_order_relaxed);
    std::string problem;
    {
        std::lock_guard lock(m_mutex);
        CoreObject* object = findLocked(address);
        if (!object)
            problem = "unknown handle " + describe(address);
        else if (object->m_type != type)
            problem = "handle " + describe(address) + " is a " + std::string(handleTypeSuffix(object->m_type));
        else
            object->m_references.fetch_add(1, std::memory_order_relaxed);
    }
    // Runs after the lock is gone, so a callback that uses the registry cannot deadlock on it.
    if (!problem.empty() && m_warn)
        m_warn("handle_retain_" + std::string(handleTypeSuffix(type)) + ": " + problem + "; ignored");
}

void HandleRegistry::releaseExport(HandleType type, void* address)
{
    m_releases[static_cast<size_t>(type)].fetch_add(1, std::memory_order_relaxed);
    std::string problem;
    CoreObject* toDelete = nullptr;
    {
        std::lock_guard lock(m_mutex);
        CoreObject* object = findLocked(address);
        if (!object)
            problem = "unknown handle " + describe(address);
        else if (object->m_type != type)
            problem = "handle " + describe(address) + " is a " + std::string(handleTypeSuffix(object->m_type));
        else if (!releaseLocked(object, toDelete))
            problem = "handle " + describe(address) + " has no reference left";
    }
    // Deleted outside the lock because a destructor may release further handles, and the mutex is
    // not recursive. Without a last reference this deletes nullptr, which does nothing.
    delete toDelete;
    if (!problem.empty() && m_warn)
        m_warn("handle_release_" + std::string(handleTypeSuffix(type)) + ": " + problem + "; ignored");
}

CoreObject* HandleRegistry::find(const void* address, HandleType type) const
{
    std::lock_guard lock(m_mutex);
    CoreObject* object = findLocked(address);
    return object && object->m_type == type && object->m_references.load() > 0 ? object : nullptr;
}

bool HandleRegistry::release(void* address)
{
    CoreObject* toDelete = nullptr;
    bool released = false;
    {
        std::lock_guard lock(m_mutex);
        if (CoreObject* object = findLocked(address))
            released = releaseLocked(object, toDelete);
    }
    delete toDelete;
    return released;
}

void HandleRegistry::retain(CoreObject* object)
{
    // Takes no lock and does no lookup, so the caller must already hold a reference that keeps the
    // count above zero.
    object->m_references.fetch_add(1, std::memory_order_relaxed);
}

void HandleRegistry::release(CoreObject* object)
{
    CoreObject* toDelete = nullptr;
    {
        std::lock_guard lock(m_mutex);
        releaseLocked(object, toDelete);
    }
    delete toDelete;
}

bool HandleRegistry::isLive(const void* address) const
{
    std::lock_guard lock(m_mutex);
    return findLocked(address) != nullptr;
}

size_t HandleRegistry::liveCount() const
{
    std::lock_guard lock(m_mutex);
    return m_live.size();
}

JsonValue HandleRegistry::countsJson() const
{
    JsonValue retains = JsonValue::object();
    JsonValue releases = JsonValue::object();
    for (int32_t i = 0; i < kHandleTypeCount; ++i) {
        const std::string suffix(handleTypeSuffix(static_cast<HandleType>(i)));
        if (const int64_t n = m_retains[static_cast<size_t>(i)].load())
            retains.set(suffix, JsonValue(n));
        if (const int64_t n = m_releases[static_cast<size_t>(i)].load())
            releases.set(suffix, JsonValue(n));
    }
    JsonValue result = JsonValue::object();
    // liveCount locks for itself, so this method must not hold m_mutex here.
    result.set("live", JsonValue(static_cast<int64_t>(liveCount())));
    result.set("retains", std::move(retains));
    result.set("releases", std::move(releases));
    return result;
}

void HandleRegistry::resetCounts()
{
    for (auto& n : m_retains)
        n.store(0);
    for (auto& n : m_releases)
        n.store(0);
}

} // namespace localcore
