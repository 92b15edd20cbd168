/*
 * Shares one source among many listeners through a Hub that all copies of a stream own together.
 * The first listen registers a Listener and starts the source, whose callbacks pass each event
 * through Hub::each. Hub, listeners and source callbacks refer to one another weakly where a
 * strong reference would close a cycle. A copy of the stream must therefore stay alive while
 * events are wanted: once the last one goes, the hub cancels the source.
 */
#pragma once

#include "api/async/completer.h"
#include "api/async/stream_state.h"
#include "api/async/stream_subscription.h"
#include "api/errors/state_error.h"

#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

namespace mervanta {

// A stream that any number of listeners share. It listens to its source at
// the first listen and keeps listening until the source ends; each event
// goes to the listeners present at that moment (nothing is buffered for
// later listeners). A listener that arrives after the end gets the end.
template <typename T>
class BroadcastStream {
public:
    using OnItem = std::function<void(T)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using OnDone = std::function<void()>;

    BroadcastStream() = default;
    explicit BroadcastStream(std::shared_ptr<StreamState<T>> source) : m_hub(std::make_shared<Hub>())
    {
        m_hub->source = std::move(source);
    }

    bool isValid() const { return m_hub != nullptr; }

    StreamSubscription listen(OnItem onItem, OnError onError = nullptr, OnDone onDone = nullptr)
    {
        if (!m_hub) {
            throw StateError(QStringLiteral("Broadcast stream without a source"));
        }
        auto listener = std::make_shared<Listener>();
        listener->hub = m_hub;
        listener->onItem = std::move(onItem);
        listener->onError = std::move(onError);
        listener->onDone = std::move(onDone);
        Hub::attach(m_hub, listener);
        // The hub holds the listener only weakly, so the caller must keep this subscription for
        // events to go on arriving.
        return StreamSubscription(listener);
    }

    QCoro::Task<T> first() { return firstOf(*this); }

private:
    struct Hub;

    struct Listener final : SubscriptionTarget {
        std::weak_ptr<Hub> hub;
        OnItem onItem;
        OnError onError;
        OnDone onDone;
        bool active = true;
        bool paused = false;

        void cancel() override
        {
            if (!active) {
                return;
            }
            // Cleared before detaching, because a delivery in progress walks a snapshot that
            // erasing from the map does not change; each() sees the flag and skips this listener.
            active = false;
            if (auto h = hub.lock()) {
                h->detach(this);
            }
        }
        // Events that arrive while a listener is paused pass it by.
        void pause() override { paused = true; }
        void resume() override { paused = false; }
        bool isActive() const override { return active; }
    };

    struct Hub {
        std::shared_ptr<StreamState<T>> source;
        std::map<Listener*, std::weak_ptr<Listener>> listeners;
        bool started = false;
        bool ended = false;

        ~Hub()
        {
            if (source) {
                source->cancel();
            }
        }

        static void attach(const std::shared_ptr<Hub>& hub, const std::shared_ptr<Listener>& listener)
        {
            if (hub->ended) {
                // The end is queued rather than called here, so the caller has its subscription
                // before onDone runs. A listener cancelled or dropped by then hears nothing.
                std::weak_ptr<Listener> weak = listener;
                QMetaObject::invokeMethod(
                    PortRegistry::threadContext(),
                    [weak] {
                        if (auto l = weak.lock(); l && l->active) {
                            l->active = false;
                            if (l->onDone) {
                                l->onDone();
                            }
                        }
                    },
                    Qt::QueuedConnection);
                return;
            }
            hub->listeners.emplace(listener.get(), listener);
            if (!hub->started) {
                // Set before listening, so a listener that attaches from within a source callback
                // cannot start the source again.
                hub->started = true;
                std::weak_ptr<Hub> weak = hub;
                // The hub owns its source; the source's callbacks only see the hub weakly.
                hub->source->listen([weak](T item) {
                    if (auto h = weak.lock()) {
                        h->each([&item](Listener& l) {
                            // Pausing drops items only: the error and end handlers still run for a
                            // paused listener.
                            if (!l.paused && l.onItem) {
                                l.onItem(item);
                            }
                        });
                    }
                },
                    [weak](std::exception_ptr failure) {
                        if (auto h = weak.lock()) {
                            h->ended = true;
                            // One handler is enough: with three listeners and a single onError,
                            // that one is called and nothing is reported. With no listeners left,
                            // the failure goes to reportUncaught.
                            bool handled = false;
                            h->each([&](Listener& l) {
                                if (l.onError) {
                                    handled = true;
                                    l.onError(failure);
                                }
                            });
                            if (!handled) {
                                reportUncaught(failure);
                            }
                        }
                    },
                    [weak] {
                        if (auto h = weak.lock()) {
                            // Set before the handlers run, so a listener added inside an onDone
                            // gets its own queued end instead of being cleared from the map
                            // unheard.
                            h->ended = true;
                            h->each([](Listener& l) {
                                l.active = false;
                                if (l.onDone) {
                                    l.onDone();
                                }
                            });
                            h->listeners.clear();
                        }
                    });
            }
        }

        void detach(Listener* listener) { listeners.erase(listener); }

        template <typename F>
        void each(F&& f)
        {
            // Callbacks may cancel listeners: walk a snapshot of strong owners.
            std::vector<std::shared_ptr<Listener>> snapshot;
            snapshot.reserve(listeners.size());
            for (auto& [key, weak] : listeners) {
                if (auto l = weak.lock(); l && l->active) {
                    snapshot.push_back(std::move(l));
                }
            }
            for (auto& l : snapshot) {
                // Checked again because an earlier callback may have cancelled this listener: if
                // the first of two cancels the second, the second is still in the snapshot but is
                // passed over.
                if (l->active) {
                    f(*l);
                }
            }
        }
    };

    // Taking the stream by value keeps the hub alive in the coroutine frame while the caller
    // waits.
    static QCoro::Task<T> firstOf(BroadcastStream stream)
    {
        auto completer = Completer<T>::create();
        auto subscription = std::make_shared<StreamSubscription>();
        // Weak, because the listener owns the callback below, and a strong capture would let
        // subscription and listener keep each other alive.
        std::weak_ptr<StreamSubscription> weakSubscription = subscription;
        *subscription = stream.listen(
            [completer, weakSubscription](T item) {
                // Cancelling comes first because complete() resumes the waiting coroutine at once.
                if (auto s = weakSubscription.lock()) {
                    s->cancel();
                }
                completer->complete(std::move(item));
            },
            [completer](std::exception_ptr failure) { completer->fail(std::move(failure)); },
            [completer] { completer->fail(std::make_exception_ptr(StateError(QStringLiteral("No element")))); });
        co_return co_await completer->wait();
    }

    std::shared_ptr<Hub> m_hub;
};

} // namespace mervanta
