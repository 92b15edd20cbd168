#include "tests/support/fake_notification_server.h"
#include "tests/support/host/call_screen.h"
#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"
#include "tests/support/private_session_bus.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <utility>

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

// The notifications whose summary is `summary`.
std::vector<FakeNotificationServer::Notification> withSummary(const FakeNotificationServer& server,
                                                              const QString& summary)
{
    std::vector<FakeNotificationServer::Notification> found;
    for (const FakeNotificationServer::Notification& notification : server.notifications())
        if (notification.summary == summary)
            found.push_back(notification);
    return found;
}

// Whether the notification `id` is still open on the server.
bool isOpen(const FakeNotificationServer& server, uint id)
{
    for (const FakeNotificationServer::Notification& notification : server.notifications())
        if (notification.id == id)
            return notification.open;
    return false;
}

// Whether the X window is mapped and viewable.
bool viewable(const Window& window)
{
    QProcess info;
    info.setProcessEnvironment(window.env);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.id});
    return info.waitForFinished(10000) && info.readAllStandardOutput().contains("Map State: IsViewable");
}

// Minimises the window, as its user would, and waits until it is gone from
// the screen.
bool minimise(const Window& window)
{
    QProcess iconify;
    iconify.setProcessEnvironment(window.env);
    iconify.start(QStringLiteral(MERVANTA_X_ICONIFY), {window.id});
    if (!iconify.waitForFinished(10000) || iconify.exitCode() != 0)
        return false;
    if (!eventually([&] { return !viewable(window); }, 5000))
        return false;
    // (The program learns of the minimised window from the display.)
    QTest::qWait(500);
    return true;
}

// Runs the mail helper (MERVANTA_MAIL_ACTIONS) in the profile of `user`
// ("ann" or "ben") while that user's program runs: what went wrong, or
// nothing.
QString mailAction(const TwoUserWindows& users, const QProcessEnvironment& base, const char* user,
                   const QStringList& arguments)
{
    const std::optional<QString> done = runProfileHelper(base, users.serviceFolder(), QStringLiteral(MERVANTA_MAIL_ACTIONS),
                                                         QStringList{users.profileOf(user)} + arguments, 60000);
    return done ? QString() : QStringLiteral("the mail helper failed");
}

// Ann and Ben as TwoUserWindows starts them (`name` keeps their profiles
// apart from other pairs'), Ann's program on a session bus of the test's
// own, on which the test is the notification server. Ben's program finds
// no session bus: his balloons go nowhere. ready() tells whether the bus
// and the server are up.
struct NotifiedUsers {
    NotifiedUsers(const HostTestRoot& root, const XServer& annDisplay, const XServer& benDisplay,
                  const QString& name = {})
        : base(root.environment(QStringLiteral("xcb")))
        , server(bus.address(), QStringLiteral("notification-server"))
        , users(root, base, annDisplay, benDisplay, name)
    {
        users.annEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        users.benEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                            QStringLiteral("unix:path=") + root.path(QStringLiteral("no-bus")));
    }
    bool ready() const { return bus.isValid() && server.registered(); }

    const QProcessEnvironment base;
    PrivateSessionBus bus;
    FakeNotificationServer server;
    TwoUserWindows users;
};

// Ben's display name, as the local service makes it for "e2e_ben".
const QString kBenName = QStringLiteral("e2e_ben User");

} // namespace

// Desktop notifications tried as a new user would meet them: Ann's program
// runs with a session bus of the test's own, on which the test is the
// notification server; Ben's program finds no bus. A new message, new mail
// and an incoming call from Ben each show on Ann's server.
class TestHostNotificationsE2e : public TwoUserTest {
    Q_OBJECT

public:
    TestHostNotificationsE2e() : TwoUserTest({QStringLiteral("xwininfo"), QStringLiteral("dbus-daemon")}) {}

private slots:
    // Ann's window is minimised and Ben writes "hi": Ann's server gets one
    // notification with it; its default action raises Ann's window on Ben's
    // conversation; with that conversation open in front, Ben's next message
    // shows none.
    void messageBalloonLeadsToTheConversation()
    {
        NotifiedUsers pair(root, annDisplay, benDisplay);
        QVERIFY(pair.ready());
        FakeNotificationServer& server = pair.server;
        MERVANTA_START_TWO_USERS(pair.users);

        // Ben opens his chat with Ann; Ann's window is minimised.
        QVERIFY2(openFirstChat(ben, benApp), qPrintable(benApp.events().join('\n')));
        QVERIFY(minimise(ann));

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

    // Ben mails Ann while her window is minimised: her server gets one
    // notification, Ben's name over the subject, which is closed once Ann
    // has read the mail. A click on the next mail's notification only
    // restores her window: no screen opens. (Ben writes and Ann reads through
    // the bindings, in their profiles, while their programs run.)
    void mailBalloonClosesOnceRead()
    {
        NotifiedUsers pair(root, annDisplay, benDisplay, QStringLiteral("mail"));
        QVERIFY(pair.ready());
        FakeNotificationServer& server = pair.server;
        MERVANTA_START_TWO_USERS(pair.users);
        // (Ben's window is not used: he writes through the bindings.)
        (void)ben;
        const QString annUid = pair.users.uids[0];
        const QString benUid = pair.users.uids[1];
        QVERIFY(minimise(ann));
        // (Ann's program looks at her Inbox a few times a second once its
        // notifier listens; the first look only learns what is there.)
        QTest::qWait(1000);

        const auto benMails = [&](const QString& subject) {
            return mailAction(pair.users, pair.base, "ben", {QStringLiteral("send"), benUid, annUid, subject});
        };
        QCOMPARE(benMails(QStringLiteral("Lunch?")), QString());
        QVERIFY2(eventually([&] { return !withBody(server, QStringLiteral("Lunch?")).empty(); }, scaledWait(15000)),
                 annApp.output().right(4000).constData());
        QTest::qWait(1000);
        const auto lunch = withBody(server, QStringLiteral("Lunch?"));
        QCOMPARE(lunch.size(), std::size_t(1));
        QCOMPARE(lunch[0].summary, kBenName);
        QVERIFY(lunch[0].actions.contains(QStringLiteral("default")));
        QVERIFY(lunch[0].open);

        // Ann reads it: the notification is closed.
        QCOMPARE(mailAction(pair.users, pair.base, "ann", {QStringLiteral("read"), QStringLiteral("Lunch?")}),
                 QString());
        QVERIFY2(eventually([&] { return !isOpen(server, lunch[0].id); }, scaledWait(10000)),
                 annApp.output().right(4000).constData());
        QVERIFY(std::ranges::count(server.closeCalls(), lunch[0].id) >= 1);

        // The next mail's notification, clicked, restores Ann's window and
        // opens nothing.
        QCOMPARE(benMails(QStringLiteral("Dinner?")), QString());
        QVERIFY2(eventually([&] { return !withBody(server, QStringLiteral("Dinner?")).empty(); }, scaledWait(15000)),
                 annApp.output().right(4000).constData());
        const auto dinner = withBody(server, QStringLiteral("Dinner?"));
        QCOMPARE(dinner.size(), std::size_t(1));
        QCOMPARE(dinner[0].summary, kBenName);
        QVERIFY(!viewable(ann));
        const EventMark clicked(annApp);
        server.invoke(dinner[0].id);
        QVERIFY(eventually([&] { return viewable(ann); }, scaledWait(10000)));
        QVERIFY(ann.find());
        QTest::qWait(scaledWait(2000));
        QVERIFY2(clicked.waitFor({QStringLiteral("screen_push|")}, 0).isEmpty(), qPrintable(clicked.since()));
        QCOMPARE(withBody(server, QStringLiteral("Lunch?")).size(), std::size_t(1));
        QCOMPARE(withBody(server, QStringLiteral("Dinner?")).size(), std::size_t(1));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // Ann has set a PIN: her program starts on the lock screen. Ben sends a
    // text and a mail: her notifications show neither the text, nor the
    // subject, nor Ben's name. Once she has typed her PIN, Ben's next text
    // shows in a notification again.
    void lockedProgramKeepsNotificationsPrivate()
    {
        NotifiedUsers pair(root, annDisplay, benDisplay, QStringLiteral("locked"));
        QVERIFY(pair.ready());
        FakeNotificationServer& server = pair.server;
        pair.users.beforePrograms = [&] {
            return mailAction(pair.users, pair.base, "ann", {QStringLiteral("pin"), QStringLiteral("2580")});
        };
        MERVANTA_START_TWO_USERS(pair.users);
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("screen_push|pin_lock|")).isEmpty(),
                 qPrintable(annApp.events().join('\n')));
        const QString annUid = pair.users.uids[0];
        const QString benUid = pair.users.uids[1];
        // (The first look at Ann's Inbox only learns what is there.)
        QTest::qWait(1000);

        const QString text = QStringLiteral("the vault code is 7319");
        const QString subject = QStringLiteral("Quarterly secrets");
        QVERIFY2(openFirstChat(ben, benApp), qPrintable(benApp.events().join('\n')));
        QVERIFY(benSends(ben, benApp, text, shot("locked-ben-text")));
        QCOMPARE(mailAction(pair.users, pair.base, "ben", {QStringLiteral("send"), benUid, annUid, subject}),
                 QString());
        QVERIFY2(eventually([&] { return server.notifyCalls() >= 2; }, scaledWait(15000)),
                 annApp.output().right(4000).constData());
        QTest::qWait(1000);
        for (const FakeNotificationServer::Notification& notification : server.shown()) {
            for (const QString& shown : {notification.summary, notification.body}) {
                QVERIFY2(!shown.contains(QStringLiteral("7319")) && !shown.contains(subject) &&
                             !shown.contains(QStringLiteral("e2e_ben")),
                         qPrintable(shown));
            }
        }

        // Ann types her PIN: the lock page goes.
        const EventMark unlocking(annApp);
        QVERIFY(ann.find());
        QVERIFY(unlocking.repeatUntil([&] { return ann.type(QStringLiteral("2580")); }, {"screen_pop|"}, 3, 5000));
        const QString after = QStringLiteral("unlocked now");
        QVERIFY(benSends(ben, benApp, after, shot("locked-ben-after")));
        QVERIFY2(eventually([&] { return !withBody(server, after).empty(); }, scaledWait(15000)),
                 annApp.output().right(4000).constData());

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // Ben calls Ann: while it rings, her server shows "Incoming call" over
    // Ben's name; once she answers, the notification is closed.
    void callBalloonClosesWhenAnswered()
    {
        NotifiedUsers pair(root, annDisplay, benDisplay, QStringLiteral("call"));
        QVERIFY(pair.ready());
        FakeNotificationServer& server = pair.server;
        MERVANTA_START_TWO_USERS(pair.users);

        // Ben opens his chat with Ann and presses the call button; Ann's
        // window rings.
        QVERIFY2(openFirstChat(ben, benApp), qPrintable(benApp.events().join('\n')));
        QVERIFY2(pressCallButton(ben, benApp, shot("call-ben-chat"), QStringLiteral("e2e_ann")),
                 qPrintable(benApp.events().join('\n')));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("screen_push|/call|")).isEmpty(),
                 qPrintable(annApp.events().join('\n')));
        const QString incoming = QStringLiteral("Incoming call");
        QVERIFY2(eventually([&] { return !withSummary(server, incoming).empty(); }, scaledWait(10000)),
                 annApp.output().right(4000).constData());
        const auto ringing = withSummary(server, incoming);
        QCOMPARE(ringing.size(), std::size_t(1));
        QCOMPARE(ringing[0].body, kBenName);
        QVERIFY(ringing[0].open);

        // She answers: the notification is closed, and no other shows.
        QVERIFY(answerCall(ann, annApp, shot("call-ann-ringing")));
        QVERIFY2(eventually([&] { return !isOpen(server, ringing[0].id); }, scaledWait(10000)),
                 annApp.output().right(4000).constData());
        QVERIFY(std::ranges::count(server.closeCalls(), ringing[0].id) >= 1);
        QTest::qWait(1000);
        QCOMPARE(withSummary(server, incoming).size(), std::size_t(1));
        QVERIFY(server.openNotifications().empty());

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // Ann calls Ben "Benny". Ben edits a message of his: the bar reads
    // "Edit Message", presses on his earlier message reach nothing, and
    // Escape ends the edit with the chat still open. Then he calls Ann by
    // video: her notification and her call screen name him "Benny"; once
    // her controls have hidden (the screen's own timer), a press brings
    // them back and one press on the red disc ends the call.
    void editThenVideoCallUnderANickname()
    {
        NotifiedUsers pair(root, annDisplay, benDisplay, QStringLiteral("nickname"));
        QVERIFY(pair.ready());
        FakeNotificationServer& server = pair.server;
        pair.users.annNicknameForBen = QStringLiteral("Benny");
        pair.users.benEnv.insert(QStringLiteral("LOCALCORE_VIDEO_CALLS"), QStringLiteral("1"));
        pair.users.annEnv.insert(QStringLiteral("LOCALCORE_CAMERAS"), QStringLiteral("Test Camera"));
        pair.users.benEnv.insert(QStringLiteral("LOCALCORE_CAMERAS"), QStringLiteral("Test Camera"));
        MERVANTA_START_TWO_USERS(pair.users);

        // Ben writes a message and starts editing it (a secondary click
        // selects it, the selection bar's Edit edits it).
        QVERIFY2(openFirstChat(ben, benApp), qPrintable(benApp.events().join('\n')));
        QVERIFY(benSends(ben, benApp, QStringLiteral("Fix this wording"), shot("edit-ben-sent")));
        const auto wordAt = [&](const QString& text, const QString& name, QRect area) -> std::optional<QPoint> {
            std::optional<QPoint> at;
            QList<Word> read;
            eventually(
                [&] {
                    const QImage frame = ben.grab(shot(name));
                    if (frame.isNull())
                        return false;
                    read = readWords(frame, area);
                    const std::optional<Word> word = findWord(read, text);
                    if (word)
                        at = word->box.center();
                    return word.has_value();
                },
                scaledWait(15000));
            if (!at)
                qWarning("\"%s\" not found; read: %s", qPrintable(text), qPrintable(wordsText(read)));
            return at;
        };
        const QImage chat = ben.grab(shot("edit-ben-chat"));
        QVERIFY(!chat.isNull());
        const QRect pane = mainPane(chat.size());
        const std::optional<QPoint> own = wordAt(QStringLiteral("wording"), "edit-ben-own", pane);
        QVERIFY(own.has_value());
        // (Read before the edit darkens the messages.)
        const std::optional<QPoint> earlier = wordAt(QStringLiteral("Earlier"), "edit-ben-earlier", pane);
        QVERIFY(earlier.has_value());
        const EventMark selecting(benApp);
        QVERIFY(selecting.repeatUntil(
            [&] {
                return ben.tool({"mousemove", "--window", ben.id, QString::number(own->x()), QString::number(own->y()),
                                 "click", "3"})
                    .has_value();
            },
            {"message_long_pressed|"}, 5, 3000));
        const QRect foot(pane.x(), chat.height() - 120, pane.width(), 120);
        const std::optional<QPoint> editAction = wordAt(QStringLiteral("Edit"), "edit-ben-selection", foot);
        QVERIFY(editAction.has_value());
        const EventMark editing(benApp);
        QVERIFY(editing.repeatUntil([&] { return ben.click(*editAction); }, {"message_edit_started|"}, 5, 3000));
        const QRect bar(pane.x(), 0, pane.width(), 56);
        QVERIFY(wordAt(QStringLiteral("Message"), "edit-ben-title", bar).has_value());
        const QList<Word> title = readWords(ben.grab(shot("edit-ben-title-again")), bar);
        QVERIFY2(findWord(title, QStringLiteral("Edit")).has_value(), qPrintable(wordsText(title)));
        QVERIFY2(!findWord(title, QStringLiteral("User")).has_value(), qPrintable(wordsText(title)));

        // Presses on his earlier message reach nothing; Escape ends the edit
        // and the chat stays.
        const EventMark pressing(benApp);
        QVERIFY(ben.tool({"mousemove", "--window", ben.id, QString::number(earlier->x()),
                          QString::number(earlier->y()), "click", "3"})
                    .has_value());
        QVERIFY(ben.click(*earlier));
        QVERIFY(ben.key(QStringLiteral("Escape")));
        // (Ann's display name, "e2e_ann User", is the bar's title again.)
        QVERIFY(wordAt(QStringLiteral("User"), "edit-ben-ended", bar).has_value());
        QVERIFY2(pressing.waitFor({"message_long_pressed|"}, 0).isEmpty(), qPrintable(pressing.since()));
        QVERIFY2(pressing.waitFor({"screen_pop|"}, 0).isEmpty(), qPrintable(pressing.since()));
        const QList<Word> after = readWords(ben.grab(shot("edit-ben-after")), bar);
        QVERIFY2(!findWord(after, QStringLiteral("Message")).has_value(), qPrintable(wordsText(after)));

        // Ben calls Ann by video: her balloon and her call screen name him
        // by her nickname.
        QVERIFY2(pressCallButton(ben, benApp, shot("nick-ben-chat"), QStringLiteral("e2e_ann")),
                 qPrintable(benApp.events().join('\n')));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("screen_push|/call|")).isEmpty(),
                 qPrintable(annApp.events().join('\n')));
        const QString incoming = QStringLiteral("Incoming call");
        QVERIFY2(eventually([&] { return !withSummary(server, incoming).empty(); }, scaledWait(10000)),
                 annApp.output().right(4000).constData());
        QCOMPARE(withSummary(server, incoming)[0].body, QStringLiteral("Benny"));
        QImage ringing;
        QVERIFY(eventually(
            [&] {
                ringing = ann.grab(shot("nick-ann-ringing"));
                return !ringing.isNull() && findWord(readWords(ringing), QStringLiteral("BENNY")).has_value();
            },
            scaledWait(15000)));
        QVERIFY(answerCall(ann, annApp, shot("nick-ann-ringing-again")));

        // Connected: the controls show, then hide on the screen's timer.
        const auto hangUpIn = [](const QImage& call) {
            return centreOf(call, QRect(0, call.height() * 3 / 4, call.width(), call.height() / 4),
                            nearColour(QColor(0xe3, 0x3c, 0x3c)), 499);
        };
        QVERIFY(eventually([&] { return hangUpIn(ann.grab(shot("nick-ann-controls"))).has_value(); },
                           scaledWait(15000)));
        QVERIFY(eventually([&] { return !hangUpIn(ann.grab(shot("nick-ann-hidden"))).has_value(); },
                           scaledWait(20000)));
        // A press brings them back; one press on the red disc ends the call.
        QVERIFY(ann.click(QPoint(640, 300)));
        // (The block slides in: it is pressed once two grabs place it alike.)
        std::optional<QPoint> hangUp;
        const auto placeHangUp = [&] {
            hangUp.reset();
            return eventually(
                [&] {
                    const std::optional<QPoint> before = hangUp;
                    hangUp = hangUpIn(ann.grab(shot("nick-ann-back")));
                    return hangUp.has_value() && before == hangUp;
                },
                scaledWait(10000));
        };
        QVERIFY(placeHangUp());
        // The controls hide again on the timer: where the grabs outlast it on
        // a loaded machine, the press on the disc only brings them back, and
        // they are brought back and placed again.
        const EventMark ending(annApp);
        bool again = false;
        QVERIFY2(ending.repeatUntil(
                     [&] {
                         if (std::exchange(again, true) && !(ann.click(QPoint(640, 300)) && placeHangUp()))
                             return false;
                         return ann.click(*hangUp);
                     },
                     {"call_ended|"}, 3, 20000),
                 qPrintable(ending.since()));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostNotificationsE2e)
#include "tst_host_notifications_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
