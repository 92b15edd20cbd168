#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

namespace mervanta {

// An awaitable that resumes when `sender` emits `signal` or when `timeout`
// has passed, whichever comes first; co_await gives true when the signal
// came. The awaiting coroutine is resumed from the event loop, never from
// inside the emitter.
//
// (QCoro's signal awaiter with a timeout delivers the signal through a queued
// call into the awaiter itself: when the signal and the timeout come in the
// same turn of the event loop, the timeout resumes the coroutine, its frame
// and the awaiter go, and the queued call then runs on freed memory. Here
// both paths settle one shared state at once, through direct connections,
// and only the resumption is posted.)
template <typename Sender, typename R, typename... Args>
class SignalWithin {
public:
    SignalWithin(Sender* sender, R (Sender::*signal)(Args...), std::chrono::milliseconds timeout)
        : m_sender(sender), m_signal(signal), m_timeout(timeout)
    {
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_state = std::make_shared<State>();
        m_state->awaiting = awaiting;
        const std::weak_ptr<State> weak = m_state;
        m_state->signalConnection =
            QObject::connect(m_sender.data(), m_signal, &m_state->timer, [weak] { settle(weak, true); });
        m_state->timer.setSingleShot(true);
        QObject::connect(&m_state->timer, &QTimer::timeout, [weak] { settle(weak, false); });
        m_state->timer.start(m_timeout);
    }

    bool await_resume() const noexcept { return m_state && m_state->signalled; }

private:
    struct State {
        QTimer timer;
        QMetaObject::Connection signalConnection;
        std::coroutine_handle<> awaiting;
        bool settled = false;
        bool signalled = false;
    };

    static void settle(const std::weak_ptr<State>& weak, bool signalled)
    {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->settled)
            return;
        state->settled = true;
        state->signalled = signalled;
        QObject::disconnect(state->signalConnection);
        state->timer.stop();
        // Resumed from the event loop. The awaiter that owns the state lives
        // in the coroutine's frame: were the frame destroyed first, the
        // timer would go with it and the posted call with the timer.
        QTimer::singleShot(0, &state->timer, [awaiting = state->awaiting] { awaiting.resume(); });
    }

    QPointer<Sender> m_sender;
    R (Sender::*m_signal)(Args...);
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<State> m_state;
};

template <typename Sender, typename R, typename... Args>
SignalWithin<Sender, R, Args...> signalWithin(Sender* sender, R (Sender::*signal)(Args...),
                                              std::chrono::milliseconds timeout)
{
    return {sender, signal, timeout};
}

} // namespace mervanta
