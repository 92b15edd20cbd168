// The plug-in's camera in a call, with the fake camera layer: registered by
// the plug-in's entry, its camera is the local core's camera list, and in a
// video call Ann's own picture is that camera's frames (its four colour
// bars at 640 x 480), and so is Ben's picture of Ann (his peer view): the
// camera's frames go to the other participant. (Both phones are in this
// process, so both send the one camera.)

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/devices/render_widget_calls.h"
#include "api/devices/video_device_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/channel_messenger.h"
#include "app/platform/plugin_registrar.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/entry/lynthorn.h"
#include "tests/plugin/phone_probes.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace mervanta;
using namespace mervanta::test;

class CameraCallTest : public QObject {
    Q_OBJECT

    OpenAccounts people;
    ChannelMessenger messenger;
    PluginRegistrar registrar{messenger, VideoTextureRegistry::instance(), nullptr};

private slots:
    void initTestCase()
    {
        qputenv("MERVANTA_FAKE_CAMERAS", "1");
        qunsetenv("LOCALCORE_CAMERAS");
        QVERIFY(people.isValid());
        people.start();
        MessagingRegisterWithRegistrar(registrar.handle());
        people.open({"ben", "ann"});
        people.addContacts("ann", {"ben"});
        LocalCore::control({{"cmd", "call_timing"}, {"step_ms", 20}, {"linger_ms", 300}});
    }

    void cleanupTestCase() { qunsetenv("LOCALCORE_VIDEO_CALLS"); }

    void ownPictureIsTheCamerasFrames()
    {
        StreamProbe<QList<VideoDevice>> cameras(App::videoDevices());
        QVERIFY(cameras.waitLast([](const QList<VideoDevice>& list) {
            return list.size() == 1 && VideoDeviceCalls::name(list.first()) == QLatin1String("Fake Camera");
        }));

        qputenv("LOCALCORE_VIDEO_CALLS", "1");
        const Messaging ann = people.session("ann");
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(ann));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(people.session("ben")));
        auto peerView = std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(ann, false));
        auto ownView = std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(ann, true));
        auto benPeerView =
            std::make_unique<StreamProbe<RenderWidget>>(MessagingCalls::videoCallView(people.session("ben"), false));
        PhoneStateCalls::makeCall(latestOf(annPhone), firstOf(ContactListCalls::getByUid(
                                                          MessagingCalls::writeOnlyContactList(ann), people.uid("ben"))));
        QVERIFY(waitForPhase(benPhone, 1));
        PhoneStateCalls::answer(latestOf(benPhone));
        QVERIFY(waitForPhase(annPhone, 4));
        QVERIFY(peerView->waitItems(2));
        QVERIFY(ownView->waitItems(2));
        QVERIFY(benPeerView->waitItems(2));
        const int64_t peer = RenderWidgetCalls::textureId(peerView->items().last());
        const int64_t own = RenderWidgetCalls::textureId(ownView->items().last());
        VideoTextureRegistry& registry = VideoTextureRegistry::instance();
        // Until the camera's first frame arrives the own picture is the
        // core's test pattern, at the camera's size too: wait for the
        // camera's red and green first bars (never side by side in the
        // pattern).
        QVERIFY(spinUntil(
            [&] {
                const QImage shown = registry.frame(own);
                if (shown.size() != QSize(640, 480))
                    return false;
                const QColor first = shown.pixelColor(80, 240);
                const QColor second = shown.pixelColor(240, 240);
                return first.red() > 215 && first.green() < 40 && first.blue() < 40 && second.green() > 215 &&
                       second.red() < 40 && second.blue() < 40;
            },
            20000));
        // Red, green, blue and white bars from left to right.
        const auto checkBars = [](const QImage& shown) {
            const QImage frame = shown.convertToFormat(QImage::Format_RGBA8888);
            const QList<QColor> bars{Qt::red, Qt::green, Qt::blue, Qt::white};
            for (int bar = 0; bar < 4; ++bar) {
                const QColor seen = frame.pixelColor(bar * 160 + 80, 240);
                const QColor wanted = bars[bar];
                if (qAbs(seen.red() - wanted.red()) >= 40 || qAbs(seen.green() - wanted.green()) >= 40 ||
                    qAbs(seen.blue() - wanted.blue()) >= 40)
                    return QStringLiteral("bar %1 is %2").arg(bar).arg(seen.name());
            }
            return QString();
        };
        const QString ownBars = checkBars(registry.frame(own));
        QVERIFY2(ownBars.isEmpty(), qPrintable(ownBars));
        QVERIFY(spinUntil([&] { return registry.frameCount(peer) > 0; }, 20000));
        QCOMPARE(registry.frame(peer).size(), QSize(640, 480));

        // Ben's view of Ann shows the camera's bars, at the camera's size
        // (the core's own pattern has eight bars and moves).
        const int64_t benPeer = RenderWidgetCalls::textureId(benPeerView->items().last());
        QVERIFY2(spinUntil([&] { return registry.frame(benPeer).size() == QSize(640, 480) &&
                                        checkBars(registry.frame(benPeer)).isEmpty(); },
                           20000),
                 qPrintable(checkBars(registry.frame(benPeer))));
        const QJsonObject media = LocalCore::control({{"cmd", "call_media"}});
        QVERIFY2(media.value("sides").toObject().value(people.uid("ann").toString()).toObject().value("framesSent")
                         .toDouble() > 0,
                 qPrintable(QJsonDocument(media).toJson()));

        QVERIFY(endCalls(annPhone, benPhone));
        peerView.reset();
        ownView.reset();
        benPeerView.reset();
    }
};

MERVANTA_TEST_MAIN(CameraCallTest)
#include "tst_camera_call.moc"
