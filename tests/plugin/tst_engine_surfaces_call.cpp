// Call video through the native plug-in's surfaces: registered by the
// plug-in's entry with the local core library, every surface of a call is a
// texture of the process's registry with the test pattern's moving frames,
// and the call screen shows both pictures during a real video call between
// Ann and Ben.

#include "api/app/app.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/devices/render_widget_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/binding_entry_point.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/call_screen_state.h"
#include "app/core/channel_messenger.h"
#include "app/platform/display_wake_lock.h"
#include "app/platform/plugin_registrar.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/entry/lynthorn.h"
#include "tests/plugin/phone_probes.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>
#include <QTest>

#include <bit>

using namespace mervanta;
using namespace mervanta::test;

namespace engine_surfaces_call_test {

class NoWakeLock : public DisplayWakeLock {
public:
    Token acquire(const QString&) override { return 1; }
    void release(Token) override {}
};

} // namespace engine_surfaces_call_test

using namespace engine_surfaces_call_test;

class EngineSurfacesCallTest : public QObject {
    Q_OBJECT

    OpenAccounts people;
    Uid ann;
    Uid ben;
    NoWakeLock wakeLock;
    ChannelMessenger messenger;
    PluginRegistrar registrar{messenger, VideoTextureRegistry::instance(), nullptr};

    const Messaging& annSession() const { return people.session("ann"); }
    const Messaging& benSession() const { return people.session("ben"); }

private slots:
    void initTestCase()
    {
        QVERIFY(people.isValid());
        people.start();
        // From now on the local core's surfaces are the plug-in's, textures
        // of the process's registry, as in the program.
        MessagingRegisterWithRegistrar(registrar.handle());
        people.open({"ben", "ann"});
        people.addContacts("ann", {"ben"});
        ann = people.uid("ann");
        ben = people.uid("ben");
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

    // The plug-in's surfaces are registry textures: the ids that the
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
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(annSession()));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(benSession()));
        auto peerView = std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(annSession(), false));
        auto ownView = std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(annSession(), true));
        QVERIFY(peerView->waitItems(1));
        QVERIFY(ownView->waitItems(1));
        const int64_t idleTexture = RenderWidgetCalls::textureId(peerView->items().last());
        QVERIFY(registry.isRegistered(idleTexture));

        PhoneStateCalls::makeCall(latestOf(annPhone),
                                  firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(annSession()), ben)));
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

        QVERIFY(endCalls(annPhone, benPhone));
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
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(annSession()));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(benSession()));
        const ContactList contacts = MessagingCalls::writeOnlyContactList(annSession());
        const Messaging session = annSession();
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

        QVERIFY(endCalls(annPhone, benPhone));
        calling.teardown();
    }
};

MERVANTA_TEST_MAIN(EngineSurfacesCallTest)
#include "tst_engine_surfaces_call.moc"
