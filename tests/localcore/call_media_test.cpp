// Call media between processes: the link's message form (well-formed
// messages read back whole, bad headers refused before their payload is
// awaited), and CallMedia receiving over the link's socket what another
// process would send: pictures and sound of the account's current call from
// its peer are taken (a picture as RGBA for the peer view), anything of
// another call or from someone else is refused, and nothing arrives once the
// call is over.

#include "localcore/src/call_media.h"
#include "localcore/src/plugin_cameras.h"
#include "localcore/src/media_link.h"
#include "localcore/src/uuid.h"

#include "tests/support/test_registry.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace core = localcore;

Q_DECLARE_METATYPE(core::MediaLink::Message)

namespace {

core::MediaLink::Message audio(const std::string& sender, const std::string& callId, size_t samples)
{
    return {core::MediaLink::Audio, sender, callId, 0, 0, std::vector<uint8_t>(samples * 2, 0x11)};
}

// A YUY2 picture of one colour (Y, U, V).
core::MediaLink::Message picture(const std::string& sender, const std::string& callId, uint32_t width,
                                 uint32_t height, uint8_t y, uint8_t u, uint8_t v)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 2);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = y;
        bytes[i + 1] = u;
        bytes[i + 2] = y;
        bytes[i + 3] = v;
    }
    return {core::MediaLink::Video, sender, callId, width, height, std::move(bytes)};
}

bool spinUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

class CallMediaTest : public QObject {
    Q_OBJECT

private slots:
    void wellFormedMessagesReadBack()
    {
        for (const core::MediaLink::Message& message :
             {audio("a", "call-1", 480), picture("someone", "c", 2, 1, 1, 2, 3)}) {
            const std::vector<uint8_t> bytes = core::MediaLink::encode(message);
            bool malformed = true;
            // Cut short: incomplete, not malformed.
            auto partial = core::MediaLink::decode(bytes.data(), bytes.size() - 1, malformed);
            QVERIFY(!malformed);
            QVERIFY(partial && partial->first == 0);
            auto whole = core::MediaLink::decode(bytes.data(), bytes.size(), malformed);
            QVERIFY(!malformed);
            QVERIFY(whole);
            QCOMPARE(whole->first, bytes.size());
            QCOMPARE(whole->second.kind, message.kind);
            QCOMPARE(whole->second.sender, message.sender);
            QCOMPARE(whole->second.callId, message.callId);
            QCOMPARE(whole->second.width, message.width);
            QCOMPARE(whole->second.height, message.height);
            QVERIFY(whole->second.payload == message.payload);
        }
    }

    void badHeadersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("header");
        const auto header = [](const core::MediaLink::Message& message, int at = -1, uint8_t value = 0) {
            std::vector<uint8_t> bytes = core::MediaLink::encode(message);
            bytes.resize(24);
            if (at >= 0)
                bytes[size_t(at)] = value;
            return QByteArray(reinterpret_cast<const char*>(bytes.data()), 24);
        };
        QTest::newRow("bad magic") << header(audio("a", "c", 10), 0, 0);
        QTest::newRow("unknown kind") << header(audio("a", "c", 10), 4, 9);
        QTest::newRow("no sender") << header(audio("", "c", 10));
        QTest::newRow("no call") << header(audio("a", "", 10));
        QTest::newRow("sender too long") << header(audio(std::string(65, 'a'), "c", 10));
        QTest::newRow("odd sound bytes") << header(audio("a", "c", 10), 20, 21);
        QTest::newRow("over a second of sound") << header(audio("a", "c", 48001));
        QTest::newRow("sound with a size") << header(audio("a", "c", 10), 8, 2);
        QTest::newRow("odd width") << header(picture("a", "c", 2, 2, 0, 0, 0), 8, 3);
        QTest::newRow("payload not the picture's") << header(picture("a", "c", 2, 2, 0, 0, 0), 20, 4);
        QTest::newRow("huge picture") << header(picture("a", "c", 2, 2, 0, 0, 0), 9, 0x20);
        QTest::newRow("no height") << header(picture("a", "c", 2, 2, 0, 0, 0), 12, 0);
    }

    void badHeadersAreRefused()
    {
        QFETCH(QByteArray, header);
        bool malformed = false;
        const auto decoded =
            core::MediaLink::decode(reinterpret_cast<const uint8_t*>(header.constData()), size_t(header.size()), malformed);
        QVERIFY(malformed);
        QVERIFY(!decoded);
    }

    // The camera's frame sizes, as a driver reports them: rows of at least
    // 2 x width bytes, counted where 2 x width passes 32 bits, and no frame
    // above the size bound (which a wrapped row check would let through to an
    // allocation of gigabytes). A refused frame does not replace the latest.
    void cameraFrameSizes_data()
    {
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<uint>("stride");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("640 x 480") << 640u << 480u << 1280u << true;
        QTest::newRow("padded rows") << 640u << 480u << 1536u << true;
        QTest::newRow("8K") << 7680u << 4320u << 15360u << true;
        QTest::newRow("rows too short") << 640u << 480u << 1279u << false;
        QTest::newRow("odd width") << 641u << 480u << 1282u << false;
        QTest::newRow("no height") << 640u << 0u << 1280u << false;
        QTest::newRow("width 2^31, stride 0") << 0x80000000u << 1u << 0u << false;
        QTest::newRow("width 2^31 + 2, stride 4") << 0x80000002u << 1u << 4u << false;
        QTest::newRow("largest width") << 0xfffffffeu << 1u << 0xffffffffu << false;
        QTest::newRow("too many pixels") << 8192u << 8192u << 16384u << false;
    }

    void cameraFrameSizes()
    {
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(uint, stride);
        QFETCH(bool, accepted);
        QCOMPARE(core::PluginCameras::accepts(width, height, stride), accepted);
        if (accepted)
            return;
        // Delivered anyway (the bytes are never read): the latest stays.
        core::PluginCameras& cameras = core::PluginCameras::instance();
        const std::vector<uint8_t> small(4 * 2 * 2, 0x80);
        cameras.deliver(2, 2, 4, small.data());
        const uint8_t byte = 0;
        cameras.deliver(width, height, stride, &byte);
        QVERIFY(cameras.latest().has_value());
        QCOMPARE(cameras.latest()->width, 2);
        QCOMPARE(cameras.latest()->height, 2);
    }

    void onlyTheCallsPeerIsTaken()
    {
        const std::string service = QDir::tempPath().toStdString() + "/call-media-test-" +
                                    std::to_string(QCoreApplication::applicationPid());
        const core::Uuid me = core::Uuid::random();
        const core::Uuid peer = core::Uuid::random();
        const std::string stranger = core::Uuid::random().toString();
        core::CallView view;
        view.callId = "call-7";
        view.peerUid = peer;
        view.phase = core::CallView::Confirmed;
        view.video = true;
        view.peerVideo = true;
        core::CallMedia& media = core::CallMedia::instance();
        core::MediaLink& link = core::MediaLink::instance();
        media.observe(service, me, view);
        const auto side = [&](const char* name) {
            const core::JsonValue json = media.json();
            const core::JsonValue* sides = json.find("sides");
            const core::JsonValue* mine = sides != nullptr ? sides->find(me.toString()) : nullptr;
            const core::JsonValue* value = mine != nullptr ? mine->find(name) : nullptr;
            return value != nullptr ? value->asInteger() : -1;
        };

        // A red picture and 20 ms of sound from the peer, over the socket.
        link.send(service, me.toString(), picture(peer.toString(), "call-7", 64, 48, 81, 90, 240));
        link.send(service, me.toString(), audio(peer.toString(), "call-7", 960));
        QVERIFY(spinUntil([&] { return media.peerFrame(me, "call-7").has_value() && side("audioReceived") == 960; }));
        const core::PluginCameras::Frame frame = *media.peerFrame(me, "call-7");
        QCOMPARE(frame.width, 64);
        QCOMPARE(frame.height, 48);
        QCOMPARE(frame.rgba.size(), size_t(64 * 48 * 4));
        QVERIFY2(frame.rgba[0] > 230 && frame.rgba[1] < 30 && frame.rgba[2] < 30 && frame.rgba[3] == 255,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(frame.rgba[0]).arg(frame.rgba[1]).arg(frame.rgba[2])));
        QVERIFY(!media.peerFrame(me, "another-call"));

        // Another call's, and someone else's, are refused; the picture stays.
        // (One at a time: a picture not sent yet gives way to the next.)
        link.send(service, me.toString(), picture(peer.toString(), "call-6", 64, 48, 145, 54, 34));
        QVERIFY(spinUntil([&] { return side("refused") == 1; }));
        link.send(service, me.toString(), picture(stranger, "call-7", 64, 48, 145, 54, 34));
        QVERIFY(spinUntil([&] { return side("refused") == 2; }));
        link.send(service, me.toString(), audio(stranger, "call-7", 480));
        QVERIFY(spinUntil([&] { return side("refused") == 3; }));
        QCOMPARE(side("framesReceived"), 1);
        QCOMPARE(side("audioReceived"), 960);
        QVERIFY(media.peerFrame(me, "call-7")->rgba[0] > 230);

        // The call ends: nothing is kept or taken any more.
        media.observe(service, me, std::nullopt);
        QVERIFY(!media.peerFrame(me, "call-7"));
        const uint64_t received = link.counts().received;
        link.send(service, me.toString(), picture(peer.toString(), "call-7", 64, 48, 81, 90, 240));
        QTest::qWait(300);
        QCOMPARE(link.counts().received, received);
        QCOMPARE(side("framesReceived"), -1);
    }

    // A receiver replaced while it is handling a message is done once the
    // replacing call returns, so what it writes into may go then. The
    // receiver lingers after the replacement was asked for: a replacement
    // that did not wait for it would return meanwhile.
    void aReplacedReceiverIsDoneWhenReplaced()
    {
        const std::string service = QDir::tempPath().toStdString() + "/call-media-receiver-" +
                                    std::to_string(QCoreApplication::applicationPid());
        const std::string account = core::Uuid::random().toString();
        core::MediaLink& link = core::MediaLink::instance();
        QVERIFY(link.listen(service, account));
        std::atomic<bool> entered{false};
        std::atomic<bool> asked{false};
        std::atomic<bool> replaced{false};
        std::atomic<bool> replacedWhileRunning{false};
        std::atomic<bool> done{false};
        link.setReceiver([&](const std::string&, core::MediaLink::Message&&) {
            entered = true;
            while (!asked)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            replacedWhileRunning = replacedWhileRunning || replaced;
            done = true;
        });
        link.send(service, account, audio("someone", "call-8", 480));
        QVERIFY(spinUntil([&] { return entered.load(); }));
        std::thread replacing([&] {
            asked = true;
            link.setReceiver(nullptr);
            replaced = true;
        });
        replacing.join();
        QVERIFY(spinUntil([&] { return done.load(); }));
        QVERIFY(!replacedWhileRunning);
        link.stopListening(service, account);
    }
};

MERVANTA_TEST_GUILESS_MAIN(CallMediaTest)
#include "call_media_test.moc"
