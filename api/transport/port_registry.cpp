#include "api/transport/port_registry.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace mervanta {

namespace {
struct PortEntry {
    PortRegistry::Handler handler;
    QObject* context = nullptr;
    std::atomic<bool> open{true};
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<int64_t, std::shared_ptr<PortEntry>> ports;
    std::atomic<int64_t> nextPort{0x10000};
    // Every thread's context (see threadContext), listed here as well so
    // that they stay reachable from this process-wide registry: a pointer
    // held only in thread-local storage reads as lost to a leak checker
    // that does not scan that storage.
    std::vector<QObject*> contexts;
};

Registry& registry()
{
    static Registry* instance = new Registry; // outlives every core library thread
    return *instance;
}
} // namespace

QObject* PortRegistry::threadContext()
{
    // One plain object per thread that owns ports; it lives as long as the
    // process, since the core library may post until the very end.
    thread_local QObject* context = [] {
        auto* made = new QObject;
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.contexts.push_back(made);
        return made;
    }();
    return context;
}

int64_t PortRegistry::open(Handler handler)
{
    auto entry = std::make_shared<PortEntry>();
    entry->handler = std::move(handler);
    entry->context = threadContext();
    Registry& r = registry();
    const int64_t port = r.nextPort.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(r.mutex);
    r.ports.emplace(port, std::move(entry));
    return port;
}

void PortRegistry::close(int64_t port)
{
    Registry& r = registry();
    std::shared_ptr<PortEntry> entry;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.ports.find(port);
        if (it == r.ports.end()) {
            return;
        }
        entry = std::move(it->second);
        r.ports.erase(it);
        entry->open.store(false, std::memory_order_release);
    }
    // The handler (and what it captured) goes with the last queued message.
}

bool PortRegistry::isOpen(int64_t port)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.ports.count(port) != 0;
}

qsizetype PortRegistry::openCount()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return qsizetype(r.ports.size());
}

bool PortRegistry::postMessage(int64_t port, MessagingNativeObject* message)
{
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (r.ports.find(port) == r.ports.end()) {
            return false;
        }
    }
    // Copy outside the lock: the poster keeps ownership of its object.
    NativeValue value = NativeValue::fromNative(message);
    std::lock_guard lock(r.mutex);
    auto it = r.ports.find(port);
    if (it == r.ports.end()) {
        return false;
    }
    std::shared_ptr<PortEntry> entry = it->second;
    // Queued under the lock, so concurrent posters keep their order.
    QMetaObject::invokeMethod(
        entry->context,
        [entry, value = std::move(value)]() mutable {
            if (entry->open.load(std::memory_order_acquire)) {
                entry->handler(std::move(value));
            }
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace mervanta
