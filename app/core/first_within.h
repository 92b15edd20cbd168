#pragma once

// The first item of a stream, or a failure ("Timed out") once `wait` has
// passed on the application clock; the stream is cancelled then. The
// calendar's and the mail store's commands wait this way.

#include "api/async/completer.h"
#include "api/async/stream.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "app/core/clock.h"

#include <QObject>

#include <memory>

namespace mervanta {

inline constexpr const char* kTimedOut = "Timed out";

template <typename T>
QCoro::Task<T> firstWithin(Stream<T> stream, std::chrono::milliseconds wait)
{
    auto completer = Completer<T>::create();
    auto subscription = std::make_shared<StreamSubscription>();
    std::weak_ptr<StreamSubscription> weak = subscription;
    auto context = std::make_unique<QObject>();
    Clock& clock = Clock::instance();
    const Clock::TimerId timer = clock.singleShot(wait, context.get(), [completer, weak] {
        if (auto held = weak.lock())
            held->cancel();
        completer->fail(std::make_exception_ptr(MervantaError(QString::fromLatin1(kTimedOut))));
    });
    *subscription = stream.listen(
        [completer, weak](T item) {
            if (auto held = weak.lock())
                held->cancel();
            completer->complete(std::move(item));
        },
        [completer](std::exception_ptr failure) { completer->fail(std::move(failure)); },
        [completer] { completer->fail(std::make_exception_ptr(StateError(QStringLiteral("No element")))); });
    try {
        T value = co_await completer->wait();
        clock.cancel(timer);
        co_return value;
    } catch (...) {
        clock.cancel(timer);
        throw;
    }
}

} // namespace mervanta
