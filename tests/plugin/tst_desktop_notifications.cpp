// Balloons as the desktop's notifications, on a session bus of the test's
// own with a notification server of its own: Notify replacing the balloon
// shown before, one "default" action, CloseNotification for a removed
// balloon, the server's action as the balloon's click, balloons from a core
// thread, no balloon without a server, bodies escaped where the server
// renders markup, a slow server that holds up nobody, and pending answers
// that belong to the notifier.

#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/platform/notification_service.h"
#include "plugin/notify/desktop_notifications.h"
#include "plugin/notify/notification_provider.h"
#include "plugin/notify/tray_notifier.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/test_registry.h"

#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QTest>

#include <thread>

using namespace mervanta;
using namespace mervanta::test;

class DesktopNotificationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;

    // A notifier whose balloons go to the private bus (connection `name`).
    struct Rig {
        ChannelMessenger messenger;
        messaging::TrayNotifier notifier;
        messaging::DesktopNotifications* port = nullptr;
        QList<QPair<QString, QVariant>> calls;
        MethodChannel appSide{QString::fromLatin1(NotificationService::channelName), messenger};

        Rig(const PrivateSessionBus& bus, const QString& name)
        {
            auto balloons = std::make_unique<messaging::DesktopNotifications>(bus.connect(name),
                                                                             [this] { notifier.balloonClicked(); });
            port = balloons.get();
            notifier.init(nullptr, &messenger, nullptr, std::move(balloons));
            appSide.setMethodCallHandler(
                [this](const QString& method, const QVariant& argument) -> QCoro::Task<QVariant> {
                    calls.append({method, argument});
                    co_return QVariant();
                });
        }
    };

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        if (!m_bus->isValid())
            QSKIP("dbus-daemon is not installed");
    }

    void noServerNoBalloon()
    {
        Rig rig(*m_bus, QStringLiteral("no-server"));
        QCOMPARE(rig.notifier.ShowBalloon("T", "hi", "", ""), uint64_t(0));
        QCOMPARE(rig.notifier.currentBalloon(), uint64_t(0));
        // No bus at all: none either.
        messaging::DesktopNotifications unconnected(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")),
            nullptr);
        QVERIFY(!unconnected.show(QString(), QStringLiteral("hi"), QStringLiteral("Open")));
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

    void notifyReplacesAndCloses()
    {
        FakeNotificationServer server(m_bus->address(), QStringLiteral("server-1"));
        QVERIFY(server.registered());
        Rig rig(*m_bus, QStringLiteral("client-1"));

        const uint64_t first = rig.notifier.ShowBalloon("T", "", "navigateToConversation", "c1");
        QCOMPARE(first, uint64_t(1));
        QVERIFY(spinUntil([&] { return rig.port->current() != 0; }));
        auto shown = server.notifications();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].summary, QString());
        QCOMPARE(shown[0].body, QStringLiteral("T"));
        QCOMPARE(shown[0].replaces, 0u);
        QCOMPARE(shown[0].actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));

        // The next balloon replaces the first on the server.
        const uint64_t second = rig.notifier.ShowBalloon("Subject", "Body", "navigateToEmail", "m1");
        QCOMPARE(second, uint64_t(2));
        QVERIFY(spinUntil([&] { return server.notifyCalls() == 2; }));
        shown = server.notifications();
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].replaces, shown[0].id);
        QCOMPARE(shown[0].summary, QStringLiteral("Subject"));
        QCOMPARE(shown[0].body, QStringLiteral("Body"));

        // Removing the replaced one changes nothing; the current one closes.
        rig.notifier.RemoveBalloon(first);
        QTest::qWait(50);
        QVERIFY(server.closeCalls().empty());
        rig.notifier.RemoveBalloon(second);
        QVERIFY(spinUntil([&] { return server.openNotifications().empty(); }));
        QCOMPARE(server.closeCalls(), std::vector<uint>{shown[0].id});

        // After a close the next balloon is a new notification.
        rig.notifier.ShowBalloon("", "again", "", "");
        QVERIFY(spinUntil([&] { return server.notifications().size() == 2; }));
        QCOMPARE(server.notifications()[1].replaces, 0u);
    }

    // The server's "default" action is the click: the window is restored
    // and the pending method goes to the application once. Another
    // notification's action, or another action, is no click.
    void actionIsTheClick()
    {
        FakeNotificationServer server(m_bus->address(), QStringLiteral("server-2"));
        QVERIFY(server.registered());
        Rig rig(*m_bus, QStringLiteral("client-2"));
        QVERIFY(rig.notifier.ShowBalloon("", "hi", "navigateToConversation", "c9") != 0);
        QVERIFY(spinUntil([&] { return rig.port->current() != 0; }));
        const uint id = rig.port->current();
        QVERIFY(id != 0);

        server.invoke(id + 100);
        QTest::qWait(100);
        QVERIFY(rig.calls.isEmpty());

        server.invoke(id);
        QVERIFY(spinUntil([&] { return rig.calls.size() == 1; }));
        QCOMPARE(rig.calls[0].first, QStringLiteral("navigateToConversation"));
        QCOMPARE(rig.calls[0].second, QVariant(QStringLiteral("c9")));
        // The server closed it after the action: the next one is new.
        QVERIFY(spinUntil([&] { return rig.port->current() == 0; }));

        QVERIFY(rig.notifier.ShowBalloon("", "again", "navigateToConversation", "c10") != 0);
        QVERIFY(spinUntil([&] { return rig.port->current() != 0; }));
        server.invoke(rig.port->current(), QStringLiteral("other"));
        QVERIFY(spinUntil([&] { return rig.port->current() == 0; }));
        QTest::qWait(50);
        QCOMPARE(rig.calls.size(), 1);
    }

    // A core thread's balloon goes to the bus from that thread while the
    // platform thread is busy elsewhere; nobody waits for the server.
    void balloonFromACoreThread()
    {
        FakeNotificationServer server(m_bus->address(), QStringLiteral("server-3"));
        QVERIFY(server.registered());
        Rig rig(*m_bus, QStringLiteral("client-3"));
        messaging::NotificationProvider provider(rig.notifier);
        bool shown = false;
        std::thread core([&] { shown = provider.table->show_message_balloon(&provider, "c1", "from a thread"); });
        core.join(); // the platform thread blocks here and serves nothing
        QVERIFY(shown);
        QVERIFY(spinUntil([&] { return server.notifications().size() == 1; }));
        QCOMPARE(server.notifications()[0].body, QStringLiteral("from a thread"));
    }

    // The server's capabilities are asked once. Where it renders markup in
    // the body, a peer's "&", "<" and ">" go as entities, so that a link or
    // a picture of theirs shows as the text it is; elsewhere the body goes
    // as it is. The title is never markup.
    void bodyEscapedWhereTheServerRendersMarkup_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        const QString link = QStringLiteral("<a href=\"https://example.com\">see</a>");
        const QString picture = QStringLiteral("<img src=\"file:///home/ann/secret.png\">");
        const QString stray = QStringLiteral("a < b && c > d");
        QTest::newRow("link, markup") << true << link << "&lt;a href=\"https://example.com\"&gt;see&lt;/a&gt;";
        QTest::newRow("picture, markup") << true << picture << "&lt;img src=\"file:///home/ann/secret.png\"&gt;";
        QTest::newRow("stray signs, markup") << true << stray << "a &lt; b &amp;&amp; c &gt; d";
        QTest::newRow("an entity stays text") << true << "&amp;" << "&amp;amp;";
        QTest::newRow("plain text, markup") << true << "see you at 5" << "see you at 5";
        QTest::newRow("link, no markup") << false << link << link;
        QTest::newRow("stray signs, no markup") << false << stray << stray;
    }

    void bodyEscapedWhereTheServerRendersMarkup()
    {
        QFETCH(bool, markup);
        QFETCH(QString, text);
        QFETCH(QString, body);
        FakeNotificationServer server(m_bus->address(), QStringLiteral("server-markup"));
        QVERIFY(server.registered());
        server.setCapabilities(markup ? QStringList{QStringLiteral("actions"), QStringLiteral("body"),
                                                    QStringLiteral("body-markup")}
                                      : QStringList{QStringLiteral("actions"), QStringLiteral("body")});
        Rig rig(*m_bus, QStringLiteral("client-markup"));
        QVERIFY(spinUntil([&] { return server.capabilityCalls() == 1; }));
        QVERIFY(spinUntil([&] { return rig.port->bodyMarkup() == markup; }));
        const QByteArray utf8 = text.toUtf8();
        QVERIFY(rig.notifier.ShowBalloon("<b>Ben</b>", utf8.toStdString(), "", "") != 0);
        QVERIFY(rig.notifier.ShowBalloon("", utf8.toStdString(), "", "") != 0);
        QVERIFY(spinUntil([&] { return server.shown().size() == 2; }));
        QCOMPARE(server.shown()[0].summary, QStringLiteral("<b>Ben</b>"));
        QCOMPARE(server.shown()[0].body, body);
        QCOMPARE(server.shown()[1].body, body);
        QCOMPARE(server.capabilityCalls(), 1);
    }

    // A server that does not answer holds up nobody: the balloon is sent and
    // the call returns; the application's channel is answered meanwhile; a
    // balloon taken away before the server answered is closed once it has.
    void slowServerHoldsUpNobody()
    {
        FakeNotificationServer server(m_bus->address(), QStringLiteral("server-slow"));
        QVERIFY(server.registered());
        Rig rig(*m_bus, QStringLiteral("client-slow"));
        server.holdNotify(true);
        const uint64_t id = rig.notifier.ShowBalloon("", "slow", "navigateToConversation", "c1");
        QCOMPARE(id, uint64_t(1));
        QCOMPARE(server.notifyCalls(), 0);
        awaitTask(rig.appSide.invokeMethod(QStringLiteral("setOpenTargets"),
                                           QVariantMap{{QStringLiteral("conversation"), QStringLiteral("c2")}}));
        QCOMPARE(rig.notifier.openConversation(), QStringLiteral("c2"));
        rig.notifier.RemoveBalloon(id);
        server.holdNotify(false);
        QVERIFY(spinUntil([&] { return server.notifyCalls() == 1 && server.openNotifications().empty(); }));
        QCOMPARE(server.closeCalls().size(), std::size_t(1));
        QCOMPARE(rig.port->current(), 0u);
    }

    // A balloon's pending answer belongs to the notifier, on the notifier's
    // thread, whichever thread showed the balloon: it goes once answered,
    // and with the notifier when that goes first.
    void pendingAnswersBelongToTheNotifier()
    {
        FakeNotificationServer server(m_bus->address(), QStringLiteral("server-pending"));
        QVERIFY(server.registered());
        auto rig = std::make_unique<Rig>(*m_bus, QStringLiteral("client-pending"));
        messaging::DesktopNotifications* port = rig->port;
        const auto pending = [port] { return port->findChildren<QDBusPendingCallWatcher*>(); };
        server.holdNotify(true);
        QVERIFY(port->show(QStringLiteral("Ann"), QStringLiteral("here"), QStringLiteral("Open")));
        bool shown = false;
        std::thread core(
            [&] { shown = port->show(QStringLiteral("Ben"), QStringLiteral("there"), QStringLiteral("Open")); });
        core.join();
        QVERIFY(shown);
        QVERIFY(spinUntil([&] { return pending().size() == 2; }));
        for (const QDBusPendingCallWatcher* call : pending())
            QCOMPARE(call->thread(), port->thread());

        server.holdNotify(false);
        QVERIFY(spinUntil([&] { return server.notifyCalls() == 2 && pending().isEmpty(); }));
        QVERIFY(port->current() != 0);

        // Gone before the server answers: its watchers go with it.
        server.holdNotify(true);
        QVERIFY(port->show(QStringLiteral("Cid"), QStringLiteral("late"), QStringLiteral("Open")));
        QVERIFY(spinUntil([&] { return pending().size() == 1; }));
        QPointer<QDBusPendingCallWatcher> call = pending().first();
        rig.reset();
        QVERIFY(call.isNull());
        server.holdNotify(false);
        QVERIFY(spinUntil([&] { return server.notifyCalls() == 3; }));
    }
};

MERVANTA_TEST_MAIN(DesktopNotificationsTest)

#include "tst_desktop_notifications.moc"
