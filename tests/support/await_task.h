#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace mervanta::test {

// A wait of `ms` milliseconds stretched by MERVANTA_TEST_TIMEOUT_SCALE, which
// sanitized runs set: their code runs several times slower.
inline int scaledTimeout(int ms)
{
    static const int scale = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("MERVANTA_TEST_TIMEOUT_SCALE", &ok);
        return ok && value > 1 ? value : 1;
    }();
    return ms * scale;
}

// Runs the event loop until the task finishes and returns its value or
// rethrows its failure. A task that does not finish in time (longer in
// sanitized runs, see scaledTimeout) aborts the test process (its frame
// still refers to this function's locals).
template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
        bool done = false;
    } outcome;
    auto runner = [](QCoro::Task<T> t, Outcome& out) -> QCoro::Task<void> {
        try {
            out.value.emplace(co_await t);
        } catch (...) {
            out.failure = std::current_exception();
        }
        out.done = true;
    }(std::move(task), outcome);
    QElapsedTimer timer;
    timer.start();
    timeoutMs = scaledTimeout(timeoutMs);
    while (!outcome.done) {
        if (timer.elapsed() > timeoutMs) {
            std::fprintf(stderr, "awaitTask: task did not finish within %d ms\n", timeoutMs);
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
    return std::move(*outcome.value);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 10000)
{
    struct Unit {};
    auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<Unit> {
        co_await t;
        co_return Unit{};
    }(std::move(task));
    awaitTask<Unit>(std::move(wrapped), timeoutMs);
}

// Processes events until the condition holds (or the time is up; longer
// in sanitized runs, see scaledTimeout).
template <typename Condition>
bool spinUntil(Condition condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    timeoutMs = scaledTimeout(timeoutMs);
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace mervanta::test
