// Loads the built libmessaging.so as the application does and plays the
// application's side: the start-up handshake, calls of every kind, streams,
// faults, handles, the core log and the test-control channel.

#include "localcore/src/function_entry.h"
#include "tests/localcore/core_harness.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <thread>

namespace fn = localcore::fn;

namespace {

// Little-endian argument bytes, written as the bindings write them.
class Args {
public:
    // The integer writers copy the value's own memory, so the layout is little-endian only because
    // the machine is. i32(3) appends 03 00 00 00.
    Args& i32(int32_t v) { return raw(&v, 4); }
    Args& i64(int64_t v) { return raw(&v, 8); }
    Args& u64(uint64_t v) { return raw(&v, 8); }
    Args& byte(uint8_t v) { return raw(&v, 1); }
    // The prefix counts bytes, not characters: "abc" becomes 03 00 00 00 61 62 63, seven bytes,
    // and an empty text is four zero bytes.
    Args& text(const QByteArray& utf8)
    {
        i32(static_cast<int32_t>(utf8.size()));
        m_bytes += utf8;
        return *this;
    }
    Args& bytes(const QByteArray& b) { return text(b); }
    // A port travels as decimal text, not as an integer: sink(77) appends 02 00 00 00 37 37.
    Args& sink(int64_t port) { return text(QByteArray::number(port)); }
    Args& append(const QByteArray& b)
    {
        m_bytes += b;
        return *this;
    }
    QByteArray data() const { return m_bytes; }
    // Lets a chain of writers be passed straight to callSync or callAsync. Where the type is
    // deduced instead, as in a test-data row, the chain has to end in data().
    operator QByteArray() const { return m_bytes; }

private:
    // Returning the object itself is what lets the writers be chained, so the order of the calls
    // in a chain is the order of the fields on the wire.
    Args& raw(const void* p, int n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

// Spells out expected replies digit by digit: hex("0003000000616263") is the status byte 00, the
// length 3 and the text "abc".
QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// A sink port that no test reads: posts to it show a stream that ran.
constexpr int64_t kSilentSink = 424242;

// Its length also matters: configurationFunction adds it to the four length bytes to find the
// field that follows this text.
const QByteArray kApplicationId = "com.example.localcore-test";

// A record that the library accepts. The order of the writers is the wire order, so no line here
// can move. configurationFunction derives its broken records from this one, by changing one byte
// or dropping the last.
QByteArray appConfiguration(int32_t logFilter = 1)
{
    return Args()
        .text(kApplicationId)
        .byte(0)
        .text("5.0.139")
        .i32(logFilter)
        .byte(0)
        .byte(1)
        .text(R"({"certificateRevocationCheck": "disabled"})")
        .i32(1)
        .text("api.mervanta.example")
        .i32(1)
        .text(QByteArray("-----BEGIN CERTIFICATE-----\n") + QByteArray(64, 'A') + "\n-----END CERTIFICATE-----")
        .byte(0);
}

// Builds the nested lists of an expected message. Wrapped in QVariant, or placed inside another
// list, the result counts as one element.
QVariantList list(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}

// Keeps the order in which the library recorded its calls, so a test can check positions as well
// as names.
QJsonArray traceNames(const QJsonObject& trace)
{
    QJsonArray names;
    for (const QJsonValue& e : trace.value("events").toArray())
        names.append(e.toObject().value("name"));
    return names;
}

// A later match overwrites an earlier one, so the last call of that name wins. Without a match the
// object is empty, and its "args" then read as an empty array that differs from the non-empty ones
// expected.
QJsonObject lastEvent(const QJsonObject& trace, const QString& name)
{
    QJsonObject found;
    for (const QJsonValue& e : trace.value("events").toArray())
        if (e.toObject().value("name").toString() == name)
            found = e.toObject();
    return found;
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init() before each slot and each
// data row. The library is loaded once and keeps its state for the whole run, so a test that
// counts live handles compares with a baseline taken at its own start rather than with zero.
class LocalcoreLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void hashFromEnvironment();
    void exportsAreTheContract();
    void startupHandshake();
    void handshakeEndsWithDrop_data();
    void handshakeEndsWithDrop();
    void handshakeWaitsOnWorkerNotCaller();
    void reverseRequestFromControl();
    void responsesAreRecordedAndCopied();
    void syncEchoAndBufferGrowth_data();
    void syncEchoAndBufferGrowth();
    void asyncEchoPostsFromWorker();
    void streamScriptPostsInOrder();
    void streamStopsAtClosedPort_data();
    void streamStopsAtClosedPort();
    void streamCounter_data();
    void streamCounter();
    void faults_data();
    void faults();
    void badCallsArePanics_data();
    void badCallsArePanics();
    void handlesOfEveryType();
    void handleMisuseIsIgnored();
    void takeHandleDropsOneReference();
    void configurationFunction();
    void logWritesProfileFile();
    void controlChannel();
    void concurrentCallsAndReleases();

private:
    // Runs a handshake and answers it; returns the last message posted.
    QVariant runHandshake(bool failConfiguration, bool failProviders, int64_t completerId);

    // The same harness serves every slot; what it has loaded and opened outlives a single test.
    CoreHarness& h = CoreHarness::instance();
    // Holds the profile and service folders and deletes them when the test object goes, so the log
    // can be read back in any slot.
    QTemporaryDir m_dir;
    // The folder handed to the library through the environment; the tests that read logs/core.log
    // look below it.
    QString m_profile;
    // The port on which the library sends its own requests. It is zero until initTestCase has run,
    // which the handshake tests check before they wait on it.
    int64_t m_requestPort = 0;
};

// Runs once before everything else. If one of its checks fails, Qt Test runs none of the tests.
void LocalcoreLibraryTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_profile = m_dir.filePath("profile");
    // Both folders are named before the library is loaded, so it finds them in place however early
    // it reads them.
    qputenv("MERVANTA_PROFILE_DIR", m_profile.toUtf8());
    qputenv("MERVANTA_SERVICE_DIR", m_dir.filePath("service").toUtf8());
    QString error;
    QVERIFY2(h.load(&error), qPrintable(error));
    // Every test can run on its own: the post function and the request port
    // are in place from the start (startupHandshake hands them over again).
    h.storePostMessageFunction(CoreHarness::postFunction());
    m_requestPort = h.newPort();
    // The post address is zero here because the post function was handed over directly just above;
    // startupHandshake passes a real address.
    h.hostInitPort(1, 0, m_requestPort, true);
}

// The order counts. Waiting first lets jobs left by the previous test finish; after a reset alone
// they could still add to the fresh trace or post to ports that were just cleared. A failure here
// skips the test that would have followed.
void LocalcoreLibraryTest::init()
{
    QCOMPARE(h.command(R"({"cmd":"wait_idle"})").value("ok").toBool(), true);
    QCOMPARE(h.command(R"({"cmd":"reset"})").value("ok").toBool(), true);
    h.clearPorts();
}

void LocalcoreLibraryTest::hashFromEnvironment()
{
    // An unset variable and an empty one are treated alike. The separate run has to set the
    // variable to the value compared below.
    if (qEnvironmentVariableIsEmpty("LOCALCORE_API_HASH"))
        QSKIP("runs with LOCALCORE_API_HASH set (separate test)");
    QCOMPARE(h.apiContentHash(), int32_t{0x1234ABCD});
}

// Checks the exported names in both directions: each name of the contract must resolve, and an
// internal C++ symbol must not.
void LocalcoreLibraryTest::exportsAreTheContract()
{
    const char* names[] = {
        "api_content_hash", "store_post_message_function", "init_native_api", "byte_vector_new",
        "byte_vector_resize", "dispatch_call_sync", "dispatch_call", "free_sync_reply", "messaging_host_init_port",
        "messaging_host_app_init", "messaging_host_response_void", "messaging_host_response_i64",
        "messaging_host_response_utf8", "messaging_host_response_error", "localcore_control",
        "messaging_rendering_ui_surface_provider_register", "messaging_rendering_ui_surface_provider_allocate_callback",
#define HANDLE_NAMES(Type, Suffix) "handle_retain_" #Suffix, "handle_release_" #Suffix,
        MESSAGING_HANDLE_TYPES(HANDLE_NAMES)
#undef HANDLE_NAMES
    };
    // 17 functions are written out above, and each of the 33 handle types adds a retain and a
    // release, which makes 66. A new handle type changes this sum and the 33s in
    // handlesOfEveryType.
    QCOMPARE(std::size(names), size_t{17 + 66});
    for (const char* name : names)
        QVERIFY2(h.symbol(name), name);
    // Internals stay hidden.
    QVERIFY(!h.symbol("_ZN9localcore4Core8instanceEv"));
    // Only without the variable: when it is set, the library reports that value instead of the
    // contract's.
    if (qEnvironmentVariableIsEmpty("LOCALCORE_API_HASH"))
        QCOMPARE(h.apiContentHash(), int32_t{MESSAGING_API_CONTENT_HASH});
}

// Plays a whole start-up. The library asks for the configuration, then for the providers, and then
// completes; each request carries a response id, and the next message comes only once that id has
// been answered.
void LocalcoreLibraryTest::startupHandshake()
{
    // These hand-overs repeat what initTestCase did, because init() has emptied the trace since.
    // The four calls down to hostAppInit must stay in this order: the trace is checked against it
    // at the end.
    h.storePostMessageFunction(CoreHarness::postFunction());
    MessagingNativeApi api{MESSAGING_NATIVE_API_MAJOR, MESSAGING_NATIVE_API_MINOR, CoreHarness::postFunction()};
    h.initNativeApi(&api);
    const int64_t postAddress = static_cast<int64_t>(reinterpret_cast<intptr_t>(CoreHarness::postFunction()));
    h.hostInitPort(77, postAddress, m_requestPort, true);

    // Needs more than 32 bits on purpose: cut down to 32 bits it would come back as 5.
    const int64_t completerId = (int64_t{1} << 40) + 5;
    h.hostAppInit(11, 12, completerId);

    CoreHarness::Posted first;
    QVERIFY(h.next(m_requestPort, &first));
    // The message is a list of three: the path "init", "getAppCfg", then 11, the first number
    // given to hostAppInit, then the id under which the answer is expected.
    const QVariantList getAppCfg = first.message.toList();
    QCOMPARE(getAppCfg.size(), 3);
    QCOMPARE(getAppCfg[0], QVariant(list({"init", "getAppCfg"})));
    QCOMPARE(getAppCfg[1].toLongLong(), 11);
    const qlonglong rid1 = getAppCfg[2].toLongLong();
    // The request must not be posted from the thread that called hostAppInit.
    QVERIFY(first.thread != std::this_thread::get_id());

    // Nothing more until the configuration is answered.
    CoreHarness::Posted early;
    QVERIFY(!h.next(m_requestPort, &early, 100));

    // The application converts its configuration (AppConfiguration.intoNative).
    const QByteArray cfg = appConfiguration();
    const QByteArray reply = h.callSync(fn::AppConfiguration_intoNative.id, cfg);
    // One status byte, 0 for success, and the eight bytes of the new configuration's id.
    QCOMPARE(reply.size(), 9);
    QCOMPARE(reply.at(0), char(0));
    int64_t cfgId = 0;
    // Copied rather than read through a cast pointer, since the id starts at offset 1 and is not
    // aligned for a 64-bit read.
    std::memcpy(&cfgId, reply.constData() + 1, 8);
    QVERIFY(cfgId >= 1);
    // The control channel returns the argument bytes as the library received them, so this shows
    // that nothing was lost or added on the way in.
    QCOMPARE(h.command(QJsonObject{{"cmd", "last_args"}, {"function", fn::AppConfiguration_intoNative.id}}).value("hex").toString(),
             QString::fromLatin1(cfg.toHex()));
    h.responseI64(rid1, cfgId);

    CoreHarness::Posted second;
    QVERIFY(h.next(m_requestPort, &second));
    const QVariantList initProviders = second.message.toList();
    QCOMPARE(initProviders.size(), 3);
    QCOMPARE(initProviders[0], QVariant(list({"init", "initProviders"})));
    // 12 is the second number given to hostAppInit; it comes back with this request and not with
    // the first.
    QCOMPARE(initProviders[1].toLongLong(), 12);
    const qlonglong rid2 = initProviders[2].toLongLong();
    // Each request needs an id of its own, or an answer could not be matched to the request that
    // waits for it.
    QVERIFY(rid2 != rid1);
    QVERIFY(!h.next(m_requestPort, &early, 100));
    h.responseVoid(rid2);

    CoreHarness::Posted third;
    QVERIFY(h.next(m_requestPort, &third));
    const QVariantList complete = third.message.toList();
    QCOMPARE(complete.size(), 2); // no response id
    QCOMPARE(complete[0], QVariant(list({"completer", "complete"})));
    // The completer gets its id together with a result, and a plain start-up has null as that
    // result.
    const QVariantList completion = complete[1].toList();
    QCOMPARE(completion.size(), 2);
    QCOMPARE(completion[0].toLongLong(), completerId);
    QVERIFY(!completion[1].isValid()); // null
    QVERIFY(!h.next(m_requestPort, &early, 50));

    const QJsonObject trace = h.command(R"({"cmd":"trace"})");
    QJsonArray names = traceNames(trace);
    QCOMPARE(names.first().toString(), QString("store_post_message_function"));
    QCOMPARE(names.at(1).toString(), QString("init_native_api"));
    QCOMPARE(names.at(2).toString(), QString("messaging_host_init_port"));
    QCOMPARE(names.at(3).toString(), QString("messaging_host_app_init"));
    // The trace records three of the four arguments: the post address is left out.
    QCOMPARE(lastEvent(trace, "messaging_host_init_port").value("args").toArray(),
             QJsonArray({77, static_cast<qint64>(m_requestPort), true}));
    QCOMPARE(lastEvent(trace, "messaging_host_app_init").value("args").toArray(),
             QJsonArray({11, 12, static_cast<qint64>(completerId)}));

    // Answers are listed in the order they arrived. One without a value, such as the void one,
    // shows null.
    const QJsonArray responses = h.command(R"({"cmd":"responses"})").value("responses").toArray();
    QCOMPARE(responses.size(), 2);
    QCOMPARE(responses[0].toObject(), QJsonObject({{"kind", "i64"}, {"id", rid1}, {"value", static_cast<qint64>(cfgId)}}));
    QCOMPARE(responses[1].toObject(), QJsonObject({{"kind", "void"}, {"id", rid2}, {"value", QJsonValue()}}));
}

// Qt Test's macros leave with a bare return, which a function with a result cannot use. A message
// that fails to arrive is therefore reported as text, and the caller's comparison fails showing
// it.
QVariant LocalcoreLibraryTest::runHandshake(bool failConfiguration, bool failProviders, int64_t completerId)
{
    h.hostAppInit(21, 22, completerId);
    CoreHarness::Posted posted;
    if (!h.next(m_requestPort, &posted))
        return QStringLiteral("no getAppCfg");
    // value(2) instead of an index: a message that is too short gives the id 0 rather than an
    // out-of-range access.
    const qlonglong rid1 = posted.message.toList().value(2).toLongLong();
    // After a refused configuration no providers request is expected, so the next message read has
    // to be the completer's.
    if (failConfiguration) {
        h.responseError(rid1);
    } else {
        // The number does not come from a conversion as it does in startupHandshake; the runs that
        // expect a completion get one all the same.
        h.responseI64(rid1, 1);
        if (!h.next(m_requestPort, &posted))
            return QStringLiteral("no initProviders");
        const qlonglong rid2 = posted.message.toList().value(2).toLongLong();
        if (failProviders)
            h.responseError(rid2);
        else
            h.responseVoid(rid2);
    }
    if (!h.next(m_requestPort, &posted))
        return QStringLiteral("no completer message");
    return posted.message;
}

// Each row has exactly one cause for the drop, so a failing row names the path that broke.
void LocalcoreLibraryTest::handshakeEndsWithDrop_data()
{
    QTest::addColumn<bool>("failConfiguration");
    QTest::addColumn<bool>("failProviders");
    QTest::addColumn<bool>("dropMode");
    QTest::newRow("configuration answered with error") << true << false << false;
    QTest::newRow("providers answered with error") << false << true << false;
    QTest::newRow("drop switch") << false << false << true;
}

// Runs two handshakes in a row. The first must end in a drop, which carries the bare id 4242; the
// second must complete, with the pair of 4243 and null, which shows that neither an error answer
// nor the switch lingers.
void LocalcoreLibraryTest::handshakeEndsWithDrop()
{
    QFETCH(bool, failConfiguration);
    QFETCH(bool, failProviders);
    QFETCH(bool, dropMode);
    QVERIFY(m_requestPort != 0);
    // In this row both requests are answered well, so only the switch can cause the drop.
    if (dropMode)
        QCOMPARE(h.command(R"({"cmd":"handshake","mode":"drop"})").value("ok").toBool(), true);

    QCOMPARE(runHandshake(failConfiguration, failProviders, 4242),
             QVariant(list({list({"completer", "drop"}), qlonglong{4242}})));
    // The switch applies to one handshake; failures to none after theirs.
    QCOMPARE(runHandshake(false, false, 4243),
             QVariant(list({list({"completer", "complete"}), list({qlonglong{4243}, QVariant()})})));
}

void LocalcoreLibraryTest::handshakeWaitsOnWorkerNotCaller()
{
    // Two handshakes in flight answered in reverse order each go on with
    // their own answer; the caller is never blocked.
    QVERIFY(m_requestPort != 0);
    // Both calls return before either request is answered: the answers come
    // from this thread below, so a call that waited for its own would never
    // return.
    h.hostAppInit(31, 32, 901);
    h.hostAppInit(41, 42, 902);
    CoreHarness::Posted a, b;
    // The two requests may arrive in either order, since nothing ties one handshake to the other.
    // They are sorted below by the number each carries.
    QVERIFY(h.next(m_requestPort, &a));
    QVERIFY(h.next(m_requestPort, &b));
    QVariantList first = a.message.toList(), second = b.message.toList();
    if (first[1].toLongLong() != 31)
        std::swap(first, second);
    // The later handshake is answered first. If the library paired answers by arrival and not by
    // id, this one would move the handshake of 31 forward instead.
    h.responseI64(second[2].toLongLong(), 2);
    CoreHarness::Posted c;
    QVERIFY(h.next(m_requestPort, &c));
    QCOMPARE(c.message.toList().value(1).toLongLong(), 42); // the second one's initProviders
    h.responseError(first[2].toLongLong());
    CoreHarness::Posted d;
    QVERIFY(h.next(m_requestPort, &d));
    QCOMPARE(d.message, QVariant(list({list({"completer", "drop"}), qlonglong{901}})));
    // Answered only after the drop has been read. Had both handshakes been released together,
    // their last messages could have arrived either way round, and d and e would not be
    // predictable.
    h.responseVoid(c.message.toList().value(2).toLongLong());
    CoreHarness::Posted e;
    QVERIFY(h.next(m_requestPort, &e));
    QCOMPARE(e.message, QVariant(list({list({"completer", "complete"}), list({qlonglong{902}, QVariant()})})));
}

void LocalcoreLibraryTest::reverseRequestFromControl()
{
    QVERIFY(m_requestPort != 0);
    // The last number is -(2^53 + 1), which a double cannot hold: read as one it would become
    // -9007199254740992. It shows that the library keeps whole numbers as 64-bit integers.
    QJsonObject answer = h.command(
        R"({"cmd":"post_request","message":[["completer","complete"],[5,null],3,true,"x",-9007199254740993]})");
    QCOMPARE(answer.value("posted").toBool(), true);
    CoreHarness::Posted posted;
    QVERIFY(h.next(m_requestPort, &posted, 0)); // already there when the command returns
    QVERIFY(posted.thread != std::this_thread::get_id());
    QCOMPARE(posted.message, QVariant(list({list({"completer", "complete"}), list({qlonglong{5}, QVariant()}),
                                            qlonglong{3}, true, "x", qlonglong{-9007199254740993LL}})));

    // A plain non-list message goes through as is.
    QCOMPARE(h.command(R"({"cmd":"post_request","message":"hello"})").value("posted").toBool(), true);
    QVERIFY(h.next(m_requestPort, &posted, 0));
    QCOMPARE(posted.message, QVariant("hello"));

    // A post to a closed port is an ordinary outcome and is answered with "posted" false, not with
    // an error.
    h.closePort(m_requestPort);
    QCOMPARE(h.command(R"({"cmd":"post_request","message":null})").value("posted").toBool(), false);
    h.clearPorts();
    // A JSON object has no form as a message, so the command itself is refused with an error.
    QVERIFY(h.command(R"({"cmd":"post_request","message":{"a":1}})").contains("error"));
}

void LocalcoreLibraryTest::responsesAreRecordedAndCopied()
{
    QByteArray text("h\xc3\xa9llo");
    // The length is in bytes: this text has five characters but six bytes.
    h.responseUtf8(9, reinterpret_cast<const uint8_t*>(text.constData()), text.size());
    text.fill('x'); // the bytes are the caller's again after the call
    h.responseError(10);
    // This is -2^60, far outside the range in which a double holds every whole number.
    h.responseI64(11, -(int64_t{1} << 60));
    const QJsonArray responses = h.command(R"({"cmd":"responses"})").value("responses").toArray();
    QCOMPARE(responses.size(), 3);
    QCOMPARE(responses[0].toObject(), QJsonObject({{"kind", "utf8"}, {"id", 9}, {"value", QString::fromUtf8("h\xc3\xa9llo")}}));
    QCOMPARE(responses[1].toObject(), QJsonObject({{"kind", "error"}, {"id", 10}, {"value", QJsonValue()}}));
    // The control channel gives a number this large as text. toString() on a JSON number would be
    // empty, so the check also proves the type.
    QCOMPARE(responses[2].toObject().value("value").toString(), QString("-1152921504606846976"));
    h.command(R"({"cmd":"reset"})");
    QCOMPARE(h.command(R"({"cmd":"responses"})").value("responses").toArray().size(), 0);
}

// The expected calls also pin how a call's buffer is used. The dispatch entry lists the function,
// the buffer's capacity and the bytes used: "abc" with its length prefix takes 7 of 8.
void LocalcoreLibraryTest::syncEchoAndBufferGrowth_data()
{
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QJsonArray>("expectedTrace");
    QTest::newRow("no arguments") << QByteArray()
                                  << QJsonArray({QJsonObject({{"name", "byte_vector_new"}, {"args", QJsonArray({8})}}),
                                                 QJsonObject({{"name", "dispatch_call_sync"},
                                                              {"args", QJsonArray({fn::Test_echo.id, 8, 0})}}),
                                                 QJsonObject({{"name", "free_sync_reply"}, {"args", QJsonArray()}})});
    // The buffer starts at 8 bytes, and filling it exactly is already enough to make it grow: it
    // goes to 16, so the dispatch shows capacity 16 and 8 bytes used.
    QTest::newRow("8 bytes grow once")
        << QByteArray("12345678")
        << QJsonArray({QJsonObject({{"name", "byte_vector_new"}, {"args", QJsonArray({8})}}),
                       QJsonObject({{"name", "byte_vector_resize"}, {"args", QJsonArray({8, 16})}}),
                       QJsonObject({{"name", "dispatch_call_sync"}, {"args", QJsonArray({fn::Test_echo.id, 16, 8})}}),
                       QJsonObject({{"name", "free_sync_reply"}, {"args", QJsonArray()}})});
    QTest::newRow("text abc") << Args().text("abc").data()
                              << QJsonArray({QJsonObject({{"name", "byte_vector_new"}, {"args", QJsonArray({8})}}),
                                             QJsonObject({{"name", "dispatch_call_sync"},
                                                          {"args", QJsonArray({fn::Test_echo.id, 8, 7})}}),
                                             QJsonObject({{"name", "free_sync_reply"}, {"args", QJsonArray()}})});
}

void LocalcoreLibraryTest::syncEchoAndBufferGrowth()
{
    QFETCH(QByteArray, args);
    QFETCH(QJsonArray, expectedTrace);
    // An echo is the status byte 0 followed by the arguments unchanged, so a call without
    // arguments is answered by that single byte.
    QCOMPARE(h.callSync(fn::Test_echo.id, args), QByteArray(1, '\0') + args);
    // Compares the whole trace since init() reset it. A further library call added to this test
    // before this line would show up here as an extra event.
    QCOMPARE(h.command(R"({"cmd":"trace"})").value("events").toArray(), expectedTrace);
    QCOMPARE(h.command(QJsonObject{{"cmd", "last_args"}, {"function", fn::Test_echo.id}}).value("hex").toString(),
             QString::fromLatin1(args.toHex()));
}

// An asynchronous reply has the same bytes as a synchronous one but arrives as a message on the
// given port, posted by another thread.
void LocalcoreLibraryTest::asyncEchoPostsFromWorker()
{
    const int64_t port = h.newPort();
    h.callAsync(fn::Test_asyncEcho.id, port, Args().text("abc"));
    CoreHarness::Posted reply;
    QVERIFY(h.next(port, &reply));
    QCOMPARE(reply.message.toByteArray(), hex("0003000000616263"));
    QVERIFY(reply.thread != std::this_thread::get_id());
    // Only the function, the capacity and the length are traced; the port and the buffer's address
    // are not.
    QCOMPARE(lastEvent(h.command(R"({"cmd":"trace"})"), "dispatch_call").value("args").toArray(),
             QJsonArray({fn::Test_asyncEcho.id, 8, 7}));
}

// The script stream posts the given byte strings as they are and in order. Its arguments are a
// count, that many length-prefixed items and the sink last.
void LocalcoreLibraryTest::streamScriptPostsInOrder()
{
    const int64_t dispatchPort = h.newPort();
    const int64_t sink = h.newPort();
    // The third item has the form of an error, status 1 and a text, to show that it reaches the
    // sink like the others.
    const QByteArray item1 = hex("0001000000"), item2 = hex("0002000000"), error = Args().byte(1).text("bad");
    h.callAsync(fn::Test_streamScript.id, dispatchPort, Args().i32(3).bytes(item1).bytes(item2).bytes(error).sink(sink));
    CoreHarness::Posted reply;
    QVERIFY(h.next(dispatchPort, &reply));
    QCOMPARE(reply.message.toByteArray(), hex("00"));
    // The reply on the dispatch port does not mean that the items have been posted. drain takes
    // only what has arrived, so the worker has to finish first.
    QCOMPARE(h.command(R"({"cmd":"wait_idle"})").value("ok").toBool(), true);
    const QList<CoreHarness::Posted> items = h.drain(sink);
    // Just the three scripted items: unlike the counter, this stream adds no end message of its
    // own.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].message.toByteArray(), item1);
    QCOMPARE(items[1].message.toByteArray(), item2);
    QCOMPARE(items[2].message.toByteArray(), error);
}

void LocalcoreLibraryTest::streamStopsAtClosedPort_data()
{
    QTest::addColumn<int>("function");
    QTest::newRow("script") << fn::Test_streamScript.id;
    QTest::newRow("counter") << fn::Test_streamCounter.id;
}

void LocalcoreLibraryTest::streamStopsAtClosedPort()
{
    QFETCH(int, function);
    const int64_t dispatchPort = h.newPort();
    const int64_t sink = h.newPort();
    // Closed before the call, so that the very first post is refused.
    h.closePort(sink);
    Args args;
    // Both producers are given far more to post than the one refusal expected: three items here,
    // or 100000 numbers below.
    if (function == fn::Test_streamScript.id) {
        args.i32(3);
        for (int i = 0; i < 3; ++i)
            args.bytes(hex("00"));
    } else {
        args.i32(100000);
    }
    // The sink is the last argument of both functions, so it is added in one place.
    h.callAsync(function, dispatchPort, args.sink(sink));
    CoreHarness::Posted reply;
    QVERIFY(h.next(dispatchPort, &reply));
    QCOMPARE(reply.message.toByteArray(), hex("00"));
    h.command(R"({"cmd":"wait_idle"})");
    // A producer that ignored the refusal would leave 3 here for the script, and up to 100001 for
    // the counter, whose end message counts too.
    QCOMPARE(h.refusedPosts(sink), 1); // the producer stops at the first refused post
}

void LocalcoreLibraryTest::streamCounter_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("thousand") << 1000;
}

void LocalcoreLibraryTest::streamCounter()
{
    QFETCH(int, count);
    const int64_t dispatchPort = h.newPort();
    const int64_t sink = h.newPort();
    h.callAsync(fn::Test_streamCounter.id, dispatchPort, Args().i32(count).sink(sink));
    CoreHarness::Posted reply;
    QVERIFY(h.next(dispatchPort, &reply));
    QCOMPARE(reply.message.toByteArray(), hex("00"));
    h.command(R"({"cmd":"wait_idle"})");
    const QList<CoreHarness::Posted> items = h.drain(sink);
    // The numbers are followed by one end message, so a count of 0 still gives one message, the
    // single byte 02.
    QCOMPARE(items.size(), count + 1);
    // Item i is the status byte 0 and i as eight bytes: number 1 is 00 01 00 00 00 00 00 00 00.
    for (int i = 0; i < count; ++i)
        QCOMPARE(items[i].message.toByteArray(), QByteArray(1, '\0') + Args().i64(i).data());
    QCOMPARE(items.last().message.toByteArray(), hex("02"));
}

// A panic is answered with status 3 and a text, an error with status 1 and a text, and an action
// with its own number as the only byte: the error "no" is 01 02 00 00 00 6e 6f.
void LocalcoreLibraryTest::faults_data()
{
    QTest::addColumn<QJsonObject>("request"); // the fault, for the function below
    QTest::addColumn<int>("function");
    QTest::addColumn<QByteArray>("faultReply");
    // Has to agree with "times" in the request. The rows with -1 leave "times" out, and such a
    // fault stays armed until a reset.
    QTest::addColumn<int>("faultedCalls"); // then calls behave normally again (-1: never)

    QTest::newRow("sync panic once") << QJsonDocument::fromJson(R"({"reply":"panic","text":"boom","times":1})").object()
                                     << fn::Test_echo.id << Args().byte(3).text("boom").data() << 1;
    QTest::newRow("sync error twice") << QJsonDocument::fromJson(R"({"reply":"error","text":"no","times":2})").object()
                                      << fn::Test_echo.id << Args().byte(1).text("no").data() << 2;
    QTest::newRow("sync action 7 always") << QJsonDocument::fromJson(R"({"reply":"action","action":7})").object()
                                          << fn::Test_echo.id << hex("07") << -1;
    QTest::newRow("function not built yet") << QJsonDocument::fromJson(R"({"reply":"panic","text":"p"})").object()
                                            << fn::App_state.id << Args().byte(3).text("p").data() << -1;
    QTest::newRow("async error") << QJsonDocument::fromJson(R"({"reply":"error","text":"e","times":1})").object()
                                 << fn::Test_asyncEcho.id << Args().byte(1).text("e").data() << 1;
    QTest::newRow("stream panic") << QJsonDocument::fromJson(R"({"reply":"panic","text":"s","times":1})").object()
                                  << fn::Test_streamCounter.id << Args().byte(3).text("s").data() << 1;
}

// Arms a fault, makes as many calls as it should affect, checks that the next one is normal and
// then resets.
void LocalcoreLibraryTest::faults()
{
    QFETCH(QJsonObject, request);
    QFETCH(int, function);
    QFETCH(QByteArray, faultReply);
    QFETCH(int, faultedCalls);
    request.insert("cmd", "fault");
    request.insert("function", function);
    QCOMPARE(h.command(request).value("ok").toBool(), true);

    // Hides the difference between the two ways of calling: either way the reply's bytes are
    // returned, and what a stream sent to its sink is collected as hex text.
    auto call = [&](QByteArray* sinkMessages) {
        if (function == fn::Test_asyncEcho.id || function == fn::Test_streamCounter.id) {
            const int64_t dispatchPort = h.newPort();
            const int64_t sink = h.newPort();
            // Only the counter gets real arguments, because after the fault it is run normally and
            // its messages are compared.
            h.callAsync(function, dispatchPort, function == fn::Test_streamCounter.id ? Args().i32(2).sink(sink).data() : QByteArray("x"));
            CoreHarness::Posted reply;
            if (!h.next(dispatchPort, &reply))
                return QByteArray("timeout");
            // A failed stream must be given time to post something wrongly, or an empty sink would
            // prove nothing.
            h.command(R"({"cmd":"wait_idle"})");
            for (const CoreHarness::Posted& p : h.drain(sink))
                *sinkMessages += p.message.toByteArray().toHex() + ' ';
            return reply.message.toByteArray();
        }
        return h.callSync(function, QByteArray("x"));
    };

    // A fault without an end can only be sampled, and three calls stand for it.
    const int calls = faultedCalls < 0 ? 3 : faultedCalls;
    for (int i = 0; i < calls; ++i) {
        QByteArray sinkMessages;
        QCOMPARE(call(&sinkMessages), faultReply);
        QCOMPARE(sinkMessages, QByteArray()); // a failed stream dispatch posts nothing to its sink
    }
    // A fault limited to n calls must be gone on call n + 1. For the counter the sink then holds
    // the numbers 0 and 1 and the end message.
    if (faultedCalls >= 0) {
        QByteArray sinkMessages;
        const QByteArray normal = call(&sinkMessages);
        QCOMPARE(normal.left(1), hex("00"));
        if (function == fn::Test_streamCounter.id)
            QCOMPARE(sinkMessages, QByteArray("000000000000000000 000100000000000000 02 "));
    }
    // reset disarms everything
    h.command(R"({"cmd":"reset"})");
    // For the echo row without an end this is the one check that reset removes a fault. The
    // expected bytes need the explicit length 2, as the text starts with a zero byte.
    if (function == fn::Test_echo.id)
        QCOMPARE(h.callSync(fn::Test_echo.id, "x"), QByteArray("\0x", 2));
}

// Each row breaks one rule of a call and names a piece of the message it must cause, so a call
// refused for another reason fails as well.
void LocalcoreLibraryTest::badCallsArePanics_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<bool>("async");
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QString>("textContains");
    QTest::newRow("unknown function") << 59999 << false << QByteArray() << "unknown function 59999";
    QTest::newRow("unknown function async") << 59999 << true << QByteArray() << "unknown function 59999";
    QTest::newRow("stream called synchronously") << fn::Test_streamCounter.id << false << Args().i32(1).sink(1).data() << "called synchronously";
    QTest::newRow("sync dispatched") << fn::Test_echo.id << true << QByteArray() << "synchronous, dispatched";
    // The index takes four bytes and only one is given.
    QTest::newRow("missing argument") << fn::Test_makeHandle.id << false << QByteArray("\x01", 1) << "bad arguments";
    // The valid indexes are 0 to 32, one for each of the 33 handle types.
    QTest::newRow("handle index past the last") << fn::Test_makeHandle.id << false << Args().i32(33).data() << "index 33";
    QTest::newRow("stream without sink") << fn::Test_streamCounter.id << true << Args().i32(1).data() << "bad arguments";
    QTest::newRow("sink not a number") << fn::Test_streamCounter.id << true << Args().i32(1).text("port").data() << "not a port number";
    // Announces 2147483647 items but holds a single short one, so reading the list has to stop
    // where the bytes end.
    QTest::newRow("hostile list count") << fn::Test_streamScript.id << true << Args().i32(0x7fffffff).bytes("x").sink(5).data()
                                        << "runs past the end";
    // The highest level logWritesProfileFile uses is 4; 5 is the first that is refused.
    QTest::newRow("log level past the last") << fn::Core_log.id << false << Args().text("t").i32(5).text("m").data()
                                             << "out of range";
    // C3 begins a two-byte character, and its second byte is missing.
    QTest::newRow("log malformed UTF-8") << fn::Core_log.id << false << Args().text("t").i32(1).text("\xc3").data()
                                         << "malformed UTF-8";
    // Strict decoding: nothing may follow the last argument, a UUID has
    // exactly 16 bytes and a union tag must name a variant.
    const QByteArray uuid(16, '\x11');
    QTest::newRow("trailing byte, sync") << 236 << false << Args().bytes(uuid).byte(0).data()
                                         << "trailing bytes after the last argument: 1";
    // Everything up to the sink is well formed, so a library that started the stream before
    // looking for leftover bytes would post to the silent sink.
    QTest::newRow("trailing bytes after the sink") << 60006 << true << Args().i32(2).sink(kSilentSink).i32(7).data()
                                                   << "trailing bytes after the last argument: 4";
    // The length prefix says 17 as well, so the bytes are consistent in themselves and only the
    // rule for a UUID's size is broken.
    QTest::newRow("UUID of 17 bytes") << 236 << false << Args().bytes(uuid + '\x22').data()
                                      << "a UUID has 16 bytes, not 17";
    QTest::newRow("UUID of 15 bytes") << 236 << false << Args().bytes(uuid.left(15)).data()
                                      << "a UUID has 16 bytes, not 15";
    QTest::newRow("union tag past the last") << 233 << false << Args().i32(1).i32(9).data()
                                             << "union tag 9 names no variant";
    // Tags are read as signed numbers, so a check against the upper bound alone would let this one
    // through.
    QTest::newRow("negative union tag") << 233 << false << Args().i32(1).i32(-1).data()
                                        << "union tag -1 names no variant";
}

void LocalcoreLibraryTest::badCallsArePanics()
{
    QFETCH(int, function);
    QFETCH(bool, async);
    QFETCH(QByteArray, args);
    QFETCH(QString, textContains);
    QByteArray reply;
    if (async) {
        const int64_t port = h.newPort();
        h.callAsync(function, port, args);
        CoreHarness::Posted posted;
        QVERIFY(h.next(port, &posted));
        reply = posted.message.toByteArray();
    } else {
        reply = h.callSync(function, args);
    }
    // Status 3 marks a panic; a length and the text follow it. A wrong call must be answered like
    // this and not bring the process down.
    QCOMPARE(reply.left(1), hex("03"));
    int32_t length = 0;
    // Has to come before the copy below, which reads bytes 1 to 4 of the reply.
    QVERIFY(reply.size() >= 5);
    std::memcpy(&length, reply.constData() + 1, 4);
    // The text must fill the rest of the reply exactly: a text of 25 bytes makes a reply of 30.
    QCOMPARE(length, reply.size() - 5);
    const QString text = QString::fromUtf8(reply.mid(5));
    QVERIFY2(text.contains(textContains), qPrintable(text));
    // Gives a stream that was started in spite of the refusal a moment to post before the silent
    // sink is checked.
    QTest::qWait(20);
    QCOMPARE(h.drain(kSilentSink).size(), 0); // a refused stream never starts
}

void LocalcoreLibraryTest::handlesOfEveryType()
{
    // Other tests may have left handles alive, so only the change against this number is checked.
    const int baseline = h.command(R"({"cmd":"handles"})").value("live").toInt();
    int index = 0;
// Expanded once for each handle type. The new handle starts with one reference; the retain makes
// two, the first release leaves one and keeps it alive, and the second ends it. The 13 bytes of
// the reply are the status, the eight bytes of the address and four closing bytes.
#define CHECK_HANDLE_TYPE(Type, Suffix)                                                                          \
    {                                                                                                           \
        const QByteArray reply = h.callSync(fn::Test_makeHandle.id, Args().i32(index));                                          \
        QCOMPARE(reply.size(), 13);                                                                             \
        QCOMPARE(reply.left(1), hex("00"));                                                                     \
        QCOMPARE(reply.mid(9), hex("40000000"));                                                                \
        uint64_t address = 0;                                                                                   \
        std::memcpy(&address, reply.constData() + 1, 8);                                                        \
        auto retain = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_retain_" #Suffix));            \
        auto release = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_release_" #Suffix));          \
        void* object = reinterpret_cast<void*>(static_cast<uintptr_t>(address));                                \
        retain(object);                                                                                         \
        release(object);                                                                                        \
        QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), baseline + 1);                       \
        release(object);                                                                                        \
        QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), baseline);                           \
        const QJsonObject trace = h.command(R"({"cmd":"trace"})");                                              \
        QCOMPARE(lastEvent(trace, "handle_release_" #Suffix).value("args").toArray(),                          \
                 QJsonArray({static_cast<qint64>(address)}));                                                   \
        ++index;                                                                                                \
    }
    // The index passed to the library goes up with each expansion, so the order of the types in
    // the list is part of what is tested.
    MESSAGING_HANDLE_TYPES(CHECK_HANDLE_TYPE)
#undef CHECK_HANDLE_TYPE
    QCOMPARE(index, 33);
    // The counts are kept by type: each one was retained once and released twice above.
    const QJsonObject counts = h.command(R"({"cmd":"handles"})");
    QCOMPARE(counts.value("retains").toObject().size(), 33);
    QCOMPARE(counts.value("retains").toObject().value("VideoDevice").toInt(), 1);
    QCOMPARE(counts.value("releases").toObject().value("VideoDevice").toInt(), 2);
    QCOMPARE(counts.value("releases").toObject().value("MessagingMessaging").toInt(), 2);
}

void LocalcoreLibraryTest::handleMisuseIsIgnored()
{
    // The number is the type's position in the list of handle types, counted from 0, so inserting
    // a type before it moves it.
    const QByteArray reply = h.callSync(fn::Test_makeHandle.id, Args().i32(25)); // VideoDevice
    uint64_t address = 0;
    std::memcpy(&address, reply.constData() + 1, 8);
    void* device = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    auto releaseAudio = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_release_AudioDevice"));
    auto releaseVideo = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_release_VideoDevice"));
    auto retainVideo = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_retain_VideoDevice"));
    // Taken after the handle was made, so it already includes it.
    const int live = h.command(R"({"cmd":"handles"})").value("live").toInt();

    releaseAudio(device); // wrong type
    QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), live);
    // An address the library never gave out. It must be recognised by look-up, without reading or
    // writing through it.
    int notAHandle = 0;
    releaseVideo(&notAHandle);
    retainVideo(&notAHandle);
    releaseVideo(nullptr);
    // The only release here with the right type and a live handle, and so the only one that may
    // change the count.
    releaseVideo(device);
    QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), live - 1);
    // The address was valid a moment ago, but its object is gone, so neither call may touch it.
    releaseVideo(device); // already gone
    retainVideo(device);
    QCOMPARE(notAHandle, 0);

    QFile log(m_profile + "/logs/core.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Misuse is ignored but not silent. The message is checked in two parts, which leaves open
    // what stands between them.
    QVERIFY(text.contains("handle_release_AudioDevice: handle"));
    QVERIFY(text.contains("is a VideoDevice; ignored"));
    QVERIFY(text.contains("handle_release_VideoDevice: unknown handle"));
}

// Follows the references of one handle: one when it is made, two after the retain, one after the
// first take and none after the second. A third take finds no handle and has to panic.
void LocalcoreLibraryTest::takeHandleDropsOneReference()
{
    const int baseline = h.command(R"({"cmd":"handles"})").value("live").toInt();
    const QByteArray reply = h.callSync(fn::Test_makeHandle.id, Args().i32(0)); // Messaging
    uint64_t address = 0;
    std::memcpy(&address, reply.constData() + 1, 8);
    void* session = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    auto retain = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_retain_MessagingMessaging"));
    auto release = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_release_MessagingMessaging"));

    // Borrowed passing: the application retains, the core drops its reference.
    retain(session);
    QCOMPARE(h.callSync(fn::Test_takeHandle.id, Args().u64(address)), hex("00"));
    QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), baseline + 1);
    // Owned passing: the application's own reference goes to the core.
    QCOMPARE(h.callSync(fn::Test_takeHandle.id, Args().u64(address)), hex("00"));
    QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), baseline);
    QCOMPARE(h.callSync(fn::Test_takeHandle.id, Args().u64(address)).left(1), hex("03"));
    // Releasing a handle that is already gone changes nothing, as handleMisuseIsIgnored shows in
    // detail.
    release(session); // ignored
}

void LocalcoreLibraryTest::configurationFunction()
{
    // Every field in wire order, two pinned hosts with several certificates.
    const QByteArray cfg = Args()
                               .text("app")
                               .byte(0)
                               .text("1.0")
                               .i32(2)
                               .byte(0)
                               .byte(1)
                               .text("{}")
                               .i32(2)
                               .text("a.example")
                               .i32(2)
                               .text("c1")
                               .text("c2")
                               .text("b.example")
                               .i32(0)
                               .byte(0);
    const QByteArray first = h.callSync(fn::AppConfiguration_intoNative.id, cfg);
    const QByteArray second = h.callSync(fn::AppConfiguration_intoNative.id, appConfiguration());
    QCOMPARE(first.left(1), hex("00"));
    QCOMPARE(second.size(), 9);
    int64_t a = 0, b = 0;
    std::memcpy(&a, first.constData() + 1, 8);
    std::memcpy(&b, second.constData() + 1, 8);
    // Each conversion gives a new id, and later ids are larger.
    QVERIFY(b > a);

    // A present optional field, a truncated record and a hostile pair count fail.
    QByteArray present = appConfiguration();
    // The application id takes 4 bytes of length and 26 of text, so the byte behind it is at index
    // 30.
    present[4 + kApplicationId.size()] = 1; // the first optional field
    QCOMPARE(h.callSync(fn::AppConfiguration_intoNative.id, present).left(1), hex("03"));
    // Only the last byte is missing, the empty optional field at the end.
    QCOMPARE(h.callSync(fn::AppConfiguration_intoNative.id, appConfiguration().chopped(1)).left(1), hex("03"));
    // Promises 1073741824 pairs and then ends, so it has to fail for want of bytes.
    QCOMPARE(h.callSync(fn::AppConfiguration_intoNative.id, Args().text("a").byte(0).text("v").i32(1).byte(0).byte(1).text("{}").i32(0x40000000))
                 .left(1),
             hex("03"));
}

void LocalcoreLibraryTest::logWritesProfileFile()
{
    // Set here and not taken for granted: configurationFunction converts a record with filter 2,
    // under which the level 1 line below would be missing.
    QCOMPARE(h.callSync(fn::AppConfiguration_intoNative.id, appConfiguration(1)).left(1), hex("00")); // filter: debug
    QCOMPARE(h.callSync(fn::Core_log.id, Args().text("UI.navigation").i32(1).text("x|unknown|{}")), hex("00"));
    // The line break must be written as a backslash and an n, so that one entry stays on one line
    // of the file.
    QCOMPARE(h.callSync(fn::Core_log.id, Args().text("UI.error").i32(4).text("line one\nline two")), hex("00"));
    QCOMPARE(h.callSync(fn::Core_log.id, Args().text("UI.trace").i32(0).text("below the filter")), hex("00"));

    const QString logs = m_profile + "/logs";
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(logs).constData(), &st), 0);
    // The mask leaves only the permission bits: the folder is open to its owner alone, and so is
    // the file below.
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(::stat(QFile::encodeName(logs + "/core.log").constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);

    QFile log(logs + "/core.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QByteArray navigation, error;
    for (const QByteArray& line : lines) {
        // The last line with the category is kept, so entries written earlier do not matter.
        if (line.contains("UI.navigation"))
            navigation = line;
        if (line.contains("UI.error"))
            error = line;
        QVERIFY(!line.contains("below the filter"));
    }
    // Only the end is compared; whatever the library puts in front of the level is left open.
    QVERIFY2(navigation.endsWith(" DEBUG UI.navigation: x|unknown|{}"), navigation.constData());
    QVERIFY2(error.endsWith(" ERROR UI.error: line one\\nline two"), error.constData());
}

void LocalcoreLibraryTest::controlChannel()
{
    QVERIFY(h.command("not json").contains("error"));
    QVERIFY(h.command(R"({"cmd":"nope"})").contains("error"));
    QVERIFY(h.command(QJsonObject{{"cmd", "fault"}, {"function", fn::Test_echo.id}, {"reply", "maybe"}}).contains("error"));
    // An action is answered as a single byte, and 300 does not fit into one.
    QVERIFY(h.command(QJsonObject{{"cmd", "fault"}, {"function", fn::Test_echo.id}, {"reply", "action"}, {"action", 300}}).contains("error"));
    QVERIFY(h.command(R"({"cmd":"handshake","mode":"sometimes"})").contains("error"));
    // For a function that was never called the value is present and null. A missing key would read
    // as undefined, which is not equal to null.
    QCOMPARE(h.command(R"({"cmd":"last_args","function":424242})").value("hex"), QJsonValue());

    // The hash can be given as a number or as hexadecimal text: 4660 is 0x1234.
    QCOMPARE(h.command(R"({"cmd":"set_hash","value":4660})").value("ok").toBool(), true);
    QCOMPARE(h.apiContentHash(), int32_t{4660});
    QCOMPARE(h.command(R"({"cmd":"set_hash","value":"0x49C3BBE3"})").value("ok").toBool(), true);
    QCOMPARE(h.apiContentHash(), int32_t{MESSAGING_API_CONTENT_HASH});
    // The reported hash is a signed 32-bit number, so all bits set reads as -1.
    QCOMPARE(h.command(R"({"cmd":"set_hash","value":"0xFFFFFFFF"})").value("ok").toBool(), true);
    QCOMPARE(h.apiContentHash(), int32_t{-1});
    // The same value as 0x49C3BBE3 above, given in decimal. Coming last, it also leaves the
    // library with the contract's hash.
    h.command(R"({"cmd":"set_hash","value":1237564387})");
    QCOMPARE(h.apiContentHash(), int32_t{MESSAGING_API_CONTENT_HASH});

    // The answer stays valid until the next call on the same thread.
    const char* answer = h.control(R"({"cmd":"wait_idle"})");
    // A call on another thread must leave this thread's answer alone, so each thread needs an
    // answer buffer of its own. The join makes sure that call is over before the text is read.
    std::thread([&] { h.control(R"({"cmd":"handles"})"); }).join();
    QCOMPARE(QByteArray(answer), QByteArray(R"({"ok":true})"));
}

// Four threads make 500 handles each, 2000 in all, with one retain and two releases apiece. A lost
// or doubled count in the library would leave the number of live handles off the baseline.
void LocalcoreLibraryTest::concurrentCallsAndReleases()
{
    const int baseline = h.command(R"({"cmd":"handles"})").value("live").toInt();
    auto release = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_release_Player"));
    auto retain = reinterpret_cast<messaging_handle_ref_fn>(h.symbol("handle_retain_Player"));
    // The threads only count failures: a failed QCOMPARE inside one would return from its lambda
    // and not from the test.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, because the loop changes it while the threads
        // are running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // The pair differs for every call, so a reply that got mixed up with another
                // thread's cannot match.
                const QByteArray args = Args().i32(t).i32(i);
                if (h.callSync(fn::Test_echo.id, args) != QByteArray(1, '\0') + args)
                    ++failures;
                const QByteArray reply = h.callSync(fn::Test_makeHandle.id, Args().i32(30)); // Player
                uint64_t address = 0;
                std::memcpy(&address, reply.constData() + 1, 8);
                void* player = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
                retain(player);
                // True for 10 of the 500 rounds, which is enough to mix in foreign threads without
                // starting one each time.
                if (i % 50 == 0)
                    std::thread([&] { release(player); }).join(); // releases may come from any thread
                else
                    release(player);
                release(player);
            }
        });
    }
    // All threads must have ended before the counts are read, and before the variables they refer
    // to go out of scope.
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(h.command(R"({"cmd":"handles"})").value("live").toInt(), baseline);
}

MERVANTA_TEST_APPLESS_MAIN(LocalcoreLibraryTest)
#include "localcore_library_test.moc"
