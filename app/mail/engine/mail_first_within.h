#pragma once

// The first item of a stream, or a failure ("Timed out") once `wait` has
// passed on the application clock; the stream is cancelled then. Every
// command of the mail store waits this way: 10 seconds for mail and folder
// commands, 300 seconds for a part of a mail's file.

#include "api/async/completer.h"
#include "api/async/stream.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "app/core/clock.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace mervanta {

inline constexpr std::chrono::milliseconds kMailCommandWait{10000};
inline constexpr std::chrono::milliseconds kMailPartWait{300000};
inline constexpr const char* kMailTimedOut = "Timed out";

template <typename T>
QCoro::Task<T> mailFirstWithin(Stream<T> stream, std::chrono::milliseconds wait)
{
    auto completer = Completer<T>::create();
    auto subscription = std::make_shared<StreamSubscription>();
    std::weak_ptr<StreamSubscription> weak = subscription;
    auto context = std::make_unique<QObject>();
    Clock& clock = Clock::instance();
    const Clock::TimerId timer = clock.singleShot(wait, context.get(), [completer, weak] {
        if (auto held = weak.lock())
            held->cancel();
        completer->fail(std::make_exception_ptr(MervantaError(QString::fromLatin1(kMailTimedOut))));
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
