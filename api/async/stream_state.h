/*
 * Queues what the producer pushes and hands it to the callbacks, at once inside push() or later
 * from the event loop. Events enter the buffer only through push() and reach the callbacks only
 * through drain(), so their order holds however the two sides interleave. listen() and resume()
 * start a waiting buffer through a queued call, while cancel() or a final event ends delivery. The
 * flags let callbacks call back in without nesting drains or destroying a running function.
 */
#pragma once

#include "api/async/subscription_target.h"
#include "api/async/uncaught_error_hook.h"
#include "api/transport/port_registry.h"

#include <QMetaObject>
#include <QObject>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// The shared state of one single-subscription stream: the producer adds
// items, an error or the end; events are buffered until the one listener
// listens (or while it is paused) and then delivered in order on the
// thread that created the state. An error ends the stream: the listener gets
// the error, then the end. Lives on one thread.
template <typename T>
class StreamState final : public SubscriptionTarget, public std::enable_shared_from_this<StreamState<T>> {
public:
    using OnItem = std::function<void(T)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using OnDone = std::function<void()>;

    // The constructor is private because shared_from_this() in drain() and scheduleDrain() needs
    // an object already owned by a shared_ptr.
    static std::shared_ptr<StreamState> create() { return std::shared_ptr<StreamState>(new StreamState); }

    // Producer side. Nothing is accepted after the end or a cancellation.
    void addItem(T item) { push(Event{Event::Item, std::move(item), nullptr}); }
    void addError(std::exception_ptr failure) { push(Event{Event::Error, std::nullopt, std::move(failure)}); }
    void close() { push(Event{Event::Done, std::nullopt, nullptr}); }
    // Called once when the listener cancels before the producer ended.
    void setCancelHook(std::function<void()> hook) { m_cancelHook = std::move(hook); }
    bool sourceEnded() const { return m_sourceEnded; }
    bool isCancelled() const { return m_cancelled; }

    // Consumer side.
    bool isListened() const { return m_listened; }
    void listen(OnItem onItem, OnError onError, OnDone onDone)
    {
        m_listened = true;
        m_onItem = std::move(onItem);
        m_onError = std::move(onError);
        m_onDone = std::move(onDone);
        if (!m_buffer.empty()) {
            // Queued, so the new listener is not called before listen() has returned.
            scheduleDrain();
        }
    }

    void cancel() override
    {
        if (m_cancelled || m_finished) {
            return;
        }
        m_cancelled = true;
        // Undelivered events are dropped, so a drain() that is running stops after the current
        // callback.
        m_buffer.clear();
        releaseCallbacks();
        if (!m_sourceEnded) {
            // Set before the hook runs, so anything the hook pushes is refused.
            m_sourceEnded = true;
            if (auto hook = std::move(m_cancelHook)) {
                hook();
            }
        }
    }

    void pause() override { m_paused = true; }

    void resume() override
    {
        if (!m_paused) {
            return;
        }
        m_paused = false;
        // Events that arrived during the pause wait here; with none waiting, the next push()
        // delivers directly.
        if (!m_buffer.empty()) {
            scheduleDrain();
        }
    }

    bool isActive() const override { return !m_cancelled && !m_finished; }

private:
    struct Event {
        enum Kind { Item, Error, Done } kind;
        std::optional<T> item;
        std::exception_ptr error;
    };

    StreamState() = default;

    bool deliverable() const { return m_listened && !m_paused && !m_cancelled && !m_finished; }

    void push(Event event)
    {
        if (m_sourceEnded || m_cancelled) {
            return;
        }
        // An error ends the source just as close() does, so a close() after addError() is ignored;
        // drain() itself calls onDone after the error. Dropping the hook also frees what it
        // captured.
        if (event.kind != Event::Item) {
            m_sourceEnded = true;
            m_cancelHook = nullptr;
        }
        m_buffer.push_back(std::move(event));
        // With a drain running or queued, the event only joins the buffer and that drain takes it.
        // For example, A and B are buffered, listen() queues a drain and C is added before it
        // runs: the listener gets A, B, C.
        if (deliverable() && !m_delivering && !m_drainScheduled) {
            drain();
        }
    }

    void scheduleDrain()
    {
        if (m_drainScheduled) {
            return;
        }
        m_drainScheduled = true;
        // A weak pointer, so a queued drain does not keep an abandoned stream alive.
        std::weak_ptr<StreamState> weak = this->shared_from_this();
        QMetaObject::invokeMethod(
            PortRegistry::threadContext(),
            [weak] {
                if (auto self = weak.lock()) {
                    self->m_drainScheduled = false;
                    if (!self->m_delivering) {
                        self->drain();
                    }
                }
            },
            Qt::QueuedConnection);
    }

    void drain()
    {
        auto self = this->shared_from_this(); // callbacks may drop the last owner
        m_delivering = true;
        // Checked again for each event, because the callback just run may have paused or cancelled
        // the stream.
        while (!m_buffer.empty() && deliverable()) {
            // Taken out of the buffer before the callback runs, since a cancel() inside it clears
            // the buffer.
            Event event = std::move(m_buffer.front());
            m_buffer.pop_front();
            if (event.kind == Event::Item) {
                if (m_onItem) {
                    m_onItem(std::move(*event.item));
                }
                continue;
            }
            // Set before the last callbacks, so isActive() is already false inside them.
            m_finished = true;
            m_buffer.clear();
            // Moved to locals that live through both calls; the flag below has the item callback
            // released after the loop.
            OnError onError = std::move(m_onError);
            OnDone onDone = std::move(m_onDone);
            m_releaseCallbacks = true;
            if (event.kind == Event::Error) {
                if (onError) {
                    onError(event.error);
                } else {
                    reportUncaught(event.error);
                }
            }
            if (onDone) {
                onDone();
            }
        }
        m_delivering = false;
        if (m_releaseCallbacks) {
            releaseCallbacks();
        }
    }

    void releaseCallbacks()
    {
        // A callback that is running must not be destroyed under itself.
        if (m_delivering) {
            // drain() sees this flag once its loop is over and calls here again.
            m_releaseCallbacks = true;
            return;
        }
        m_releaseCallbacks = false;
        m_onItem = nullptr;
        m_onError = nullptr;
        m_onDone = nullptr;
    }

    std::deque<Event> m_buffer;
    OnItem m_onItem;
    OnError m_onError;
    OnDone m_onDone;
    std::function<void()> m_cancelHook;
    bool m_listened = false;
    bool m_paused = false;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_sourceEnded = false;
    bool m_delivering = false;
    bool m_drainScheduled = false;
    bool m_releaseCallbacks = false;
};

} // namespace mervanta
