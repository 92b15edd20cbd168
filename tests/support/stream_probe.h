#pragma once

#include "api/async/stream.h"
#include "tests/support/await_task.h"

#include <QList>

#include <exception>
#include <memory>

namespace mervanta::test {

// Listens to a stream and records what arrives: the items, the error and
// whether it ended. Destroying the probe cancels the subscription.
template <typename T>
class StreamProbe {
public:
    explicit StreamProbe(Stream<T> stream) : m_state(std::make_shared<State>())
    {
        auto state = m_state;
        m_subscription = stream.listen([state](T item) { state->items.append(std::move(item)); },
                                       [state](std::exception_ptr failure) { state->error = std::move(failure); },
                                       [state] { state->done = true; });
    }

    // Waits until the stream ended (true) or the time is up (false).
    bool waitDone(int timeoutMs = 10000)
    {
        return spinUntil([this] { return m_state->done; }, timeoutMs);
    }
    // Waits until at least count items arrived.
    bool waitItems(qsizetype count, int timeoutMs = 10000)
    {
        return spinUntil([this, count] { return m_state->items.size() >= count; }, timeoutMs);
    }

    // Waits until an item arrived and the newest one satisfies `test`. A live
    // view may repeat a state, so a change is waited for by what it shows,
    // not by the number of items.
    template <typename Test>
    bool waitLast(Test test, int timeoutMs = 10000)
    {
        return spinUntil([this, &test] { return !m_state->items.isEmpty() && test(m_state->items.last()); }, timeoutMs);
    }

    const QList<T>& items() const { return m_state->items; }
    bool done() const { return m_state->done; }
    std::exception_ptr error() const { return m_state->error; }
    void cancel() { m_subscription.cancel(); }

private:
    struct State {
        QList<T> items;
        std::exception_ptr error;
        bool done = false;
    };

    std::shared_ptr<State> m_state;
    StreamSubscription m_subscription;
};

} // namespace mervanta::test
