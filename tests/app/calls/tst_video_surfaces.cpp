// Call video from the core library to the call screen: the texture
// registry (latest frame per texture, notices that do not pile up, frames
// shared rather than copied), the surface provider this program registers
// with the local core library (its surfaces become registry textures with
// the test pattern's moving frames), the placement of a frame in its item,
// and the call screen's two pictures during a real video call between Ann
// and Ben.

#include "api/app/app.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/devices/render_widget_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/binding_entry_point.h"
#include "app/calls/states/call_screen_state.h"
#include "app/calls/states/video_surface_item.h"
#include "app/core/calling_service.h"
#include "app/platform/core_surface_provider.h"
#include "app/platform/display_wake_lock.h"
#include "app/platform/video_texture_registry.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <bit>
#include <thread>
#include <vector>

using namespace mervanta;
using namespace mervanta::test;

namespace video_surfaces_test {

// A frame of one colour whose first pixel's red byte is `marker`.
std::vector<uint8_t> solidFrame(uint32_t width, uint32_t height, QRgb colour, uint8_t marker)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(qRed(colour));
        pixels[i + 1] = uint8_t(qGreen(colour));
        pixels[i + 2] = uint8_t(qBlue(colour));
        pixels[i + 3] = 255;
    }
    pixels[0] = marker;
    return pixels;
}

class NoWakeLock : public DisplayWakeLock {
public:
    Token acquire(const QString&) override { return 1; }
    void release(Token) override {}
};

} // namespace video_surfaces_test

using namespace video_surfaces_test;

class VideoSurfacesTest : public QObject {
    Q_OBJECT

    LocalAccounts accounts;
    std::optional<Messaging> annSession;
    std::optional<Messaging> benSession;
    Uid ann;
    Uid ben;
    NoWakeLock wakeLock;

    PhoneState latestOf(StreamProbe<PhoneState>& phone)
    {
        if (!phone.waitItems(1))
            throw std::runtime_error("no phone snapshot");
        return phone.items().last();
    }
    bool waitForPhase(StreamProbe<PhoneState>& phone, std::size_t phase)
    {
        return spinUntil(
            [&] {
                const PhoneState last = latestOf(phone);
                return PhoneStateCalls::hasCall(last) && PhoneStateCalls::state(last).value.index() == phase;
            },
            20000);
    }
    void endCalls(StreamProbe<PhoneState>& annPhone, StreamProbe<PhoneState>& benPhone)
    {
        for (StreamProbe<PhoneState>* phone : {&annPhone, &benPhone}) {
            const PhoneState last = latestOf(*phone);
            if (PhoneStateCalls::hasCall(last) && PhoneStateCalls::state(last).value.index() != 6)
                PhoneStateCalls::reject(last);
        }
        QVERIFY(spinUntil([&] { return !PhoneStateCalls::hasCall(latestOf(annPhone)); }, 20000));
        QVERIFY(spinUntil([&] { return !PhoneStateCalls::hasCall(latestOf(benPhone)); }, 20000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(accounts.isValid());
        accounts.start();
        // From now on the local core's surfaces are textures of the
        // process's registry, as in the program.
        CoreSurfaceProvider::registerWith(VideoTextureRegistry::instance(), &BindingEntryPoint::lookup);
        accounts.useProfile(QStringLiteral("ben"));
        const SigninData benData = LocalAccounts::signUp(QStringLiteral("ben"), QStringLiteral("Ben-Pass"));
        ben = accountUid(benData);
        App::open(benData);
        benSession = currentSession();
        accounts.useProfile(QStringLiteral("ann"));
        const SigninData annData = LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass"));
        ann = accountUid(annData);
        App::open(annData);
        annSession = currentSession();
        LocalAccounts::itemsOf(
            ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(*annSession), ben, {"ben"}));
        LocalCore::control({{"cmd", "call_timing"}, {"step_ms", 20}, {"linger_ms", 300}});
        LocalCore::control({{"cmd", "video_devices"},
                            {"devices", QJsonArray{QJsonObject{{"id", 5}, {"name", "Test camera"}}}}});
        DisplayWakeLock::install(&wakeLock);
    }

    void cleanupTestCase()
    {
        DisplayWakeLock::install(nullptr);
        qunsetenv("LOCALCORE_VIDEO_CALLS");
    }

    // The latest frame of each texture, whatever size it has; a frame for a
    // texture that is gone, or of no size, is dropped.
    void registryKeepsTheLatestFrame()
    {
        VideoTextureRegistry registry;
        const int64_t first = registry.registerTexture();
        const int64_t second = registry.registerTexture();
        QVERIFY(first != second);
        QVERIFY(registry.frame(first).isNull());

        const auto small = solidFrame(640, 480, qRgb(255, 0, 0), 1);
        registry.publishFrame(first, 640, 480, small.data());
        QCOMPARE(registry.frame(first).size(), QSize(640, 480));
        const auto large = solidFrame(1280, 720, qRgb(0, 0, 255), 2);
        registry.publishFrame(first, 1280, 720, large.data());
        const QImage latest = registry.frame(first);
        QCOMPARE(latest.size(), QSize(1280, 720));
        QCOMPARE(latest.pixel(0, 0), qRgb(2, 0, 255));
        QCOMPARE(latest.pixel(1279, 719), qRgb(0, 0, 255));
        QVERIFY(registry.frame(second).isNull());

        registry.publishFrame(second, 0, 480, small.data());
        registry.publishFrame(second, 640, 480, nullptr);
        QCOMPARE(registry.frameCount(second), uint64_t(0));

        registry.unregisterTexture(first);
        QVERIFY(!registry.isRegistered(first));
        QVERIFY(registry.frame(first).isNull());
        registry.publishFrame(first, 640, 480, small.data());
        QVERIFY(registry.frame(first).isNull());
        QVERIFY(registry.registerTexture() != first);
    }

    // A 720p stream from another thread while the user-interface thread is
    // busy: however many frames come, one notice waits in its queue, the
    // view reads the latest frame without a copy, and a steady stream writes
    // into two buffers by turns instead of allocating one per frame.
    void fastFramesCostOneNoticeAndNoCopy()
    {
        VideoTextureRegistry registry;
        const int64_t texture = registry.registerTexture();
        QSignalSpy notices(&registry, &VideoTextureRegistry::frameAvailable);
        std::thread producer([&registry, texture] {
            for (int frame = 1; frame <= 60; ++frame) {
                const auto pixels = solidFrame(1280, 720, qRgb(0, 128, 0), uint8_t(frame));
                registry.publishFrame(texture, 1280, 720, pixels.data());
            }
        });
        producer.join();
        QCOMPARE(registry.frameCount(texture), uint64_t(60));
        QCoreApplication::processEvents();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toLongLong(), texture);
        QCOMPARE(qRed(registry.frame(texture).pixel(0, 0)), 60);
        QCOMPARE(registry.frame(texture).constBits(), registry.frame(texture).constBits());

        QSet<const uchar*> buffers;
        for (int frame = 61; frame <= 70; ++frame) {
            const auto pixels = solidFrame(1280, 720, qRgb(0, 128, 0), uint8_t(frame));
            registry.publishFrame(texture, 1280, 720, pixels.data());
            buffers.insert(registry.frame(texture).constBits());
        }
        QCOMPARE(buffers.size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(notices.size(), 2);

        // A frame a view still holds is never written over.
        const QImage held = registry.frame(texture);
        for (int frame = 71; frame <= 74; ++frame) {
            const auto pixels = solidFrame(1280, 720, qRgb(0, 128, 0), uint8_t(frame));
            registry.publishFrame(texture, 1280, 720, pixels.data());
        }
        QCOMPARE(qRed(held.pixel(0, 0)), 70);
        QCOMPARE(qRed(registry.frame(texture).pixel(0, 0)), 74);
    }

    void placement_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSizeF>("video");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        const int automatic = int(VideoSurfaceItem::Fit::Auto);
        const int cover = int(VideoSurfaceItem::Fit::Cover);
        const int contain = int(VideoSurfaceItem::Fit::Contain);
        // Landscape in landscape covers: the middle 3/4 of the width shows.
        QTest::newRow("cover crops") << QSizeF(400, 300) << QSizeF(1600, 900) << automatic << QRectF(0, 0, 400, 300)
                                     << QRectF(0.125, 0, 0.75, 1);
        QTest::newRow("contain bars") << QSizeF(300, 600) << QSizeF(640, 480) << automatic
                                      << QRectF(0, 187.5, 300, 225) << QRectF(0, 0, 1, 1);
        QTest::newRow("cover asked") << QSizeF(200, 200) << QSizeF(640, 480) << cover << QRectF(0, 0, 200, 200)
                                     << QRectF(0.125, 0, 0.75, 1);
        QTest::newRow("contain asked") << QSizeF(200, 200) << QSizeF(640, 480) << contain
                                       << QRectF(0, 25, 200, 150) << QRectF(0, 0, 1, 1);
        QTest::newRow("no size fills") << QSizeF(300, 200) << QSizeF(0, 480) << automatic << QRectF(0, 0, 300, 200)
                                       << QRectF(0, 0, 1, 1);
    }

    void placement()
    {
        QFETCH(QSizeF, box);
        QFETCH(QSizeF, video);
        QFETCH(int, fit);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        const VideoSurfaceItem::Placement placed = VideoSurfaceItem::place(box, video, VideoSurfaceItem::Fit(fit));
        QCOMPARE(placed.target, target);
        QCOMPARE(placed.source, source);
    }

    // The provider's surfaces are registry textures: the ids that the
    // surfaces answer, with moving test-pattern frames; an answer to an
    // allocate request that is not pending is ignored; a surface that goes
    // unregisters its texture.
    void coreSurfacesAreRegistryTextures()
    {
        VideoTextureRegistry& registry = VideoTextureRegistry::instance();
        // An answer nobody asked for takes no surface.
        const auto answer = std::bit_cast<messaging_rendering_ui_surface_provider_allocate_callback_fn>(
            BindingEntryPoint::lookup("messaging_rendering_ui_surface_provider_allocate_callback"));
        int bogusRequest = 0;
        answer(&bogusRequest, &bogusRequest, 999, 0, nullptr, nullptr);

        qputenv("LOCALCORE_VIDEO_CALLS", "1");
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(*annSession));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(*benSession));
        auto peerView = std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(*annSession, false));
        auto ownView = std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(*annSession, true));
        QVERIFY(peerView->waitItems(1));
        QVERIFY(ownView->waitItems(1));
        const int64_t idleTexture = RenderWidgetCalls::textureId(peerView->items().last());
        QVERIFY(registry.isRegistered(idleTexture));

        PhoneStateCalls::makeCall(latestOf(annPhone),
                                  firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(*annSession), ben)));
        QVERIFY(waitForPhase(benPhone, 1));
        QVERIFY(PhoneStateCalls::state(latestOf(benPhone)).callInfo().isVideoCall);
        PhoneStateCalls::answer(latestOf(benPhone));
        QVERIFY(waitForPhase(annPhone, 4));
        QVERIFY(peerView->waitItems(2));
        QVERIFY(ownView->waitItems(2));
        const int64_t peer = RenderWidgetCalls::textureId(peerView->items().last());
        const int64_t own = RenderWidgetCalls::textureId(ownView->items().last());
        QVERIFY(peer != own && peer != 999 && own != 999);
        QVERIFY(registry.isRegistered(peer));
        QVERIFY(registry.isRegistered(own));
        QVERIFY(spinUntil([&] { return registry.frameCount(peer) >= 1 && registry.frameCount(own) >= 1; }, 20000));
        QCOMPARE(registry.frame(peer).size(), QSize(640, 480));
        QCOMPARE(registry.frame(own).size(), QSize(320, 240));
        // The bars move: a later frame differs.
        const QImage before = registry.frame(peer).copy();
        const uint64_t seen = registry.frameCount(peer);
        QVERIFY(spinUntil([&] { return registry.frameCount(peer) > seen; }, 20000));
        QVERIFY(registry.frame(peer) != before);

        endCalls(annPhone, benPhone);
        // Released surfaces give their textures back.
        peerView.reset();
        ownView.reset();
        QVERIFY(spinUntil([&] { return !registry.isRegistered(peer) && !registry.isRegistered(own); }, 20000));
        QVERIFY(!registry.isRegistered(idleTexture));
    }

    // A video call on the call screen: before the call is connected the own
    // picture fills the screen and there is no preview; once connected the
    // peer fills it and the own picture is in the preview; a tap exchanges
    // them; another camera (here the muted one) renews the own picture.
    void callScreenShowsBothPictures()
    {
        qputenv("LOCALCORE_VIDEO_CALLS", "1");
        CallingService calling;
        awaitTask(calling.initCallingService());
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(*annSession));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(*benSession));
        const ContactList contacts = MessagingCalls::writeOnlyContactList(*annSession);
        const Messaging session = *annSession;
        CallScreenState screen;
        PhoneStateCalls::makeCall(latestOf(annPhone), firstOf(ContactListCalls::getByUid(contacts, ben)));
        QVERIFY(waitForPhase(benPhone, 1));
        screen.start({[session] { return MessagingCalls::phone(session); },
                      [contacts](const Uid& uid) { return ContactListCalls::getByUid(contacts, uid); }, ann, &calling,
                      [session](bool own) { return MessagingCalls::videoCallView(session, own); }});
        QVERIFY(spinUntil([&] { return screen.layout() == QLatin1String("video") && calling.hasVideoDevice(); }, 20000));
        QCOMPARE(calling.currentVideoDeviceId(), std::optional<int64_t>(5));
        QVERIFY(spinUntil([&] { return screen.largeTextureId() >= 0; }));
        const int64_t ringingOwn = screen.largeTextureId();
        QVERIFY(!screen.previewShown());

        PhoneStateCalls::answer(latestOf(benPhone));
        QVERIFY(spinUntil([&] { return screen.connected() && screen.previewShown(); }, 20000));
        QVERIFY(spinUntil([&] { return screen.largeVideoWidth() == 640; }, 20000));
        QCOMPARE(screen.largeVideoHeight(), 480);
        const int64_t peer = screen.largeTextureId();
        const int64_t own = screen.previewTextureId();
        QVERIFY(peer != own);
        // The own picture of the ringing call is the one in the preview.
        QCOMPARE(own, ringingOwn);
        QCOMPARE(screen.previewVideoWidth(), 320);
        QCOMPARE(screen.previewBox(), QSizeF(200, 150));
        QVERIFY(spinUntil([&] {
            return VideoTextureRegistry::instance().frameCount(peer) > 0 &&
                   VideoTextureRegistry::instance().frameCount(own) > 0;
        }, 20000));

        screen.swapViews();
        QCOMPARE(screen.largeTextureId(), own);
        QCOMPARE(screen.previewTextureId(), peer);
        QCOMPARE(screen.previewBox(), QSizeF(200, 150));
        screen.swapViews();

        // The camera goes off: the own picture is a new surface, of no size,
        // so the preview goes until it has one.
        awaitTask(calling.toggleVideoMuted());
        QVERIFY(calling.videoMuted());
        QVERIFY(spinUntil([&] { return !screen.previewShown(); }, 20000));
        QCOMPARE(screen.largeTextureId(), peer);
        screen.swapViews();
        QVERIFY(spinUntil([&] { return screen.largeTextureId() >= 0 && screen.largeTextureId() != own; }, 20000));
        screen.swapViews();

        endCalls(annPhone, benPhone);
        calling.teardown();
    }
};

MERVANTA_TEST_MAIN(VideoSurfacesTest)
#include "tst_video_surfaces.moc"
