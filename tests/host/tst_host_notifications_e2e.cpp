#include "tests/support/fake_notification_server.h"
#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"
#include "tests/support/private_session_bus.h"

#include <QImage>
#include <QtTest>

using namespace wide_layout;
using mervanta::test::FakeNotificationServer;
using mervanta::test::PrivateSessionBus;

namespace {

// Ben writes `text` into the open chat and sends it.
bool benSends(Window& ben, HostProcess& benApp, const QString& text, const QString& shotFile)
{
    const EventMark sending(benApp);
    return sending.repeatUntil(
        [&] {
            QTest::qWait(300);
            const QImage chat = ben.grab(shotFile);
            return !chat.isNull() && ben.click(inputField(chat.size())) && ben.key(QStringLiteral("ctrl+a")) &&
                   ben.type(text) && ben.key(QStringLiteral("Return"));
        },
        {"message_sent|chat|"}, 5, 5000);
}

// The notifications whose body is `body`.
std::vector<FakeNotificationServer::Notification> withBody(const FakeNotificationServer& server, const QString& body)
{
    std::vector<FakeNotificationServer::Notification> found;
    for (const FakeNotificationServer::Notification& notification : server.notifications())
        if (notification.body == body)
            found.push_back(notification);
    return found;
}

// Whether the X window is mapped and viewable.
bool viewable(const Window& window)
{
    QProcess info;
    info.setProcessEnvironment(window.env);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.id});
    return info.waitForFinished(10000) && info.readAllStandardOutput().contains("Map State: IsViewable");
}

} // namespace

// A new message announced as a desktop notification, tried as a new user
// would: Ann's program runs with a session bus of the test's own, on which
// the test is the notification server. Ann's window is minimised and Ben
// writes "hi": Ann's server gets one notification with it; its default
// action raises Ann's window on Ben's conversation; with that conversation
// open in front, Ben's next message shows none.
class TestHostNotificationsE2e : public TwoUserTest {
    Q_OBJECT

public:
    TestHostNotificationsE2e() : TwoUserTest({QStringLiteral("xwininfo"), QStringLiteral("dbus-daemon")}) {}

private slots:
    void messageBalloonLeadsToTheConversation()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isValid());
        FakeNotificationServer server(bus.address(), QStringLiteral("notification-server"));
        QVERIFY(server.registered());

        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        users.annEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // Ben's program finds no session bus: his balloons go nowhere.
        users.benEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                            QStringLiteral("unix:path=") + root.path(QStringLiteral("no-bus")));
        MERVANTA_START_TWO_USERS(users);

        // Ben opens his chat with Ann; Ann's window is minimised.
        QVERIFY2(openFirstChat(ben, benApp), qPrintable(benApp.events().join('\n')));
        QProcess iconify;
        iconify.setProcessEnvironment(ann.env);
        iconify.start(QStringLiteral(MERVANTA_X_ICONIFY), {ann.id});
        QVERIFY(iconify.waitForFinished(10000) && iconify.exitCode() == 0);
        QVERIFY(eventually([&] { return !viewable(ann); }, 5000));
        // (Ann's program learns of the minimised window from the display.)
        QTest::qWait(500);

        QVERIFY(benSends(ben, benApp, QStringLiteral("hi"), shot("ben-hi")));
        QVERIFY2(eventually([&] { return !withBody(server, QStringLiteral("hi")).empty(); }, scaledWait(15000)),
                 annApp.output().right(4000).constData());
        QTest::qWait(1000);
        const auto his = withBody(server, QStringLiteral("hi"));
        QCOMPARE(his.size(), std::size_t(1));
        QCOMPARE(his[0].summary, QString());
        QVERIFY(his[0].actions.contains(QStringLiteral("default")));

        // Its default action raises Ann's window on Ben's conversation.
        const EventMark opening(annApp);
        server.invoke(his[0].id);
        QVERIFY2(!opening.waitFor({QStringLiteral("screen_push|:uid|")}, 10000).isEmpty(),
                 qPrintable(opening.since()));
        QVERIFY(eventually([&] { return viewable(ann); }, 5000));
        QVERIFY(ann.find());

        // With that conversation open in front, Ben's next message shows no
        // notification (the message still arrives: Ann's chat shows it).
        QTest::qWait(1000);
        const std::size_t before = server.notifications().size();
        QVERIFY(benSends(ben, benApp, QStringLiteral("again"), shot("ben-again")));
        QTest::qWait(scaledWait(5000));
        QVERIFY(withBody(server, QStringLiteral("again")).empty());
        QCOMPARE(server.notifications().size(), before);

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostNotificationsE2e)
#include "tst_host_notifications_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
