// Ports, streams, completers and the uncaught-error hook, without the core
// library: messages are posted through the post-message function exactly as
// the core library posts them, from other threads.

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/async/stream.h"
#include "api/async/uncaught_error_hook.h"
#include "api/errors/core_error.h"
#include "api/errors/state_error.h"
#include "api/transport/callback_tokens.h"
#include "api/transport/native_value.h"
#include "api/transport/port_registry.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <thread>
#include <vector>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::spinUntil;

namespace {
// A typed-data message as the core library builds it.
struct BytesMessage {
    // Owns the memory that object points into, so it must stay unchanged and alive for as long as
    // object is in use.
    QByteArray bytes;
    MessagingNativeObject object{};
    explicit BytesMessage(QByteArray b) : bytes(std::move(b))
    {
        object.type = MessagingNativeType_TypedData;
        object.value.as_typed_data.type = MessagingTypedDataType_Uint8;
        object.value.as_typed_data.length = bytes.size();
        // The pointer is taken from the member, since the parameter b has already been moved from.
        object.value.as_typed_data.values = reinterpret_cast<const uint8_t*>(bytes.constData());
    }
};

QStringList g_streamUncaught;
void recordUncaught(std::exception_ptr failure)
{
    g_streamUncaught << failureText(failure);
}

QCoro::Task<int> failingTask()
{
    throw CoreError(QStringLiteral("escaped"));
    // Not reached; it makes the function a coroutine, so the exception is stored in the task
    // instead of leaving the call.
    co_return 0;
}

int tokenTarget(int x)
{
    return x;
}
int otherTarget(int x)
{
    return -x;
}
} // namespace

// In the stream tests StreamState is the producer's end, where items, errors and the close go in,
// and Stream is the consumer's end made from it. The cancel hook tells the producer that nobody is
// listening any more, so many tests count its calls.
class StreamTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before each test slot and cleanup after it, so failures recorded by one test
        // do not show up in the next.
        g_streamUncaught.clear();
        setUncaughtErrorHandler(&recordUncaught);
    }
    void cleanup() { setUncaughtErrorHandler(nullptr); }

    void nativeValueCopiesDeeply()
    {
        MessagingNativeObject ns{}, fn{}, inner{}, id{}, nul{};
        ns.type = MessagingNativeType_String;
        ns.value.as_string = "completer";
        fn.type = MessagingNativeType_String;
        fn.value.as_string = "complete";
        // Native arrays hold pointers to elements, so each element is a separate local that must
        // outlive the conversion below.
        MessagingNativeObject* pair[] = {&ns, &fn};
        inner.type = MessagingNativeType_Array;
        inner.value.as_array = {2, pair};
        id.type = MessagingNativeType_Int64;
        id.value.as_int64 = 7;
        nul.type = MessagingNativeType_Null;
        MessagingNativeObject* items[] = {&inner, &id, &nul};
        MessagingNativeObject outer{};
        outer.type = MessagingNativeType_Array;
        outer.value.as_array = {3, items};
        // The conversion descends into nested arrays: the inner pair becomes a list inside the
        // outer list of three.
        const NativeValue value = NativeValue::fromNative(&outer);
        QCOMPARE(value.toString(), QStringLiteral("[[completer, complete], 7, null]"));
        QVERIFY(value.list().at(1).isInteger());
        BytesMessage bytes(QByteArray::fromHex("0001ff"));
        // Bytes print as unsigned numbers, so ff gives 255 and not -1.
        QCOMPARE(NativeValue::fromNative(&bytes.object).toString(), QStringLiteral("[0, 1, 255]"));
    }

    void portsKeepOrderAndRefuseWhenClosed()
    {
        QList<int> received;
        const int64_t port = PortRegistry::open([&received](NativeValue&& message) {
            // The two bytes are packed into one number, thread * 256 + index: thread 2 with index
            // 5 gives 517. The cast to uint8_t matters because char may be signed and indexes from
            // 128 up would turn negative.
            received << int(uint8_t(message.bytes().at(0))) * 256 + int(uint8_t(message.bytes().at(1)));
        });
        // Two posting threads, each in order.
        auto poster = [port](int thread) {
            for (int i = 0; i < 200; ++i) {
                BytesMessage message(QByteArray(1, char(thread)) + QByteArray(1, char(i)));
                // The message is destroyed at the end of each pass while delivery happens later,
                // so postMessage has to take its own copy during the call.
                QVERIFY(PortRegistry::postMessage(port, &message.object));
            }
        };
        std::thread a(poster, 1), b(poster, 2);
        a.join();
        b.join();
        QVERIFY(spinUntil([&] { return received.size() == 400; }));
        // How the two threads interleave is not fixed, so the order is checked per thread after
        // unpacking: v / 256 is the thread, v % 256 the index.
        for (int thread : {1, 2}) {
            QList<int> mine;
            for (int v : received) {
                if (v / 256 == thread) {
                    mine << v % 256;
                }
            }
            QCOMPARE(mine.size(), 200);
            QVERIFY(std::is_sorted(mine.begin(), mine.end()));
        }
        // Queued before the close, handled after it: dropped.
        BytesMessage late(QByteArray::fromHex("0909"));
        QVERIFY(PortRegistry::postMessage(port, &late.object));
        PortRegistry::close(port);
        // After the close, posting reports false to the sender, as it does for a number that was
        // not opened here.
        QVERIFY(!PortRegistry::postMessage(port, &late.object));
        QVERIFY(!PortRegistry::postMessage(123, &late.object));
        // Gives the message queued before the close its chance to arrive; the count must stay at
        // 400.
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), 400);
    }

    void streamBuffersUntilListenedThenEndsAtFirstError()
    {
        auto state = StreamState<int>::create();
        bool cancelHookCalled = false;
        state->setCancelHook([&] { cancelHookCalled = true; });
        Stream<int> stream(state);
        // Nobody listens yet, so the two items and the error are held back in order.
        state->addItem(1);
        state->addItem(2);
        state->addError(std::make_exception_ptr(CoreError(QStringLiteral("bad"))));
        state->addItem(3); // after the end: ignored
        QStringList events;
        auto subscription = stream.listen([&](int v) { events << QString::number(v); },
                                          [&](std::exception_ptr e) { events << QStringLiteral("error:") + failureText(e); },
                                          [&] { events << QStringLiteral("done"); });
        QVERIFY(events.isEmpty()); // delivery never happens inside listen()
        QVERIFY(spinUntil([&] { return events.size() == 4; }));
        QCOMPARE(events, QStringList({"1", "2", "error:bad", "done"}));
        QVERIFY(!subscription.isActive());
        QVERIFY(!cancelHookCalled); // ended by its source, not cancelled
        // A plain stream can be listened to once, and a second attempt raises StateError even
        // after the stream has ended.
        QVERIFY_THROWS_EXCEPTION(StateError, (void)stream.listen([](int) {}));
    }

    void cancellingStopsDeliveryAndCallsTheHookOnce()
    {
        auto state = StreamState<int>::create();
        int hookCalls = 0;
        state->setCancelHook([&] { ++hookCalls; });
        QList<int> items;
        {
            // The temporary Stream is gone after this statement, yet delivery goes on: once
            // listened to, the subscription keeps the stream going.
            auto subscription = Stream<int>(state).listen([&](int v) { items << v; });
            state->addItem(1);
            // With an active listener and nothing held back, addItem delivers before it returns,
            // so no event loop is needed here.
            QCOMPARE(items, QList<int>({1}));
            subscription.pause();
            state->addItem(2);
            // While paused, item 2 is kept and not lost; it arrives after resume, once the loop
            // has run.
            QCOMPARE(items, QList<int>({1}));
            subscription.resume();
            QVERIFY(spinUntil([&] { return items.size() == 2; }));
        }
        // The subscription left its scope above, and its destructor cancelled the stream and
        // called the hook.
        QCOMPARE(hookCalls, 1);
        state->addItem(3);
        QCoreApplication::processEvents();
        QCOMPARE(items, QList<int>({1, 2}));
        // Dropping a stream nobody listened to cancels it as well.
        auto unheard = StreamState<int>::create();
        unheard->setCancelHook([&] { ++hookCalls; });
        { Stream<int> dropped(unheard); }
        // The counter is shared with the first stream, so 2 means one call for each.
        QCOMPARE(hookCalls, 2);
    }

    void cancelFromInsideItemCallback()
    {
        auto state = StreamState<int>::create();
        QList<int> items;
        // Declared ahead of listen because the callback captures it by reference. The callback
        // cannot run before the assignment, as listen does not deliver by itself.
        StreamSubscription subscription;
        subscription = Stream<int>(state).listen([&](int v) {
            items << v;
            // The subscription is cancelled while its own callback is running; item 2 must then be
            // dropped.
            subscription.cancel();
        });
        state->addItem(1);
        state->addItem(2);
        QCoreApplication::processEvents();
        QCOMPARE(items, QList<int>({1}));
    }

    void firstTakesOneItemAndFailsOnEmpty()
    {
        auto state = StreamState<int>::create();
        int hookCalls = 0;
        state->setCancelHook([&] { ++hookCalls; });
        state->addItem(5);
        state->addItem(6);
        // Both items are already waiting; first() returns 5 and 6 is discarded.
        QCOMPARE(awaitTask(Stream<int>(state).first()), 5);
        QCOMPARE(hookCalls, 1); // taking the first item cancels

        auto empty = StreamState<int>::create();
        // Closed without an item, so first() has no value to return and fails with StateError.
        empty->close();
        try {
            awaitTask(Stream<int>(empty).first());
            QFAIL("first() of an empty stream succeeded");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QStringLiteral("No element"));
        }

        auto failing = StreamState<int>::create();
        failing->addError(std::make_exception_ptr(CoreError(QStringLiteral("nope"))));
        // An error that arrives before any item is rethrown from first() with its original type.
        QVERIFY_THROWS_EXCEPTION(CoreError, awaitTask(Stream<int>(failing).first()));
    }

    void errorWithoutHandlerIsReportedUncaught()
    {
        auto state = StreamState<int>::create();
        bool done = false;
        // nullptr stands for no error callback; the failure then goes to the uncaught-error
        // handler.
        auto subscription = Stream<int>(state).listen([](int) {}, nullptr, [&] { done = true; });
        state->addError(std::make_exception_ptr(CoreError(QStringLiteral("lost"))));
        // The error ends the stream even without an error callback, and done has run by the time
        // addError returns.
        QVERIFY(done);
        QCOMPARE(g_streamUncaught, QStringList({"lost"}));
    }

    void broadcastSharesEvents()
    {
        auto state = StreamState<int>::create();
        bool sourceCancelled = false;
        state->setCancelHook([&] { sourceCancelled = true; });
        auto broadcast = Stream<int>(state).asBroadcast();
        QList<int> a, b;
        bool aDone = false;
        auto subA = broadcast.listen([&](int v) { a << v; }, nullptr, [&] { aDone = true; });
        auto subB = broadcast.listen([&](int v) { b << v; });
        state->addItem(1);
        // Cancelling one listener leaves the source and the other listener running: b stops at 1
        // while a goes on to 3.
        subB.cancel();
        state->addItem(2);
        // first() subscribes at the call, not when awaited, and a broadcast does not replay. Items
        // 1 and 2 are past, so it yields 3.
        auto firstTask = broadcast.first();
        state->addItem(3);
        QCOMPARE(awaitTask(std::move(firstTask)), 3);
        state->close();
        QCOMPARE(a, QList<int>({1, 2, 3}));
        QCOMPARE(b, QList<int>({1}));
        QVERIFY(aDone);
        // Neither subB's cancel, the finished first() nor the close counts as cancelling the
        // source.
        QVERIFY(!sourceCancelled);
        bool lateDone = false;
        // A listener that joins after the end gets no items but is still told that the stream is
        // done.
        auto late = broadcast.listen([](int) {}, nullptr, [&] { lateDone = true; });
        QVERIFY(spinUntil([&] { return lateDone; }));
    }

    void completerAndDetachedTasks()
    {
        auto completer = Completer<QString>::create();
        auto waiting = completer->wait();
        QVERIFY(!waiting.isReady());
        completer->complete(QStringLiteral("v"));
        // The first completion wins; a second one is ignored without an error.
        completer->complete(QStringLiteral("ignored"));
        QCOMPARE(awaitTask(std::move(waiting)), QStringLiteral("v"));
        // The wait lets go of its references exactly once.
        auto counted = Completer<int>::create();
        {
            auto pending = counted->wait();
            // The pending wait holds its own reference to the completer, so the count is above one
            // until the task is gone.
            QVERIFY(counted.use_count() > 1);
            counted->complete(3);
            QCOMPARE(awaitTask(std::move(pending)), 3);
        }
        QCOMPARE(counted.use_count(), 1);

        DetachedTask::start(failingTask());
        // failingTask does not suspend, so its exception has reached the handler by the time start
        // returns.
        QCOMPARE(g_streamUncaught, QStringList({"escaped"}));
    }

    void callbackTokensResolveOnlyToTheirType()
    {
        const int64_t token = CallbackTokens::tokenFor(&tokenTarget);
        // Asking again for the same function gives the same token, while another function of the
        // same signature gets a different one.
        QCOMPARE(CallbackTokens::tokenFor(&tokenTarget), token);
        QVERIFY(CallbackTokens::tokenFor(&otherTarget) != token);
        QVERIFY(CallbackTokens::resolve<int(int)>(token) == &tokenTarget);
        QCOMPARE(CallbackTokens::resolve<int(int)>(token)(3), 3);
        // A token resolved with the wrong signature gives nullptr, so a function cannot be called
        // through a mismatched type. An unknown token gives nullptr too.
        QVERIFY(CallbackTokens::resolve<void()>(token) == nullptr);
        QVERIFY(CallbackTokens::resolve<int(int)>(token + 1000) == nullptr);
    }
};

MERVANTA_TEST_GUILESS_MAIN(StreamTest)
#include "stream_test.moc"
