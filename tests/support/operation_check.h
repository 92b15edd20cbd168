#pragma once

// Checks operations against the local core library: the function id, the
// call kind and the argument bytes as the core library receives them. Each
// call is answered by an armed panic fault, so no handler of the core runs
// and the handles used can be plain test objects.
//
//   check({"Contact.favorite", fn::Contact_favorite, syncCall<bool>([c] { return ContactCalls::favorite(c); }),
//          WireArgs().handle(c)});

#include "api/async/stream.h"
#include "api/errors/panic_error.h"
#include "api/errors/state_error.h"
#include "api/handles/handle.h"
#include "api/transport/core_calls.h"
#include "tests/support/await_task.h"
#include "tests/support/local_core.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <type_traits>
#include <variant>

namespace mervanta::test {

// An asynchronous single-reply call, run to its outcome.
struct AsyncCall {
    std::function<void()> run;
};

// One operation: how to call it and what the core library must receive. A
// synchronous operation is called for its effect; a stream operation
// returns a function that waits for its first item; an asynchronous one
// waits for its reply.
// The function of an operation, whatever its call kind.
struct OperationFunction {
    template <CoreCallKind Kind>
    OperationFunction(CoreFunction<Kind> function) : id(function.id)
    {
    }
    int32_t id;
};

struct Operation {
    QString name;
    OperationFunction function;
    std::variant<std::function<void()>, std::function<std::function<void()>()>, AsyncCall> call;
    QByteArray args;
};

// Each takes the operation's call as written (a lambda): an entry of a table
// then compiles to one wrapper, not also a std::function of its result type.
// R (T for a stream's items) names what the call returns.
template <typename R, typename F>
std::function<void()> syncCall(F f)
{
    static_assert(std::is_convertible_v<std::invoke_result_t<F&>, R>);
    return [f] { (void)f(); };
}

// The first event of a stream: an item, a failure or its end. A stream call
// waits for it with a listener instead of Stream::first(), whose coroutines
// (and awaitTask's) would be compiled once more for every item type of a
// table: about a quarter of the compile time of the operation tables.
struct FirstEvent {
    bool item = false;
    bool ended = false;
    std::exception_ptr failure;
};

// Runs the event loop until the stream's first event and rethrows its
// failure; an end without an item fails as Stream::first() does. A stream
// that sends nothing in time aborts the test process, like awaitTask.
inline void awaitFirstEvent(const std::shared_ptr<FirstEvent>& event, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!event->item && !event->ended && !event->failure) {
        if (timer.elapsed() > timeoutMs) {
            std::fprintf(stderr, "awaitFirstEvent: the stream sent nothing within %d ms\n", timeoutMs);
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (event->failure) {
        std::rethrow_exception(event->failure);
    }
    if (!event->item) {
        throw StateError(QStringLiteral("No element"));
    }
}

inline std::function<void(std::exception_ptr)> firstFailureOf(const std::shared_ptr<FirstEvent>& event)
{
    return [event](std::exception_ptr failure) { event->failure = std::move(failure); };
}

inline std::function<void()> firstEndOf(const std::shared_ptr<FirstEvent>& event)
{
    return [event] { event->ended = true; };
}

template <typename T, typename F>
std::function<std::function<void()>()> streamCall(F f)
{
    static_assert(std::is_same_v<std::invoke_result_t<F&>, Stream<T>>);
    return [f] {
        auto stream = std::make_shared<Stream<T>>(f());
        return std::function<void()>([stream] {
            const auto event = std::make_shared<FirstEvent>();
            const StreamSubscription subscription
                = stream->listen([event](const T&) { event->item = true; }, firstFailureOf(event), firstEndOf(event));
            awaitFirstEvent(event);
        });
    };
}

template <typename R, typename F>
AsyncCall asyncCall(F f)
{
    static_assert(std::is_same_v<std::invoke_result_t<F&>, QCoro::Task<R>>);
    return {[f] { (void)awaitTask(f()); }};
}

// The dispatch exports that carried the function, in call order.
inline QStringList dispatchesOf(int functionId)
{
    QStringList kinds;
    for (const auto& value : LocalCore::trace()) {
        const QJsonObject event = value.toObject();
        const QString name = event.value("name").toString();
        if ((name == QLatin1String("dispatch_call_sync") || name == QLatin1String("dispatch_call"))
            && event.value("args").toArray().at(0).toInt() == functionId) {
            kinds << name;
        }
    }
    return kinds;
}

// Runs one operation with a panic fault armed for its function id: the fault
// text proves that the call went to that id; the trace gives the call kind.
inline void check(const Operation& op)
{
    const QByteArray context = op.name.toUtf8();
    const QString stopText = QStringLiteral("answered by the test");
    LocalCore::reset();
    LocalCore::fault(op.function.id, QStringLiteral("panic"), stopText);
    const bool isSync = op.call.index() == 0;
    const bool isStream = op.call.index() == 1;
    try {
        if (isStream) {
            const auto waitFirst = std::get<1>(op.call)();
            waitFirst();
        } else if (isSync) {
            std::get<0>(op.call)();
        } else {
            std::get<2>(op.call).run();
        }
        QFAIL(context + " was not answered by the armed fault");
    } catch (const PanicError& e) {
        QVERIFY2(e.message() == stopText, context + ": " + e.message().toUtf8());
    }
    QVERIFY2(dispatchesOf(op.function.id)
                 == QStringList{isSync ? QStringLiteral("dispatch_call_sync") : QStringLiteral("dispatch_call")},
             context + ": " + dispatchesOf(op.function.id).join(' ').toUtf8());

    const QByteArray received = LocalCore::lastArgs(op.function.id);
    if (!isStream) {
        QVERIFY2(received == op.args, context + " sent " + received.toHex(' ') + ", expected " + op.args.toHex(' '));
        return;
    }
    // A stream's arguments end with its sink: the port number as decimal text.
    QVERIFY2(received.startsWith(op.args),
             context + " sent " + received.toHex(' ') + ", expected first " + op.args.toHex(' '));
    const QByteArray sink = received.mid(op.args.size());
    QVERIFY2(sink.size() > 4 && qFromLittleEndian<int32_t>(sink.constData()) == sink.size() - 4,
             context + ": sink " + sink.toHex(' '));
    bool isNumber = false;
    sink.mid(4).toLongLong(&isNumber);
    QVERIFY2(isNumber, context + ": sink " + sink.mid(4));
}

// A fresh core object of the handle's type, owned by the test.
template <CoreHandleType H>
H testHandle()
{
    return CoreCalls::sync<H>(fn::Test_makeHandle, int32_t(H::kind));
}

} // namespace mervanta::test
