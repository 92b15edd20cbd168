// The bindings against the real local core library over real bytes: start-up
// handshake, synchronous, asynchronous and stream calls, reply actions,
// handles and the reverse request channel. The bindings initialise once per
// process, so start-up is checked in initTestCase.

#include "api/errors/completer_dropped_error.h"
#include "api/errors/core_error.h"
#include "api/errors/disposed_handle_error.h"
#include "api/errors/generic_error.h"
#include "api/errors/panic_error.h"
#include "api/errors/state_error.h"
#include "api/errors/unsupported_message_error.h"
#include "api/handles/handle_types.h"
#include "api/startup/completer_handler.h"
#include "api/startup/core_log.h"
#include "api/startup/core_message_handler.h"
#include "api/startup/messaging_app_init.h"
#include "api/transport/binding_entry_point.h"
#include "api/transport/callback_tokens.h"
#include "api/transport/core_calls.h"
#include "api/transport/native_bindings.h"
#include "tests/support/await_task.h"
#include "tests/support/local_core.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_configuration.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <dlfcn.h>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalCore;
using mervanta::test::RawBytes;
using mervanta::test::spinUntil;

namespace {
// Names of the start-up callbacks in the order they ran. init() leaves this list alone and the
// reverse request tests add to it, so its exact content can be checked only in initTestCase.
QStringList g_callbacks;
// Texts of failures that reached the uncaught-error hook, which initTestCase installs. init()
// empties it, so a test sees just its own entries.
QStringList g_uncaught;

// Start-up callback that records its call and hands over the fixed test configuration. Because the
// configuration is fixed, initTestCase can compare the bytes the core received with a known
// encoding.
QCoro::Task<AppConfiguration> recordingAppCfg()
{
    g_callbacks << QStringLiteral("getAppCfg");
    co_return test::testConfiguration();
}

QCoro::Task<void> recordingInitProviders(ProvidersRegistry)
{
    g_callbacks << QStringLiteral("initProviders");
    // With no result to return, this co_return is what makes the function a coroutine; without it
    // the body would end without producing the task.
    co_return;
}

// An argument whose writer fails with something that is not a binding error.
struct FailingArgument {};

// Gives an empty array when the event has no "args", so callers can loop over the result without a
// check.
QJsonArray args(const QJsonObject& event)
{
    return event.value("args").toArray();
}

// The traced events with one of the given names, as "name[args]".
QStringList events(const QStringList& names)
{
    QStringList out;
    for (const auto& value : LocalCore::trace()) {
        const QJsonObject event = value.toObject();
        const QString name = event.value("name").toString();
        if (names.contains(name)) {
            QStringList parts;
            for (const auto& arg : args(event)) {
                // JSON numbers are doubles. Seventeen significant digits keep whole numbers such
                // as ids and sizes free of an exponent, so a capacity of 1000 reads "1000" and can
                // be matched as plain text.
                parts << (arg.isString() ? arg.toString()
                          : arg.isBool() ? (arg.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                         : QString::number(arg.toDouble(), 'g', 17));
            }
            out << name + QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
        }
    }
    return out;
}

// Turns hex text into the raw bytes of one scripted stream item. The first byte is a tag: 00
// carries a value, 01 an error and 02 closes the stream. "0005000000" is therefore the int32 value
// 5 in little-endian order.
QByteArray scriptItem(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Reads one counter from the core's handle statistics, such as "retains" for "VideoDevice". A
// missing entry reads as 0, so a type that has not been counted yet needs no special case.
int handleCount(const char* kind, const char* suffix)
{
    return LocalCore::handles().value(kind).toObject().value(suffix).toInt();
}

// The sink port number of the latest stream call (its last argument).
int64_t lastSinkPort(int function)
{
    const QByteArray bytes = LocalCore::lastArgs(function);
    // The sink text is the last argument: scan back to a count that covers the tail.
    for (int start = int(bytes.size()) - 4; start >= 0; --start) {
        // With the port text "123" the tail is 03 00 00 00 31 32 33. Starts 3, 2 and 1 read huge
        // counts that do not fit; start 0 reads 3, and 0 + 4 + 3 equals the size of 7, so the text
        // after it is parsed.
        const int32_t count = qFromLittleEndian<int32_t>(bytes.constData() + start);
        if (count > 0 && start + 4 + count == bytes.size()) {
            bool ok = false;
            const int64_t port = bytes.mid(start + 4).toLongLong(&ok);
            // A chance match on the length alone is not enough: the tail must also parse as a
            // number, otherwise the scan goes on towards the front.
            if (ok) {
                return port;
            }
        }
    }
    // Zero means no sink was found, which includes arguments shorter than the four bytes of a
    // count. streamItemThenErrorThenEnd checks for it before using the port.
    return 0;
}
} // namespace

// Lets FailingArgument be passed like a normal argument while its write always throws a
// std::runtime_error. That exception is outside the binding error types, which is what
// syncAbortBeforeDispatch needs to reach the conversion into a PanicError.
template <>
struct mervanta::Codec<FailingArgument> {
    static constexpr qsizetype minSize = 0;
    static void write(ArgumentBuffer&, const FailingArgument&) { throw std::runtime_error("writer broke"); }
};

// Qt Test runs the private slots in declaration order, with initTestCase before all others and
// init() before each test and each data row. Every later test relies on the start-up done once in
// initTestCase. Most tests follow one pattern: make a call or post a request, let the core and the
// event loop settle, then compare the trace, the responses or the uncaught failures.
class CoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installed before anything else so that a failure raised during start-up is also
        // recorded; the last check of this function requires the list to be empty.
        setUncaughtErrorHandler([](std::exception_ptr e) { g_uncaught << failureText(e); });

        // Before start-up every operation fails with the not-initialised state error.
        try {
            CoreLog::log(QStringLiteral("UI.navigation"), LogFilter::debug, QStringLiteral("early"));
            QFAIL("log before start-up succeeded");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QStringLiteral("The core library bindings have not been initialised"));
        }
        // A stream call made too early throws from the call itself rather than giving back a
        // stream that reports the error later.
        QVERIFY_THROWS_EXCEPTION(StateError, (void)CoreCalls::stream<int32_t>(fn::Test_streamCounter, int32_t(1)));

        awaitTask(messagingAppInit(&recordingAppCfg, &recordingInitProviders));
        QVERIFY(BindingEntryPoint::instance().isInitialized());
        // Lets the core finish its work before the trace is read, so that the two start-up
        // responses are part of the compared order.
        LocalCore::waitIdle();

        // The handshake: configuration first, then providers, then completion.
        QCOMPARE(g_callbacks, QStringList({"getAppCfg", "initProviders"}));
        const QStringList order = LocalCore::traceNames().filter(
            QRegularExpression("^(api_content_hash|store_post_message_function|init_native_api|messaging_host_.*|"
                               "dispatch_call_sync)$"));
        // The content hash is checked before anything is registered, and the port is handed over
        // before the app init that sends requests to it. The one dispatch_call_sync lies before
        // the i64 response because the configuration must be converted by the core before its
        // result can be answered.
        QCOMPARE(order, QStringList({"api_content_hash", "store_post_message_function", "init_native_api",
                                     "messaging_host_init_port", "messaging_host_app_init", "dispatch_call_sync",
                                     "messaging_host_response_i64", "messaging_host_response_void"}));
        const QStringList initPort = events({"messaging_host_init_port"});
        QCOMPARE(initPort.size(), 1);
        // Only the last two arguments are pinned: the port of the main context's message handler
        // and the flag true.
        QVERIFY2(initPort[0].endsWith(QStringLiteral(",%1,true]").arg(CoreMessageHandler::forMainContext().nativePort())),
                 qPrintable(initPort[0]));
        // The completer id handed over is startIndex-shaped: a multiple of 2^31.
        const QJsonArray appInit = args(LocalCore::trace().at(LocalCore::traceNames().indexOf("messaging_host_app_init")).toObject());
        const QJsonValue completerId = appInit.at(2);
        // The trace may hold the id as text or as a number. The number form loses nothing here,
        // since a multiple of 2^31 below 2^62 has at most 31 significant bits and a double holds
        // 53.
        const qint64 id = completerId.isString() ? completerId.toString().toLongLong() : qint64(completerId.toDouble());
        QCOMPARE(id % (qint64(1) << 31), qint64(0));

        // Function 129 received the configuration byte for byte.
        const QByteArray sent = LocalCore::lastArgs(fn::AppConfiguration_intoNative.id);
        // Pins the size of the PEM fixture first, so that a changed fixture shows up here and not
        // as a long difference in the byte comparison below.
        QCOMPARE(test::dummyPem().size(), 1423);
        // Compared as hex so that a mismatch prints readable text for binary data.
        QCOMPARE(sent.toHex(), test::testConfigurationBytes().toHex());
        const QJsonArray responses = LocalCore::responses();
        QCOMPARE(responses.size(), 2);
        // The configuration callback is answered with the integer its conversion gave, the
        // providers callback with no value, in the order the callbacks ran.
        QCOMPARE(responses[0].toObject().value("kind").toString(), QStringLiteral("i64"));
        QCOMPARE(responses[1].toObject().value("kind").toString(), QStringLiteral("void"));
        QVERIFY(g_uncaught.isEmpty());
    }

    // Runs before each test and each data row. Dropping the recorded trace and responses lets
    // tests compare exact lists and counts, without traces of start-up or of an earlier test.
    void init()
    {
        LocalCore::reset();
        g_uncaught.clear();
    }

    // Shows that the bindings and the entry point hold the same loaded module, so state set up
    // through one handle is seen through the other.
    void secondHandleIsTheLoadedModule()
    {
        const QString path = BindingEntryPoint::instance().library()->loadedPath();
        QCOMPARE(path, LocalCore::libraryPath());
        // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the
        // process. The handle equals the earlier ones for the same module, and it adds a reference
        // that the dlclose below gives back.
        void* again = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(again != nullptr);
        QCOMPARE(NativeBindings::instance().handle(), again);
        QCOMPARE(BindingEntryPoint::instance().library()->nativeHandle(), again);
        dlclose(again);
    }

    void secondInitialisationFails()
    {
        QVERIFY_THROWS_EXCEPTION(StateError, BindingEntryPoint::instance().initialize());
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(messagingAppInit(&recordingAppCfg, &recordingInitProviders)));
        // init() emptied the trace, so an entry here could come only from the attempts above. Both
        // must fail before the post function is registered a second time.
        QVERIFY(!LocalCore::traceNames().contains("store_post_message_function"));
    }

    // Pins how the argument buffer grows. It starts with 8 bytes, and dispatch_call_sync is traced
    // as function id, capacity and used length, so "hello" gives 8 and 5.
    void syncEchoAndBufferGrowth()
    {
        QCOMPARE(CoreCalls::sync<RawBytes>(fn::Test_echo, RawBytes{"hello"}).bytes, QByteArray("hello"));
        QCOMPARE(events({"byte_vector_new", "byte_vector_resize", "dispatch_call_sync", "free_sync_reply"}),
                 QStringList({"byte_vector_new[8]", QStringLiteral("dispatch_call_sync[%1,8,5]").arg(fn::Test_echo.id), "free_sync_reply[]"}));

        LocalCore::reset();
        // The eight bytes of an int64 end as length 8, yet the expected capacity is 16: this write
        // grows the buffer although the value alone would fit into the first 8 bytes.
        QCOMPARE(CoreCalls::sync<int64_t>(fn::Test_echo, int64_t(-5)), int64_t(-5));
        QCOMPARE(events({"byte_vector_new", "byte_vector_resize", "dispatch_call_sync", "free_sync_reply"}),
                 QStringList({"byte_vector_new[8]", "byte_vector_resize[8,16]", QStringLiteral("dispatch_call_sync[%1,16,8]").arg(fn::Test_echo.id),
                              "free_sync_reply[]"}));

        LocalCore::reset();
        // A call without arguments still allocates the initial buffer and sends it with length 0,
        // and the echoed reply is empty.
        QCOMPARE(CoreCalls::sync<RawBytes>(fn::Test_echo).bytes, QByteArray());
        QCOMPARE(events({"byte_vector_new", "byte_vector_resize", "dispatch_call_sync"}),
                 QStringList({"byte_vector_new[8]", QStringLiteral("dispatch_call_sync[%1,8,0]").arg(fn::Test_echo.id)}));

        LocalCore::reset();
        const QByteArray big(1000, 'z');
        QCOMPARE(CoreCalls::sync<RawBytes>(fn::Test_echo, RawBytes{big}).bytes, big);
        // Raw bytes grow the buffer once, straight from 8 to the needed 1000, instead of doubling
        // step by step.
        QCOMPARE(events({"byte_vector_resize", "dispatch_call_sync"}),
                 QStringList({"byte_vector_resize[8,1000]", QStringLiteral("dispatch_call_sync[%1,1000,1000]").arg(fn::Test_echo.id)}));
    }

    // Each row sets the kind of faulty reply, the action number and the resulting error text. The
    // action counts only for "action" replies: 7 is unknown to the bindings, while 2 means a
    // closed stream.
    void syncFailures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("panic") << "panic" << 0 << "PanicError(core fell over)";
        QTest::newRow("action 7") << "action" << 7 << "UnsupportedMessageError(Unsupported message (action=7))";
        QTest::newRow("close") << "action" << 2 << "StreamClosedSignal(Stream closed)";
        // The expected text lists the raw reply: tag 1, the length 14 as a little-endian int32,
        // then the 14 characters of "core fell over". Without an error decoder the bytes are shown
        // as they came.
        QTest::newRow("error without decoder")
            << "error" << 0
            << "GenericError(Error reply for an operation that has no error decoder: [1, 14, 0, 0, 0, 99, 111, 114, "
               "101, 32, 102, 101, 108, 108, 32, 111, 118, 101, 114])";
    }

    void syncFailures()
    {
        QFETCH(QString, reply);
        QFETCH(int, action);
        QFETCH(QString, expected);
        // The fault must be set before the call, since it decides how the core replies to this
        // function.
        LocalCore::fault(fn::Test_echo.id, reply, QStringLiteral("core fell over"), action);
        try {
            (void)CoreCalls::sync<RawBytes>(fn::Test_echo, RawBytes{"x"});
            QFAIL("the call succeeded");
        } catch (const MervantaError& e) {
            QCOMPARE(e.toString(), expected);
        }
        // The reply is freed in every case.
        QCOMPARE(events({"dispatch_call_sync", "free_sync_reply"}),
                 QStringList({QStringLiteral("dispatch_call_sync[%1,8,1]").arg(fn::Test_echo.id), "free_sync_reply[]"}));
    }

    // The first argument is written without trouble and the second throws, so the call fails while
    // the buffer is half filled. The foreign exception comes out as a PanicError, and nothing may
    // have been dispatched or freed as a reply.
    void syncAbortBeforeDispatch()
    {
        try {
            (void)CoreCalls::sync<Unit>(fn::Test_echo, int32_t(1), FailingArgument{});
            QFAIL("the call succeeded");
        } catch (const PanicError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("EXECUTE_SYNC_ABORT writer broke ")), qPrintable(e.message()));
            // The original text is followed by a stack trace whose form can differ, so either a
            // line break or a "#0" is accepted.
            QVERIFY(e.message().contains(QLatin1Char('\n')) || e.message().contains(QStringLiteral("#0")));
        }
        QCOMPARE(events({"dispatch_call_sync", "free_sync_reply"}), QStringList());
    }

    void asyncCall()
    {
        QCOMPARE(awaitTask(CoreCalls::async<RawBytes>(fn::Test_asyncEcho, RawBytes{"later"})).bytes, QByteArray("later"));
        QCOMPARE(events({"dispatch_call"}), QStringList({QStringLiteral("dispatch_call[%1,8,5]").arg(fn::Test_asyncEcho.id)}));
        // Taken after the first call has completed, so its own reply port is no longer counted and
        // the number can serve as the baseline for the failing call.
        const qsizetype openPorts = PortRegistry::openCount();
        LocalCore::fault(fn::Test_asyncEcho.id, QStringLiteral("panic"), QStringLiteral("async boom"));
        QVERIFY_THROWS_EXCEPTION(PanicError, awaitTask(CoreCalls::async<RawBytes>(fn::Test_asyncEcho, RawBytes{"x"})));
        QCOMPARE(PortRegistry::openCount(), openPorts); // the single-use reply port is closed
    }

    // Scripts a value, an error and another value. An error ends the stream: the listener sees 5,
    // then the error, then done, and the 6 that follows is not delivered.
    void streamItemThenErrorThenEnd()
    {
        // The middle item is tag 01, the length 3 and the bytes 62 61 64, which spell "bad"; it
        // arrives as CoreError(bad).
        const QList<QByteArray> script = {scriptItem("0005000000"), scriptItem("0103000000626164"),
                                          scriptItem("0006000000")};
        QStringList seen;
        auto subscription = CoreCalls::stream<int32_t>(fn::Test_streamScript, script).listen(
            [&](int32_t v) { seen << QString::number(v); },
            [&](std::exception_ptr e) {
                try {
                    std::rethrow_exception(e);
                } catch (const MervantaError& error) {
                    seen << error.toString();
                }
            },
            [&] { seen << QStringLiteral("done"); });
        QVERIFY(spinUntil([&] { return seen.contains("done"); }));
        // Gives a wrongly delivered third item the time to arrive, so that the exact comparison
        // below would catch it.
        LocalCore::waitIdle();
        QCoreApplication::processEvents();
        QCOMPARE(seen, QStringList({"5", "CoreError(bad)", "done"}));
        // The sink's port is closed: a later post to it is refused.
        const int64_t sink = lastSinkPort(fn::Test_streamScript.id);
        QVERIFY(sink != 0);
        QVERIFY(!PortRegistry::isOpen(sink));
        MessagingNativeObject item{};
        item.type = MessagingNativeType_TypedData;
        // A well-formed item with the value 7, so the post can be refused only because of the
        // closed port and not because of its content.
        const uint8_t bytes[] = {0, 7, 0, 0, 0};
        item.value.as_typed_data = {MessagingTypedDataType_Uint8, 5, bytes};
        QVERIFY(!PortRegistry::postMessage(sink, &item));
        QVERIFY(g_uncaught.isEmpty());
    }

    // The item 02 closes the stream before any value, so first() has nothing to return. With 00
    // before it there is a value without content, which is enough for Done.
    void streamClosedWithoutItems()
    {
        try {
            awaitTask(CoreCalls::stream<int32_t>(fn::Test_streamScript, QList<QByteArray>{scriptItem("02")}).first());
            QFAIL("first() of an empty stream succeeded");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QStringLiteral("No element"));
        }
        QCOMPARE(awaitTask(CoreCalls::stream<Done>(fn::Test_streamScript, QList<QByteArray>{scriptItem("00"), scriptItem("02")}).first()),
                 Done{});
        // A decoding failure ends the stream with that failure.
        QVERIFY_THROWS_EXCEPTION(
            DecodeError, awaitTask(CoreCalls::stream<int32_t>(fn::Test_streamScript, QList<QByteArray>{scriptItem("0001")}).first()));
    }

    // Cancelling is local: it closes the sink port, and the core learns of it when its next post
    // is refused. The trace must therefore stay empty after the reset.
    void cancellingCallsNothingInTheCore()
    {
        QList<int64_t> items;
        auto subscription = CoreCalls::stream<int64_t>(fn::Test_streamCounter, int32_t(1000000)).listen([&](int64_t v) { items << v; });
        // Waits for a first item so that the core is known to be producing when the stream is
        // cancelled.
        QVERIFY(spinUntil([&] { return !items.isEmpty(); }));
        const int64_t sink = lastSinkPort(fn::Test_streamCounter.id);
        LocalCore::reset();
        subscription.cancel();
        // Checked straight after cancel(), without running the event loop, so the port must be
        // closed by the time cancel() returns.
        QVERIFY(!PortRegistry::isOpen(sink));
        LocalCore::waitIdle(); // the core stops producing once its posts are refused
        QCoreApplication::processEvents();
        QCOMPARE(LocalCore::traceNames(), QStringList());
        // Fewer items than the million asked for shows that the stream was cut off and did not
        // simply run to its end.
        QVERIFY(items.size() < 1000000);
        // Items stay in order.
        for (qsizetype i = 0; i < items.size(); ++i) {
            // The counter starts at 0, so each item equals its index; this would also reveal a
            // lost or repeated item.
            QCOMPARE(items[i], int64_t(i));
        }
    }

    void streamDispatchFailureEndsTheStream_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("panic") << "panic" << "PanicError(no stream today)";
        QTest::newRow("error") << "error"
                               << "GenericError(Error reply for an operation that has no error decoder: [1, 15, 0, 0, 0, "
                                  "110, 111, 32, 115, 116, 114, 101, 97, 109, 32, 116, 111, 100, 97, 121])";
    }

    // A failed dispatch is not thrown from the stream call. It reaches the listener as one error
    // followed by done, the sink port is closed, and the uncaught-error hook stays unused because
    // the listener received the failure.
    void streamDispatchFailureEndsTheStream()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        LocalCore::fault(fn::Test_streamCounter.id, reply, QStringLiteral("no stream today"));
        QStringList seen;
        auto subscription = CoreCalls::stream<int64_t>(fn::Test_streamCounter, int32_t(3)).listen(
            [&](int64_t v) { seen << QString::number(v); },
            [&](std::exception_ptr e) {
                try {
                    std::rethrow_exception(e);
                } catch (const MervantaError& error) {
                    seen << error.toString();
                }
            },
            [&] { seen << QStringLiteral("done"); });
        QVERIFY(spinUntil([&] { return seen.contains("done"); }));
        QCOMPARE(seen, QStringList({expected, "done"}));
        QVERIFY(!PortRegistry::isOpen(lastSinkPort(fn::Test_streamCounter.id)));
        QVERIFY(g_uncaught.isEmpty());
    }

    // The stream is destroyed at the end of its block without a listener, so the dispatch failure
    // has nobody to go to and must reach the hook.
    void streamDispatchFailureAfterCancelIsUncaught()
    {
        LocalCore::fault(fn::Test_streamCounter.id, QStringLiteral("panic"), QStringLiteral("nobody listens"));
        { auto dropped = CoreCalls::stream<int64_t>(fn::Test_streamCounter, int32_t(3)); }
        LocalCore::waitIdle();
        QVERIFY(spinUntil([&] { return !g_uncaught.isEmpty(); }));
        // The hook records the bare message, unlike toString(), which would put the type name
        // before it.
        QCOMPARE(g_uncaught, QStringList({"nobody listens"}));
    }

    // Each borrow retains the handle once for the core, and the application's own reference is
    // released once when the handle goes out of scope. The two borrowed references do not show up
    // as counted releases, yet no object is live at the end, so the core drops them itself.
    void handlesBorrowedTwiceRetainTwiceReleaseOnce()
    {
        // Counters are compared as differences from a baseline, so handles used by earlier tests
        // do not matter.
        const int retainsBefore = handleCount("retains", "VideoDevice");
        const int releasesBefore = handleCount("releases", "VideoDevice");
        {
            const VideoDevice device = CoreCalls::sync<VideoDevice>(fn::Test_makeHandle, int32_t(25));
            QCOMPARE(device.sizeHint(), 64);
            CoreCalls::sync<Unit>(fn::Test_takeHandle, device);
            CoreCalls::sync<Unit>(fn::Test_takeHandle, device);
            QCOMPARE(handleCount("retains", "VideoDevice") - retainsBefore, 2);
            QCOMPARE(handleCount("releases", "VideoDevice") - releasesBefore, 0);
        }
        QCOMPARE(handleCount("retains", "VideoDevice") - retainsBefore, 2);
        QCOMPARE(handleCount("releases", "VideoDevice") - releasesBefore, 1);
        QCOMPARE(LocalCore::handles().value("live").toInt(), 0);
    }

    // Passing Owned gives the application's reference to the core, so leaving the scope must not
    // release it: the release count stays unchanged and the object is still gone.
    void ownedVideoDeviceCannotBeUsedAgain()
    {
        const int releasesBefore = handleCount("releases", "VideoDevice");
        {
            const VideoDevice device = CoreCalls::sync<VideoDevice>(fn::Test_makeHandle, int32_t(25));
            CoreCalls::sync<Unit>(fn::Test_takeHandle, Owned{device});
            QVERIFY(device.isMoved());
            LocalCore::reset();
            // Every way of using a moved handle fails with the same error: borrowed, owned, as a
            // stream argument and in an asynchronous call. Being a binding error, it passes
            // through unchanged instead of turning into a PanicError.
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, CoreCalls::sync<Unit>(fn::Test_takeHandle, device));
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, CoreCalls::sync<Unit>(fn::Test_takeHandle, Owned{device}));
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, (void)CoreCalls::stream<Done>(fn::Test_streamScript, device));
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, awaitTask(CoreCalls::async<RawBytes>(fn::Test_asyncEcho, device)));
            // Nothing was dispatched for the failed uses.
            QCOMPARE(events({"dispatch_call_sync", "dispatch_call"}), QStringList());
        }
        QCOMPARE(handleCount("releases", "VideoDevice") - releasesBefore, 0);
        QCOMPARE(LocalCore::handles().value("live").toInt(), 0);
    }

    // A later argument that cannot be written gives back what the earlier
    // handle arguments took: the borrowed handle's reference for the core
    // library is dropped and the moved handle is the application's again.
    void failedWriteGivesBackEarlierHandles()
    {
        const int retainsBefore = handleCount("retains", "VideoDevice");
        const int releasesBefore = handleCount("releases", "VideoDevice");
        {
            const VideoDevice borrowed = CoreCalls::sync<VideoDevice>(fn::Test_makeHandle, int32_t(25));
            const VideoDevice owned = CoreCalls::sync<VideoDevice>(fn::Test_makeHandle, int32_t(25));
            const VideoDevice gone = CoreCalls::sync<VideoDevice>(fn::Test_makeHandle, int32_t(25));
            // Uses up the third handle first, so that it can serve as the argument that fails
            // below.
            CoreCalls::sync<Unit>(fn::Test_takeHandle, Owned{gone});
            // The order of the arguments matters: the borrowed handle is retained and the second
            // one taken before the third fails, so there is something to give back.
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError,
                                     CoreCalls::sync<Unit>(fn::Test_takeHandle, borrowed, Owned{owned}, Owned{gone}));
            // One retain and one release: the borrow made for the failed call was undone. The
            // earlier move of the third handle added to neither count.
            QCOMPARE(handleCount("retains", "VideoDevice") - retainsBefore, 1);
            QCOMPARE(handleCount("releases", "VideoDevice") - releasesBefore, 1);
            QVERIFY(!owned.isMoved());
            // Both are still usable.
            CoreCalls::sync<Unit>(fn::Test_takeHandle, borrowed);
            CoreCalls::sync<Unit>(fn::Test_takeHandle, Owned{owned});
            QVERIFY(owned.isMoved());
        }
        QCOMPARE(LocalCore::handles().value("live").toInt(), 0);
    }

    // Rows differ only in the level; the row names are labels and are not sent. Levels travel as a
    // little-endian int32, so error, with the value 4, becomes 04 00 00 00.
    void coreLogSendsTargetLevelAndMessage_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("levelBytes");
        QTest::newRow("error") << int(LogFilter::error) << QByteArray::fromHex("04000000");
        QTest::newRow("call event") << int(LogFilter::info) << QByteArray::fromHex("02000000");
        QTest::newRow("navigation") << int(LogFilter::debug) << QByteArray::fromHex("01000000");
    }

    void coreLogSendsTargetLevelAndMessage()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, levelBytes);
        CoreLog::log(QStringLiteral("UI.error"), LogFilter(level), QStringLiteral("a|b|{}"));
        // The expected bytes are the length 8 and "UI.error", the level, then the length 6 and the
        // message. Separators and braces in the message arrive unchanged, so it is not treated as
        // a format.
        QCOMPARE(LocalCore::lastArgs(fn::Core_log.id).toHex(),
                 (QByteArray::fromHex("08000000") + "UI.error" + levelBytes + QByteArray::fromHex("06000000") + "a|b|{}")
                     .toHex());
    }

    // A request is a list of [namespace, function], a payload and, if an answer is wanted, a
    // response id. The answer carries the same id, which lets the core match it to its request.
    void reverseRequestsAreAnswered()
    {
        // A "completer" request with a response id is answered with the integer 0.
        QVERIFY(LocalCore::postRequest(QJsonArray{QJsonArray{"completer", "complete"}, QJsonArray{12345, QJsonValue()}, 77}));
        QCoreApplication::processEvents();
        QVERIFY(spinUntil([] { return LocalCore::responses().size() == 1; }));
        QCOMPARE(LocalCore::responses()[0].toObject().value("kind").toString(), QStringLiteral("i64"));
        QCOMPARE(LocalCore::responses()[0].toObject().value("id").toInt(), 77);
        QCOMPARE(LocalCore::responses()[0].toObject().value("value").toInt(), 0);

        // A configuration request answers with the conversion's integer; providers with no value.
        const qint64 cfgToken = CallbackTokens::tokenFor(&recordingAppCfg);
        const qint64 providersToken = CallbackTokens::tokenFor(&recordingInitProviders);
        // Drops the first answer, so that the wait below counts just the two new ones.
        LocalCore::reset();
        QVERIFY(LocalCore::postRequest(QJsonArray{QJsonArray{"init", "getAppCfg"}, cfgToken, 80}));
        QVERIFY(LocalCore::postRequest(QJsonArray{QJsonArray{"init", "initProviders"}, providersToken, 81}));
        QVERIFY(spinUntil([] { return LocalCore::responses().size() == 2; }));
        QCOMPARE(LocalCore::responses()[0].toObject().value("kind").toString(), QStringLiteral("i64"));
        QCOMPARE(LocalCore::responses()[1].toObject().value("kind").toString(), QStringLiteral("void"));
        QCOMPARE(LocalCore::responses()[1].toObject().value("id").toInt(), 81);
        QVERIFY(g_uncaught.isEmpty());
    }

    void reverseRequestsWithoutAnswer()
    {
        // Two elements: handled, never answered. Not a list, or a third element
        // that is not an integer: neither answer nor print. Null: ignored.
        QVERIFY(LocalCore::postRequest(QJsonArray{QJsonArray{"completer", "complete"}, QJsonArray{999, QJsonValue()}}));
        QVERIFY(LocalCore::postRequest(QJsonValue(QStringLiteral("hello"))));
        QVERIFY(LocalCore::postRequest(QJsonArray{QJsonArray{"completer", "complete"}, QJsonArray{1, QJsonValue()}, "x"}));
        QVERIFY(LocalCore::postRequest(QJsonValue()));
        // Must be static because a lambda used as a message handler is converted to a plain
        // function pointer and cannot capture. It outlives the call, hence the clear() after it.
        static QStringList printed;
        printed.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { printed << text; });
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        LocalCore::waitIdle();
        QCoreApplication::processEvents();
        // Restored before the checks: a failing QCOMPARE returns at once and would leave the
        // handler in place, and its report should go through the test's own handler.
        qInstallMessageHandler(previous);
        QCOMPARE(printed, QStringList());
        QCOMPARE(LocalCore::responses().size(), 0);
        QCOMPARE(g_uncaught.size(), 2); // the two malformed ones reach the error hook
    }

    // Each row holds a request, the debug line expected for it and the failure text. The debug
    // line shows the request as nested lists without quotes around strings, and the ids differ
    // from row to row.
    void reverseRequestFailures_data()
    {
        QTest::addColumn<QJsonArray>("request");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("failure");
        QTest::newRow("unknown namespace") << QJsonArray{QJsonArray{"weird", "thing"}, 1, 78}
                                           << "Error handling [[weird, thing], 1, 78]"
                                           << "Unknown namespace weird";
        QTest::newRow("unknown completer function") << QJsonArray{QJsonArray{"completer", "frob"}, 1, 79}
                                                    << "Error handling [[completer, frob], 1, 79]"
                                                    << "Unknown function frob";
        QTest::newRow("unknown init function") << QJsonArray{QJsonArray{"init", "frob"}, 1, 80}
                                               << "Error handling [[init, frob], 1, 80]" << "Unknown function frob";
        QTest::newRow("token names nothing") << QJsonArray{QJsonArray{"init", "getAppCfg"}, 987654321, 81}
                                             << "Error handling [[init, getAppCfg], 987654321, 81]"
                                             << "Callback token 987654321 names no function of the expected type";
        // A valid token, but for a function of another type than getAppCfg needs. The lookup must
        // check the type as well as the number, or the wrong kind of function would be called.
        const qint64 providersToken = CallbackTokens::tokenFor(&recordingInitProviders);
        QTest::newRow("token of another type")
            << QJsonArray{QJsonArray{"init", "getAppCfg"}, providersToken, 82}
            << QStringLiteral("Error handling [[init, getAppCfg], %1, 82]").arg(providersToken)
            << QStringLiteral("Callback token %1 names no function of the expected type").arg(providersToken);
        QTest::newRow("complete without id") << QJsonArray{QJsonArray{"completer", "complete"}, "nope", 83}
                                             << "Error handling [[completer, complete], nope, 83]"
                                             << "\"complete\" needs [id, value], got nope";
    }

    void reverseRequestFailures()
    {
        QFETCH(QJsonArray, request);
        QFETCH(QString, printed);
        QFETCH(QString, failure);
        // Has to come before the request. It also works as a check, since Qt Test fails the test
        // when the announced message does not appear.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(printed));
        QVERIFY(LocalCore::postRequest(request));
        QVERIFY(spinUntil([] { return LocalCore::responses().size() == 1; }));
        const QJsonObject answer = LocalCore::responses()[0].toObject();
        QCOMPARE(answer.value("kind").toString(), QStringLiteral("error"));
        // The error answer must carry the response id of the request, its third element.
        QCOMPARE(answer.value("id").toInt(), request.at(2).toInt());
        // After answering, the failure is raised again to the error hook.
        QCOMPARE(g_uncaught, QStringList({failure}));
    }

    // Covers the range of the first id and shows that a completer is settled once: whichever of
    // "complete" and "drop" comes first decides, and the other has no effect.
    void completerIdsStartShifted()
    {
        const int64_t start = CompleterHandler::startIndex();
        QCOMPARE(start % (int64_t(1) << 31), int64_t(0));
        QVERIFY(start >= 0);
        // The largest start is 2^62 - 2^31, so ids counted up from it stay far below the int64
        // limit.
        QVERIFY(start <= ((int64_t(1) << 31) - 1) << 31);
        // "complete" of a pending id completes it once; a later "drop" does nothing.
        auto [id, pending] = CompleterHandler::instance().create();
        // "complete" takes a list of id and value, while "drop" takes the bare id.
        CompleterHandler::instance().handle(QStringLiteral("complete"), NativeValue::List{NativeValue(id), NativeValue(QStringLiteral("v"))});
        CompleterHandler::instance().handle(QStringLiteral("drop"), NativeValue(id));
        QCOMPARE(awaitTask(std::move(pending)).toString(), QStringLiteral("v"));
        auto [dropId, dropped] = CompleterHandler::instance().create();
        // Ids are handed out one after another, so two completers created in a row differ by one.
        QCOMPARE(dropId, id + 1);
        CompleterHandler::instance().handle(QStringLiteral("drop"), NativeValue(dropId));
        // Comes after the drop and must not revive the completer, so awaiting it below still
        // throws.
        CompleterHandler::instance().handle(QStringLiteral("complete"), NativeValue::List{NativeValue(dropId), NativeValue()});
        try {
            awaitTask(std::move(dropped));
            QFAIL("a dropped completer completed");
        } catch (const CompleterDroppedError& e) {
            QCOMPARE(e.message(), QStringLiteral("Completer dropped on native side"));
        }
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it.
MERVANTA_TEST_GUILESS_MAIN(CoreTest)
#include "core_test.moc"
