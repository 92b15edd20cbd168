#pragma once

#include "api/async/completer.h"
#include "api/async/stream_state.h"
#include "api/async/stream_subscription.h"
#include "api/errors/state_error.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace mervanta {

template <typename T>
class BroadcastStream;

// A single-subscription stream of T. Events are buffered until the one
// listener listens; the listener gets each item, then at most one error,
// then the end. Dropping a stream that nobody listened to cancels it.
template <typename T>
class [[nodiscard]] Stream {
public:
    using OnItem = typename StreamState<T>::OnItem;
    using OnError = typename StreamState<T>::OnError;
    using OnDone = typename StreamState<T>::OnDone;

    Stream() = default;
    explicit Stream(std::shared_ptr<StreamState<T>> state) : m_state(std::move(state)) {}
    Stream(Stream&&) noexcept = default;
    Stream& operator=(Stream&& other) noexcept
    {
        if (this != &other) {
            dropUnlistened();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { dropUnlistened(); }

    bool isValid() const { return m_state != nullptr; }

    // Starts delivery. An error without an error handler goes to
    // reportUncaught. A stream can be listened to once.
    StreamSubscription listen(OnItem onItem, OnError onError = nullptr, OnDone onDone = nullptr)
    {
        auto state = take();
        state->listen(std::move(onItem), std::move(onError), std::move(onDone));
        return StreamSubscription(std::move(state));
    }

    // The first item; the subscription is cancelled as soon as it arrives.
    // Fails with the stream's error, or with a StateError ("No element")
    // when the stream ends without an item.
    QCoro::Task<T> first() { return firstOf(take()); }

    // A stream that any number of listeners may listen to.
    BroadcastStream<T> asBroadcast() { return BroadcastStream<T>(take()); }

private:
    std::shared_ptr<StreamState<T>> take()
    {
        if (!m_state || m_state->isListened()) {
            throw StateError(QStringLiteral("Stream has already been listened to"));
        }
        return std::move(m_state);
    }

    void dropUnlistened()
    {
        if (m_state && !m_state->isListened()) {
            m_state->cancel();
        }
        m_state.reset();
    }

    static QCoro::Task<T> firstOf(std::shared_ptr<StreamState<T>> state)
    {
        auto completer = Completer<T>::create();
        std::weak_ptr<StreamState<T>> weak = state;
        state->listen(
            [completer, weak](T item) {
                if (auto s = weak.lock()) {
                    s->cancel();
                }
                completer->complete(std::move(item));
            },
            [completer](std::exception_ptr failure) { completer->fail(std::move(failure)); },
            [completer] { completer->fail(std::make_exception_ptr(StateError(QStringLiteral("No element")))); });
        StreamSubscription subscription(std::move(state));
        co_return co_await completer->wait();
    }

    std::shared_ptr<StreamState<T>> m_state;
};

} // namespace mervanta

#include "api/async/broadcast_stream.h"
