/*
 * Finds the core library's retain and release functions by name and caches them in one atomic slot
 * per handle kind. setLookup has to run before the first release or retain, because an empty slot
 * is filled through that lookup.
 */
#include "api/handles/handle_exports.h"

#include "api/errors/state_error.h"

#include <atomic>
#include <bit>

namespace mervanta {

namespace {
std::atomic<HandleExports::Lookup> g_lookup{nullptr};
std::array<std::atomic<void*>, handleKindCount> g_release{};
std::array<std::atomic<void*>, handleKindCount> g_retain{};

// An empty slot means not looked up yet. Threads that meet one together may each call the lookup
// and store the result, so no lock is needed.
messaging_handle_ref_fn resolve(std::atomic<void*>& slot, const char* name)
{
    void* address = slot.load(std::memory_order_acquire);
    if (address == nullptr) {
        const HandleExports::Lookup lookup = g_lookup.load(std::memory_order_acquire);
        if (lookup == nullptr) {
            throw StateError(QStringLiteral("The core library bindings have not been initialised"));
        }
        // If the lookup throws for a missing export, the slot stays empty and the next call tries
        // again.
        address = lookup(name);
        slot.store(address, std::memory_order_release);
    }
    return std::bit_cast<messaging_handle_ref_fn>(address);
}
} // namespace

void HandleExports::setLookup(Lookup lookup)
{
    g_lookup.store(lookup, std::memory_order_release);
}

messaging_handle_ref_fn HandleExports::release(HandleKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return resolve(g_release[index], handleKindInfos[index].releaseExport);
}

messaging_handle_ref_fn HandleExports::retain(HandleKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return resolve(g_retain[index], handleKindInfos[index].retainExport);
}

// Empties the slots but keeps the lookup itself. A live HandleState still holds the release
// function it was made with.
void HandleExports::reset()
{
    for (auto& slot : g_release) {
        slot.store(nullptr);
    }
    for (auto& slot : g_retain) {
        slot.store(nullptr);
    }
}

} // namespace mervanta
