// Call audio through the plug-in's audio bridge with the local core and a
// PulseAudio server of the test's own (a 1 kHz sine source as the default
// microphone, a null sink as the default speaker): once Ann's call to Ben is
// established each of them has a capture and a render stream, each one's
// captured tone is carried to the other's render stream and played, and the
// streams close when the call ends. Skipped where pulseaudio is not
// installed.

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/channel_messenger.h"
#include "app/platform/plugin_registrar.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/entry/lynthorn.h"
#include "tests/plugin/phone_probes.h"
#include "tests/plugin/private_pulse_server.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace mervanta;
using namespace mervanta::test;

class CallAudioTest : public QObject {
    Q_OBJECT

    PrivatePulseServer server;
    OpenAccounts people;
    ChannelMessenger messenger;
    PluginRegistrar registrar{messenger, VideoTextureRegistry::instance(), nullptr};

    static QJsonObject sides() { return LocalCore::control({{"cmd", "call_audio"}}).value("sides").toObject(); }

    static qint64 figure(const QString& account, const char* name)
    {
        return qint64(sides().value(account).toObject().value(QLatin1String(name)).toDouble());
    }

private slots:
    void initTestCase()
    {
        if (!PrivatePulseServer::installed())
            QSKIP("pulseaudio and pactl are not installed");
        QVERIFY(server.start({"--load=module-null-sink sink_name=speaker rate=48000 channels=1",
                              "--load=module-sine-source source_name=sine rate=48000 frequency=1000"}));
        QVERIFY(server.pactl({"set-default-sink", "speaker"}));
        QVERIFY(server.pactl({"set-default-source", "sine"}));
        QVERIFY(people.isValid());
        people.start();
        MessagingRegisterWithRegistrar(registrar.handle());
        people.open({"ben", "ann"});
        people.addContacts("ann", {"ben"});
        LocalCore::control({{"cmd", "call_timing"}, {"step_ms", 20}, {"linger_ms", 300}});
    }

    void cleanupTestCase() { server.stop(); }

    void soundIsCarriedBothWays()
    {
        QVERIFY(LocalCore::control({{"cmd", "call_audio"}}).value("installed").toBool());
        const QString ann = people.uid("ann").toString();
        const QString ben = people.uid("ben").toString();
        const Messaging annSession = people.session("ann");
        StreamProbe<PhoneState> annPhone(MessagingCalls::phone(annSession));
        StreamProbe<PhoneState> benPhone(MessagingCalls::phone(people.session("ben")));
        QVERIFY(sides().isEmpty());
        PhoneStateCalls::makeCall(latestOf(annPhone), firstOf(ContactListCalls::getByUid(
                                                          MessagingCalls::writeOnlyContactList(annSession), people.uid("ben"))));
        QVERIFY(waitForPhase(benPhone, 1));
        // Ringing is no call yet.
        QVERIFY(sides().isEmpty());
        PhoneStateCalls::answer(latestOf(benPhone));
        QVERIFY(waitForPhase(annPhone, 4));
        QVERIFY(spinUntil([&] { return sides().size() == 2; }, 10000));
        QCOMPARE(sides().value(ann).toObject().value("callId"), sides().value(ben).toObject().value("callId"));
        // A second of each one's tone played on the other's side.
        QVERIFY(spinUntil([&] { return figure(ann, "played") >= 48000 && figure(ben, "played") >= 48000; }, 20000));
        QVERIFY(figure(ann, "carried") > 0);
        QVERIFY(figure(ben, "captured") >= figure(ben, "carried"));

        QVERIFY(endCalls(annPhone, benPhone));
        QVERIFY(spinUntil([&] { return sides().isEmpty(); }, 10000));
    }
};

MERVANTA_TEST_MAIN(CallAudioTest)
#include "tst_audio_call.moc"
