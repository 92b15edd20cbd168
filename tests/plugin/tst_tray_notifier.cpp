// The tray notifier over fake desktop ports: the notifications channel's
// answers, the balloons (texts cut at code points, replaced, removed only
// while current), a click leading back into the application, the menu's
// items, the icon coming back after the tray host restarted, and whether a
// target is in front of the user.

#include "app/core/channel_call_error.h"
#include "app/core/missing_plugin_error.h"
#include "app/platform/notification_service.h"
#include "plugin/notify/tray_notifier.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QTest>
#include <QWindow>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace mervanta;
using namespace mervanta::test;

namespace tray_notifier_test {

// The icon as the notifier drives it.
struct FakeTrayIcon : messaging::TrayIconPort {
    // Tooltips given to add(), kept apart from those given to setToolTip(), so a test can tell an
    // icon put up again from a text changed on an icon already up.
    QStringList adds;
    QStringList toolTips;
    QString open;
    QString exit;
    int removes = 0;
    bool shown = false;

    void add(const QString& tooltip) override
    {
        adds << tooltip;
        shown = true;
    }
    void setToolTip(const QString& tooltip) override { toolTips << tooltip; }
    void setMenuLabels(const QString& openLabel, const QString& exitLabel) override
    {
        open = openLabel;
        exit = exitLabel;
    }
    void remove() override
    {
        ++removes;
        shown = false;
    }
};

// Balloons as a desktop shows them; may refuse, may need the icon.
struct FakeBalloons : messaging::BalloonPort {
    // Only the two texts are recorded; show() ignores its third argument.
    struct Shown {
        QString title;
        QString body;
    };
    // Guards the record and the flags when show() runs on a core thread while the test thread
    // reads or sets them. The single-threaded tests touch the fields without it.
    mutable std::mutex mutex;
    // Signals in both directions: show() announces through it that it was entered, and the test
    // announces that the hold is over.
    std::condition_variable changed;
    std::vector<Shown> shown;
    int hides = 0;
    // Makes show() return false and record nothing, as a desktop that turns the balloon down.
    bool refuse = false;
    bool iconNeeded = false;
    // A slow desktop: show() waits while held, having said it was entered.
    bool held = false;
    // Set by the first show() and not cleared by the fake, so it marks one entry per fake, not one
    // per balloon.
    bool entered = false;

    bool needsIcon() const override { return iconNeeded; }
    // Announces the entry, waits out a hold, and only then decides. A refusal set during the hold
    // therefore still counts, and a held balloon is not in the record until it is released.
    bool show(const QString& title, const QString& body, const QString&) override
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // The wait gives the mutex up while it sleeps; otherwise the test could not lock it to
        // clear the hold. With no hold set the predicate is true at once and show() runs straight
        // through.
        changed.wait(lock, [this] { return !held; });
        if (refuse)
            return false;
        shown.push_back({title, body});
        return true;
    }
    void hide() override
    {
        std::lock_guard lock(mutex);
        ++hides;
    }
};

// What the application's side of the channel received.
struct AppSide {
    // Method name and argument in order of arrival. Tests spin until the expected count is reached
    // before they read an entry.
    QList<QPair<QString, QVariant>> calls;
    MethodChannel channel;

    // Opens the application's end on the same channel name the notifier uses, so what the notifier
    // sends after a click or an Exit lands in the list.
    explicit AppSide(ChannelMessenger& messenger)
        : channel(QString::fromLatin1(NotificationService::channelName), messenger)
    {
        // The handler captures this, so the object has to stay where it was built while the
        // handler is set. It answers each call with an empty value, which counts as success.
        channel.setMethodCallHandler([this](const QString& method, const QVariant& argument) -> QCoro::Task<QVariant> {
            calls.append({method, argument});
            co_return QVariant();
        });
    }
};

// A notifier set up with fakes (and a channel on `messenger` when given).
struct Rig {
    // Owns both ports once init() has taken them; the pointers below only let a test look into the
    // fakes and set their flags.
    messaging::TrayNotifier notifier;
    FakeTrayIcon* icon = nullptr;
    FakeBalloons* balloons = nullptr;

    // A null messenger gives a notifier without a channel, and a null window one whose window
    // state the test writes by hand.
    explicit Rig(ChannelMessenger* messenger, QWindow* window = nullptr, bool withIcon = true)
    {
        auto iconPort = std::make_unique<FakeTrayIcon>();
        auto balloonPort = std::make_unique<FakeBalloons>();
        // Taken before the ports are moved into init(), because the move leaves the unique_ptrs
        // empty. Without an icon the pointer stays null, so such a test must not read through it.
        icon = withIcon ? iconPort.get() : nullptr;
        balloons = balloonPort.get();
        notifier.init(window, messenger, withIcon ? std::move(iconPort) : nullptr, std::move(balloonPort));
    }
};

// Appends the UTF-8 unit the given number of times. For an ASCII letter the result has exactly
// that many UTF-16 units, which is what the length limits count; zero times gives an empty string.
QString repeated(const char* unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += QString::fromUtf8(unit);
    return text;
}

} // namespace tray_notifier_test

using namespace tray_notifier_test;

// Each test builds its own messenger and notifier, so balloon numbers start at 1 and the texts at
// their defaults every time. Channel calls go through call() as the application would make them;
// core-side calls such as ShowBalloon() are made on the notifier directly.
class TrayNotifierTest : public QObject {
    Q_OBJECT

    static QVariant call(ChannelMessenger& messenger, const QString& method, const QVariant& argument)
    {
        // A short-lived channel under the notifier's name is enough to reach its handler.
        // awaitTask() blocks until the answer is there, and an error answer comes out as an
        // exception, which the tests for bad arguments catch.
        MethodChannel channel(QString::fromLatin1(NotificationService::channelName), messenger);
        return awaitTask(channel.invokeMethod(method, argument));
    }

private slots:
    void initPutsTheIconUpOnce()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        // The default tooltip arrives with add() itself, so the icon is never up without a text.
        QCOMPARE(rig.icon->adds, QStringList{QStringLiteral("Messaging")});
        QCOMPARE(rig.icon->open, QStringLiteral("Open"));
        QCOMPARE(rig.icon->exit, QStringLiteral("Exit"));
        QVERIFY(rig.notifier.iconAdded());
        QVERIFY(messenger.hasHandler(QString::fromLatin1(NotificationService::channelName),
                                     ChannelMessenger::Side::Host));

        // A second set-up keeps the first.
        ChannelMessenger other;
        // The refused call must neither touch the first icon nor claim the second messenger, which
        // the two checks after it confirm.
        QVERIFY(!rig.notifier.init(nullptr, &other, std::make_unique<FakeTrayIcon>(), nullptr));
        QCOMPARE(rig.icon->adds.size(), 1);
        QVERIFY(!other.hasHandler(QString::fromLatin1(NotificationService::channelName), ChannelMessenger::Side::Host));

        // Shut down with its engine: icon down, channel released.
        rig.notifier.shutDown();
        QCOMPARE(rig.icon == nullptr ? 0 : 1, 1);
        QVERIFY(!messenger.hasHandler(QString::fromLatin1(NotificationService::channelName),
                                      ChannelMessenger::Side::Host));
        QVERIFY(!rig.notifier.iconAdded());
        // The text is not empty, so the 0 comes from the shutdown and not from having nothing to
        // show.
        QCOMPARE(rig.notifier.ShowBalloon("T", "x", "", ""), uint64_t(0));
    }

    void configureTray_data()
    {
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("exit");
        // The setToolTip() calls expected on the icon, in order. An empty list means the icon's
        // tooltip was not touched at all.
        QTest::addColumn<QStringList>("iconToolTips");

        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two units
        QTest::newRow("all three") << QVariantMap{{"tooltip", "Mervanta"}, {"open", "Öffnen"}, {"exit", "Beenden"}}
                                   << "Mervanta" << "Öffnen" << "Beenden" << QStringList{"Mervanta"};
        // No tooltip key is given, so the icon gets no setToolTip() call. An empty label is passed
        // over, since a menu item without text could not be read.
        QTest::newRow("empty open keeps the label")
            << QVariantMap{{"open", ""}, {"exit", "Quit"}} << "Messaging" << "Open" << "Quit" << QStringList{};
        // Here the tooltip key is present but holds a number. The old text is kept, yet it is
        // handed to the icon once more, unlike in the row above where the key is missing.
        QTest::newRow("non-text values keep") << QVariantMap{{"tooltip", 5}, {"open", QVariant()}, {"exit", true}}
                                              << "Messaging" << "Open" << "Exit" << QStringList{"Messaging"};
        // The limit is 127 UTF-16 units, so the last 73 of the 200 letters are dropped.
        QTest::newRow("200 characters keep 127 units")
            << QVariantMap{{"tooltip", repeated("t", 200)}} << repeated("t", 127) << "Open" << "Exit"
            << QStringList{repeated("t", 127)};
        // 126 letters put the pair on units 127 and 128. A plain cut at 127 would leave half a
        // character, so the text ends at 126 instead.
        QTest::newRow("a pair across the limit goes whole")
            << QVariantMap{{"tooltip", repeated("t", 126) + pair + "end"}} << repeated("t", 126) << "Open" << "Exit"
            << QStringList{repeated("t", 126)};
        // 125 letters and the pair's two units make exactly 127, so the pair survives and only the
        // letters after it go.
        QTest::newRow("a pair inside the limit stays")
            << QVariantMap{{"tooltip", repeated("t", 125) + pair + "end"}} << repeated("t", 125) + pair << "Open"
            << "Exit" << QStringList{repeated("t", 125) + pair};
    }

    void configureTray()
    {
        QFETCH(QVariantMap, texts);
        QFETCH(QString, toolTip);
        QFETCH(QString, open);
        QFETCH(QString, exit);
        QFETCH(QStringList, iconToolTips);
        ChannelMessenger messenger;
        Rig rig(&messenger);
        // Success is answered with an empty value. After it, both the notifier's own state and
        // what reached the icon are compared, since either could be updated without the other.
        QCOMPARE(call(messenger, "configureTray", texts), QVariant());
        QCOMPARE(rig.notifier.toolTip(), toolTip);
        QCOMPARE(rig.notifier.openLabel(), open);
        QCOMPARE(rig.notifier.exitLabel(), exit);
        QCOMPARE(rig.icon->open, open);
        QCOMPARE(rig.icon->exit, exit);
        QCOMPARE(rig.icon->toolTips, iconToolTips);
    }

    void wrongArgumentsAndOtherMethods()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        for (const QString& method : {QStringLiteral("configureTray"), QStringLiteral("setOpenTargets")}) {
            // A list, a plain text and no argument at all, each tried against both methods. None
            // of them may be read as an empty map.
            for (const QVariant& argument : {QVariant(QVariantList{1, 2}), QVariant(QStringLiteral("x")), QVariant()}) {
                try {
                    call(messenger, method, argument);
                    // Reached only when the call did not throw. QFAIL records the failure and
                    // returns from the test function, so the catch below does not see it.
                    QFAIL("a non-map argument was accepted");
                } catch (const ChannelCallError& error) {
                    QCOMPARE(error.code(), QStringLiteral("bad_args"));
                    QCOMPARE(error.message(), method + " expects a map");
                }
            }
        }
        // Balloons are asked for by the core through ShowBalloon(), not over the channel, so a
        // method of that name is answered as unknown even with a valid map.
        QVERIFY_THROWS_EXCEPTION(MissingPluginError, call(messenger, "showBalloon", QVariantMap{}));
        // The rejected calls left the default tooltip in place.
        QCOMPARE(rig.notifier.toolTip(), QStringLiteral("Messaging"));
    }

    // Null, missing or non-text targets are no target: nothing is suppressed
    // for them, even with the window in front.
    void openTargetsDecideWhatIsOnScreen()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        // Visible, active, not minimised. The rig has no window, so the state is written by hand
        // and only the targets decide the checks below.
        rig.notifier.window().store(true, true, false);
        call(messenger, "setOpenTargets", QVariantMap{{"conversation", "c1"}, {"email", "m1"}});
        QVERIFY(rig.notifier.IsTargetOnScreen("navigateToConversation", "c1"));
        QVERIFY(rig.notifier.IsTargetOnScreen("navigateToEmail", "m1"));
        QVERIFY(!rig.notifier.IsTargetOnScreen("navigateToConversation", "c2"));
        // Targets are matched by kind: c1 is open as a conversation, which says nothing about a
        // mail with the same id.
        QVERIFY(!rig.notifier.IsTargetOnScreen("navigateToEmail", "c1"));
        // A method that opens no target has nothing that could be on screen, even when its
        // argument equals an open id.
        QVERIFY(!rig.notifier.IsTargetOnScreen("exitApp", "c1"));

        // Unusable values clear the earlier c1 and m1; they do not leave them standing.
        call(messenger, "setOpenTargets", QVariantMap{{"conversation", QVariant()}, {"email", 7}});
        QCOMPARE(rig.notifier.openConversation(), QString());
        QCOMPARE(rig.notifier.openMail(), QString());
        // With nothing open the stored id is empty and equals the empty argument. A bare
        // comparison would say yes and suppress a balloon, so empty must count as no target.
        QVERIFY(!rig.notifier.IsTargetOnScreen("navigateToConversation", ""));
        QVERIFY(!rig.notifier.IsTargetOnScreen("navigateToConversation", "c1"));
        QVERIFY(!rig.notifier.IsTargetOnScreen("navigateToEmail", ""));
    }

    void windowStateDecidesWhatIsInFront_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("minimised");
        // True only for the first row: the window must be visible and active and not minimised,
        // all three together.
        QTest::addColumn<bool>("inFront");
        QTest::newRow("visible, active, normal") << true << true << false << true;
        QTest::newRow("minimised") << true << true << true << false;
        QTest::newRow("hidden") << false << false << false << false;
        QTest::newRow("behind another program") << true << false << false << false;
    }

    void windowStateDecidesWhatIsInFront()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        // The right conversation is open in each row, so the result depends on the window state
        // alone.
        call(messenger, "setOpenTargets", QVariantMap{{"conversation", "c1"}, {"email", QVariant()}});
        QFETCH(bool, visible);
        QFETCH(bool, active);
        QFETCH(bool, minimised);
        QFETCH(bool, inFront);
        rig.notifier.window().store(visible, active, minimised);
        QCOMPARE(rig.notifier.IsTargetOnScreen("navigateToConversation", "c1"), inFront);
    }

    // The snapshot follows the window the notifier was given.
    void snapshotFollowsTheMainWindow()
    {
        // Declared before the rig, so it is destroyed after the notifier that follows it.
        QWindow window;
        ChannelMessenger messenger;
        Rig rig(&messenger, &window);
        QVERIFY(!rig.notifier.window().inFront());
        window.show();
        window.requestActivate();
        // Activation is granted by the window system and arrives as an event, so the state can't
        // be read right after the request.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(rig.notifier.window().inFront());
        window.showMinimized();
        // The minimised state also comes back through the event loop, hence the spin. Hiding,
        // further down, is checked at once.
        QVERIFY(spinUntil([&] { return !rig.notifier.window().inFront(); }));
        window.hide();
        QVERIFY(!rig.notifier.window().inFront());
    }

    void balloonTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownBody");
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        // A balloon needs a body, so a title on its own moves there and the title is left empty.
        QTest::newRow("title without text is the body") << "T" << "" << "" << "T";
        QTest::newRow("title and text") << "T" << "hello" << "T" << "hello";
        // Titles are cut at 63 UTF-16 units and bodies, in the next row, at 255.
        QTest::newRow("100-character title keeps 63") << repeated("a", 100) << "b" << repeated("a", 63) << "b";
        QTest::newRow("300-character text keeps 255") << "" << repeated("b", 300) << "" << repeated("b", 255);
        // 62 letters and a pair make 64 units. Cutting at 63 would split the pair, so the whole
        // pair goes and 62 remain.
        QTest::newRow("no half pair in a title") << repeated("a", 62) + pair << "b" << repeated("a", 62) << "b";
        // The same at the body's limit: the pair takes units 255 and 256, so the cut falls back to
        // 254.
        QTest::newRow("no half pair in a body") << "" << repeated("b", 254) + pair + "c" << "" << repeated("b", 254);
        QTest::newRow("pairs within limits stay") << pair << pair << pair << pair;
    }

    void balloonTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownBody);
        ChannelMessenger messenger;
        Rig rig(&messenger);
        const QByteArray titleBytes = title.toUtf8();
        const QByteArray textBytes = text.toUtf8();
        // The texts go in as UTF-8 but the limits count UTF-16 units: the pair is four bytes here
        // and two units there. Counting bytes would cut non-ASCII texts too early.
        const uint64_t id = rig.notifier.ShowBalloon(titleBytes.toStdString(), textBytes.toStdString(), "", "");
        QCOMPARE(id, uint64_t(1));
        QCOMPARE(rig.balloons->shown.size(), std::size_t(1));
        QCOMPARE(rig.balloons->shown[0].title, shownTitle);
        QCOMPARE(rig.balloons->shown[0].body, shownBody);
    }

    void balloonsThatShowNothing()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        // A target does not make up for missing texts. Nothing reaches the desktop and 0, the
        // number that stands for no balloon, comes back.
        QCOMPARE(rig.notifier.ShowBalloon("", "", "navigateToConversation", "c1"), uint64_t(0));
        QVERIFY(rig.balloons->shown.empty());

        const uint64_t first = rig.notifier.ShowBalloon("", "one", "", "");
        // The empty attempt before it used up no number.
        QCOMPARE(first, uint64_t(1));
        // Refused: 0, and the earlier balloon stays current.
        rig.balloons->refuse = true;
        QCOMPARE(rig.notifier.ShowBalloon("", "two", "", ""), uint64_t(0));
        QCOMPARE(rig.notifier.currentBalloon(), first);
        rig.balloons->refuse = false;
        // The next number is 2 and not 3, so a refused balloon takes none either.
        QCOMPARE(rig.notifier.ShowBalloon("", "three", "", ""), uint64_t(2));

        // Balloons that need the icon give 0 without one.
        messaging::TrayNotifier iconless;
        auto balloons = std::make_unique<FakeBalloons>();
        // Set before the port is moved into init(), because the test keeps no pointer to this
        // fake.
        balloons->iconNeeded = true;
        iconless.init(nullptr, nullptr, nullptr, std::move(balloons));
        QCOMPARE(iconless.ShowBalloon("", "x", "", ""), uint64_t(0));
        // Desktop notifications need none.
        messaging::TrayNotifier trayless;
        trayless.init(nullptr, nullptr, nullptr, std::make_unique<FakeBalloons>());
        QCOMPARE(trayless.ShowBalloon("", "x", "", ""), uint64_t(1));
    }

    void removeOnlyTheCurrentBalloon()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        const uint64_t first = rig.notifier.ShowBalloon("", "one", "", "");
        const uint64_t second = rig.notifier.ShowBalloon("", "two", "", "");
        // Three numbers that are not current: a replaced balloon, the value for none, and one not
        // yet given out. None of them may take down the balloon now showing.
        rig.notifier.RemoveBalloon(first);
        rig.notifier.RemoveBalloon(0);
        rig.notifier.RemoveBalloon(second + 1);
        // This also shows that replacing the first balloon by the second was done without a
        // hide().
        QCOMPARE(rig.balloons->hides, 0);
        QCOMPARE(rig.notifier.currentBalloon(), second);
        rig.notifier.RemoveBalloon(second);
        // The first removal leaves no current balloon, so the repeat finds nothing to match and
        // the desktop is asked to hide only once.
        rig.notifier.RemoveBalloon(second);
        QCOMPARE(rig.balloons->hides, 1);
        QCOMPARE(rig.notifier.currentBalloon(), uint64_t(0));
    }

    // While the application says it is locked, a balloon shows the
    // program's name alone, whatever it announces; its click still leads
    // into the application (which shows its lock screen first). Unlocked,
    // balloons show their texts again.
    void lockedBalloonsCarryNothing()
    {
        ChannelMessenger messenger;
        AppSide app(messenger);
        Rig rig(&messenger);
        // The tooltip doubles as the program's name in locked balloons; without this call it would
        // be the default.
        call(messenger, "configureTray", QVariantMap{{"tooltip", "Mervanta"}});
        call(messenger, "setLocked", true);
        QVERIFY(rig.notifier.locked());
        // Covers text alone, title with text, and title alone, since each takes its own way
        // through the rules for an empty title or body.
        const struct {
            const char* title;
            const char* text;
        } announced[] = {{"", "the message's text"}, {"Ben User", "Lunch on Friday?"}, {"Incoming call", "Ben User"},
                         {"Ben User", ""}};
        for (const auto& balloon : announced)
            QVERIFY(rig.notifier.ShowBalloon(balloon.title, balloon.text, "navigateToConversation", "c1") != 0);
        QCOMPARE(rig.balloons->shown.size(), std::size_t(4));
        for (const FakeBalloons::Shown& shown : rig.balloons->shown) {
            QCOMPARE(shown.title, QString());
            QCOMPARE(shown.body, QStringLiteral("Mervanta"));
        }
        // Four balloons were shown, but only the last one is current, so a single click yields a
        // single call.
        rig.notifier.balloonClicked();
        QVERIFY(spinUntil([&] { return app.calls.size() == 1; }));
        QCOMPARE(app.calls[0].second, QVariant(QStringLiteral("c1")));

        call(messenger, "setLocked", false);
        rig.notifier.ShowBalloon("Ben User", "Lunch on Friday?", "navigateToEmail", "m1");
        QCOMPARE(rig.balloons->shown.back().title, QStringLiteral("Ben User"));
        QCOMPARE(rig.balloons->shown.back().body, QStringLiteral("Lunch on Friday?"));
        // The text, the number 1 and the missing value are refused, not converted. A loose
        // conversion could turn the lock on or off by accident.
        for (const QVariant& argument : {QVariant(QStringLiteral("yes")), QVariant(1), QVariant()}) {
            try {
                call(messenger, "setLocked", argument);
                QFAIL("a non-boolean argument was accepted");
            } catch (const ChannelCallError& error) {
                QCOMPARE(error.code(), QStringLiteral("bad_args"));
                QCOMPARE(error.message(), QStringLiteral("setLocked expects a boolean"));
            }
        }
        QVERIFY(!rig.notifier.locked());
    }

    // A balloon the desktop is slow to take holds up no one else: while a
    // core thread is inside the port, the application's channel calls are
    // answered and the state reads; the balloon becomes current once the
    // port has taken it.
    void slowBalloonHoldsNoLock()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        {
            std::lock_guard lock(rig.balloons->mutex);
            // Set before the thread starts, so show() is certain to find the hold.
            rig.balloons->held = true;
        }
        // Written by the core thread and read here only after join(), which makes the plain
        // variable enough.
        uint64_t id = 0;
        std::thread core([&] { id = rig.notifier.ShowBalloon("", "slow", "navigateToConversation", "c1"); });
        {
            std::unique_lock lock(rig.balloons->mutex);
            // Waits until the core thread is inside the port. The predicate also covers the case
            // where it got there before this thread began to wait.
            rig.balloons->changed.wait(lock, [&] { return rig.balloons->entered; });
        }
        // The hold is released only further down on this same thread. If the notifier kept a lock
        // during show(), this call would block and the test would hang here.
        call(messenger, "setOpenTargets", QVariantMap{{"conversation", "c2"}});
        call(messenger, "configureTray", QVariantMap{{"tooltip", "Mervanta"}});
        QCOMPARE(rig.notifier.openConversation(), QStringLiteral("c2"));
        QVERIFY(!rig.notifier.IsTargetOnScreen("navigateToConversation", "c1"));
        // The desktop has not accepted the balloon yet, so it has no claim to be current and could
        // still be refused.
        QCOMPARE(rig.notifier.currentBalloon(), uint64_t(0));
        {
            std::lock_guard lock(rig.balloons->mutex);
            // Cleared under the mutex so the waiting show() can't miss the change between testing
            // its predicate and going to sleep.
            rig.balloons->held = false;
        }
        rig.balloons->changed.notify_all();
        core.join();
        QCOMPARE(id, uint64_t(1));
        QCOMPARE(rig.notifier.currentBalloon(), uint64_t(1));
    }

    // A click restores the window and sends the pending method once; a
    // balloon without one, or removed, only restores.
    void clickLeadsIntoTheApplication()
    {
        QWindow window;
        ChannelMessenger messenger;
        AppSide app(messenger);
        Rig rig(&messenger, &window);
        // Starts minimised so that the checks after the click prove the window was brought back.
        window.showMinimized();

        rig.notifier.ShowBalloon("", "hi", "navigateToConversation", "c1");
        rig.notifier.balloonClicked();
        QVERIFY(spinUntil([&] { return app.calls.size() == 1; }));
        QCOMPARE(app.calls[0].first, QStringLiteral("navigateToConversation"));
        QCOMPARE(app.calls[0].second, QVariant(QStringLiteral("c1")));
        QVERIFY(window.isVisible());
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
        // Still current, its click taken.
        QCOMPARE(rig.notifier.currentBalloon(), uint64_t(1));
        // The target was used up by the first click. This one may restore the window but must not
        // send a second call; the count at the end covers it.
        rig.notifier.balloonClicked();

        rig.notifier.ShowBalloon("", "plain", "", "");
        rig.notifier.balloonClicked();
        const uint64_t mail = rig.notifier.ShowBalloon("Subject", "from B", "navigateToEmail", "m1");
        // Removing the balloon drops its target too, so the late click after it must not open the
        // mail.
        rig.notifier.RemoveBalloon(mail);
        rig.notifier.balloonClicked();
        // A call that should not come can't be waited for, so the event loop runs for a moment to
        // let a wrong one arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(app.calls.size(), 1);
    }

    void menuItems()
    {
        QWindow window;
        ChannelMessenger messenger;
        AppSide app(messenger);
        Rig rig(&messenger, &window);
        window.showMinimized();
        // Command 1 is the Open item and brings the window back.
        rig.notifier.menuCommand(1);
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
        // Command 0 matches no item; the icon must stay up.
        rig.notifier.menuCommand(0);
        QCOMPARE(rig.icon->removes, 0);

        // Command 2 is Exit. The icon is already down when menuCommand() returns, while the
        // application's exitApp call may arrive later and is spun for.
        rig.notifier.menuCommand(2);
        QCOMPARE(rig.icon->removes, 1);
        QVERIFY(!rig.notifier.iconAdded());
        QVERIFY(spinUntil([&] { return app.calls.size() == 1; }));
        QCOMPARE(app.calls[0].first, QStringLiteral("exitApp"));

        // Without a channel Exit ends the process with 0.
        Rig alone(nullptr);
        // Starts at -1 because 0 is the expected result; otherwise a function that was never
        // called would pass.
        int code = -1;
        // Stands in for the real end of the process, which would take the test down with it.
        alone.notifier.setEndProcess([&](int exitCode) { code = exitCode; });
        alone.notifier.menuCommand(2);
        QCOMPARE(code, 0);
        QCOMPARE(alone.icon->removes, 1);
    }

    void iconComesBackWithTheLastTooltip()
    {
        ChannelMessenger messenger;
        Rig rig(&messenger);
        call(messenger, "configureTray", QVariantMap{{"tooltip", "Mervanta"}});
        rig.notifier.trayHostRestarted();
        // The icon is added a second time, now with the configured text and not the default it
        // first went up with.
        QCOMPARE(rig.icon->adds, (QStringList{"Messaging", "Mervanta"}));
        rig.notifier.RemoveTrayIcon();
        // The icon was taken down on purpose, so a restarted tray host must not bring it back; the
        // count stays at 2.
        rig.notifier.trayHostRestarted();
        QCOMPARE(rig.icon->adds.size(), 2);
        // A tooltip while the icon is down is kept, not shown.
        call(messenger, "configureTray", QVariantMap{{"tooltip", "Later"}});
        QVERIFY(!rig.icon->toolTips.contains(QStringLiteral("Later")));
        QCOMPARE(rig.notifier.toolTip(), QStringLiteral("Later"));
    }
};

MERVANTA_TEST_MAIN(TrayNotifierTest)

#include "tst_tray_notifier.moc"
