#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace mervanta {

// A value that arrives later: completed once with a value or a failure, and
// awaited by one coroutine through wait(). Completing resumes the waiter at
// once, on the completing thread (always the user-interface thread here).
template <typename T>
class Completer : public std::enable_shared_from_this<Completer<T>> {
public:
    static std::shared_ptr<Completer> create() { return std::shared_ptr<Completer>(new Completer); }

    bool isCompleted() const { return m_completed; }

    void complete(T value)
    {
        if (m_completed) {
            return;
        }
        m_value.emplace(std::move(value));
        finish();
    }

    void fail(std::exception_ptr failure)
    {
        if (m_completed) {
            return;
        }
        m_failure = std::move(failure);
        finish();
    }

    QCoro::Task<T> wait() { return waitOn(this->shared_from_this()); }

private:
    Completer() = default;

    struct Awaiter {
        std::shared_ptr<Completer> state;
        bool await_ready() const noexcept { return state->m_completed; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->m_waiter = waiter; }
        T await_resume()
        {
            if (state->m_failure) {
                std::rethrow_exception(state->m_failure);
            }
            return std::move(*state->m_value);
        }
    };

    static QCoro::Task<T> waitOn(std::shared_ptr<Completer> state)
    {
        // A named awaiter: g++ 12 destroys a prvalue awaiter with a
        // non-trivial destructor twice, which would drop a reference twice.
        Awaiter awaiter{std::move(state)};
        co_return co_await awaiter;
    }

    void finish()
    {
        m_completed = true;
        if (auto waiter = std::exchange(m_waiter, nullptr)) {
            waiter.resume();
        }
    }

    bool m_completed = false;
    std::optional<T> m_value;
    std::exception_ptr m_failure;
    std::coroutine_handle<> m_waiter;
};

} // namespace mervanta
