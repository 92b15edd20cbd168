#include "api/transport/port_registry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define MERVANTA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MERVANTA_THREAD_SANITIZER 1
#endif
#endif
#ifdef MERVANTA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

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

// A message on its way from the posting thread to the thread that opened its
// port. The event queue orders the handler after the post with a lock inside
// Qt, which ThreadSanitizer does not see (Qt is not built with it); in such a
// build the post and the delivery tell it of that order themselves, for this
// event only, so that everything else stays checked.
class PortDelivery final : public QEvent {
public:
    PortDelivery(std::shared_ptr<PortEntry> entry, NativeValue value)
        : QEvent(type()), entry(std::move(entry)), value(std::move(value))
    {
    }

    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }

    // Called by the poster once the event is complete, just before posting.
    void handOver()
    {
#ifdef MERVANTA_THREAD_SANITIZER
        __tsan_release(this);
#endif
    }

    // Called on the receiving thread with any event it gets, before
    // anything of it is read (its type included): for an event that was not
    // handed over this way it does nothing.
    static void takeOver([[maybe_unused]] QEvent* event)
    {
#ifdef MERVANTA_THREAD_SANITIZER
        __tsan_acquire(event);
#endif
    }

    std::shared_ptr<PortEntry> entry;
    NativeValue value;
};

// The object whose thread serves the ports opened there.
class PortContext final : public QObject {
protected:
    bool event(QEvent* event) override
    {
        PortDelivery::takeOver(event);
        if (event->type() != PortDelivery::type()) {
            return QObject::event(event);
        }
        auto* delivery = static_cast<PortDelivery*>(event);
        if (delivery->entry->open.load(std::memory_order_acquire)) {
            delivery->entry->handler(std::move(delivery->value));
        }
        return true;
    }
};
} // namespace

QObject* PortRegistry::threadContext()
{
    // One plain object per thread that owns ports; it lives as long as the
    // process, since the core library may post until the very end.
    thread_local QObject* context = [] {
        auto* made = new PortContext;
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
    QObject* context = entry->context;
    auto* delivery = new PortDelivery(std::move(entry), std::move(value));
    delivery->handOver();
    // Queued under the lock, so concurrent posters keep their order.
    QCoreApplication::postEvent(context, delivery);
    return true;
}

} // namespace mervanta
