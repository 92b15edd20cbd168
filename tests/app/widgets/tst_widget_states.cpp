/*
 * Tests the state classes behind several widgets without building the widgets themselves. Time
 * comes from one ManualClock installed for the whole run, so a spring-load delay passes when a
 * test advances the clock. Results are read from the router's location, from signal spies and from
 * the core event log. That log fills with a lag, so tests wait for its entries, while locations
 * and signals are compared at once.
 */
#include "app/core/manual_clock.h"
#include "app/routing/app_router.h"
#include "app/widgets/contact_avatar_style.h"
#include "app/widgets/emoji_keyboard_state.h"
#include "app/widgets/followed_localization_scope.h"
#include "app/widgets/top_bar_state.h"
#include "app/widgets/user_list_item_state.h"
#include "tests/support/shell_events.h"
#include "tests/support/test_uids.h"
#include "tests/support/test_registry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;
using namespace std::chrono_literals;

namespace {

// The spring-load events among the navigation events (the router logs its
// own there too).
QStringList springEvents()
{
    // The pattern is anchored at the start, so an entry that merely mentions the name further on
    // is left out.
    return uiEvents(QStringLiteral("navigation")).filter(QRegularExpression(QStringLiteral("^userlistitemstate_")));
}

} // namespace

class TestWidgetStates : public QObject {
    Q_OBJECT

private:
    // Shared by the tests of this class, so a timer that one test leaves pending would fire in a
    // later one.
    ManualClock m_clock;

private slots:
    void initTestCase()
    {
        CoreEventLog::start();
        // The clock is installed by address and belongs to this object, so cleanupTestCase() has
        // to take it out again before the object goes.
        Clock::install(&m_clock);
    }

    void cleanupTestCase() { Clock::install(nullptr); }

    // QtTest runs this before each test function and each data row. The tests compare the whole
    // list of spring events, so entries of an earlier test must not count.
    void init() { CoreEventLog::mark(); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("blank") << "   " << "?";
        QTest::newRow("one word") << "alice" << "A";
        QTest::newRow("two words") << "Alice Smith" << "AS";
        // The double space yields no empty word, and the initials come from the first two words,
        // not from the first and the last: AM, not AS.
        QTest::newRow("three words, double space") << "Alice  Marie Smith" << "AM";
        QTest::newRow("parentheses removed") << "(Work) Bob" << "WB";
        // Once the parenthesis is gone a single word remains, so there is one initial.
        QTest::newRow("trailing parenthesis") << "Bob (" << "B";
        QTest::newRow("only parentheses") << "( )" << "?";
        QTest::newRow("tabs and new lines") << "\tjane\ndoe " << "JD";
        // U+1D400 takes two UTF-16 units. Taking the first QChar of the word would cut the pair in
        // half.
        QTest::newRow("surrogate pair kept whole") << QStringLiteral("\U0001D400x bob") << QStringLiteral("\U0001D400B");
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(ContactAvatarStyle::initials(name), initials);
    }

    void avatarLook()
    {
        QCOMPARE(ContactAvatarStyle::cornerRadius(24, false), 24.0);
        QCOMPARE(ContactAvatarStyle::cornerRadius(20, true), 13.0);
        const QColor onSurface(Qt::black);
        const QColor primary(Qt::red);
        // An alpha of 128 is half of the full 255, rounded up.
        QCOMPARE(ContactAvatarStyle::borderColour(false, true, onSurface, primary).alpha(), 128);
        QCOMPARE(ContactAvatarStyle::borderColour(true, true, onSurface, primary), QColor(0x59, 0x9B, 0xD0));
        QCOMPARE(ContactAvatarStyle::borderColour(true, false, onSurface, primary), primary);
        // Of the four calls this one shows the shield. Each of the other three flips one argument
        // of it, so each argument is seen to decide on its own.
        QVERIFY(ContactAvatarStyle::showsShield(true, true, false));
        QVERIFY(!ContactAvatarStyle::showsShield(false, true, false));
        QVERIFY(!ContactAvatarStyle::showsShield(true, false, false));
        QVERIFY(!ContactAvatarStyle::showsShield(true, true, true));
    }

    // Walks through one hover: nothing at 499 ms, the conversation and one flash at 500 ms, then
    // nothing more while the drag stays on the row.
    void springLoadOpensTheConversationOnce()
    {
        AppRouter router;
        router.go(QStringLiteral("/conversations"));
        UserListItemState row;
        row.setRouter(&router);
        row.setContactUid(kUidB);
        row.setContactName(QStringLiteral("Bob"));
        QSignalSpy flashes(&row, &UserListItemState::flashRequested);

        row.dragHovered();
        m_clock.advance(499ms);
        // A repeated hover must not restart the delay. If it did, the 1 ms that follows would
        // bring the new delay to 1 ms, not the old one to 500.
        row.dragHovered();
        QCOMPARE(router.location(), QStringLiteral("/conversations"));
        m_clock.advance(1ms);
        QCOMPARE(router.location(), QStringLiteral("/conversations/") + kUidB);
        QCOMPARE(flashes.size(), 1);
        // Still hovering: the same hover opens nothing more.
        router.go(QStringLiteral("/contacts"));
        row.dragHovered();
        // Twice the delay, so a second opening would have happened by now.
        m_clock.advance(1000ms);
        QCOMPARE(router.location(), QStringLiteral("/contacts"));
        QCOMPARE(flashes.size(), 1);
        // The entry reaches the log some time after the call, so the comparison is retried until
        // it holds or times out.
        QTRY_COMPARE(springEvents(),
                     QStringList{R"(userlistitemstate_spring_loaded|conversations|{"contactName":"Bob"})"});
    }

    void springLoadCancelled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("drag leaves before 500 ms") << "leave";
        QTest::newRow("row configuration changes") << "cancel";
        QTest::newRow("row destroyed") << "destroy";
    }

    void springLoadCancelled()
    {
        QFETCH(QString, how);
        AppRouter router;
        router.go(QStringLiteral("/contacts"));
        // Held by pointer so that the "destroy" case can end the row's life while its delay is
        // running.
        auto row = std::make_unique<UserListItemState>();
        row->setRouter(&router);
        row->setContactUid(kUidB);
        row->dragHovered();
        // The delay is still running at 300 of its 500 ms; the 1000 ms further down would complete
        // it if it weren't cancelled.
        m_clock.advance(300ms);
        if (how == QLatin1String("leave"))
            row->dragLeft();
        else if (how == QLatin1String("cancel"))
            row->cancelSpringTimer();
        else
            row.reset();
        m_clock.advance(1000ms);
        QCOMPARE(router.location(), QStringLiteral("/contacts"));
        QCOMPARE(m_clock.pendingTimers(), 0);
    }

    void springLoadOverTheOpenConversationDoesNothing()
    {
        AppRouter router;
        const QString chat = QStringLiteral("/conversations/") + kUidA;
        router.go(chat);
        UserListItemState row;
        row.setRouter(&router);
        row.setContactUid(kUidA);
        row.setContactName(QStringLiteral("Alice"));
        QSignalSpy flashes(&row, &UserListItemState::flashRequested);
        // Created after go(), so the move to the starting location isn't counted.
        QSignalSpy location(&router, &AppRouter::locationChanged);
        row.dragHovered();
        m_clock.advance(600ms);
        QCOMPARE(flashes.size(), 0);
        QCOMPARE(location.size(), 0);
        // The absence of an entry can't be polled for: a retried comparison with an empty list
        // would succeed at once. A fixed wait gives a late entry time to show up.
        QTest::qWait(50);
        QCOMPARE(springEvents(), QStringList());
    }

    void topBarHeight()
    {
        TopBarState bar;
        QSignalSpy changes(&bar, &TopBarState::changed);
        QCOMPARE(bar.slotHeight(), 56);
        bar.setInCall(true);
        QCOMPARE(bar.slotHeight(), 86);
        bar.setInCall(false);
        QCOMPARE(bar.slotHeight(), 56);
        // One signal for each of the two switches; reading the height sends none.
        QCOMPARE(changes.size(), 2);
    }

    void topBarLines_data()
    {
        QTest::addColumn<QString>("online");
        QTest::addColumn<QString>("connectionKey");
        QTest::addColumn<bool>("isGroup");
        // -1 stands for a number of members that isn't known or doesn't apply.
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("status");
        QTest::newRow("online page") << "online" << "" << false << -1 << "bob@example.org";
        QTest::newRow("connecting") << "connecting" << "connecting" << false << -1 << "Connecting...";
        // The connection text wins over the group: the 3 members don't appear while offline.
        QTest::newRow("offline mode") << "offlineMode" << "offline" << true << 3 << "Offline";
        QTest::newRow("authentication failure") << "authFailure" << "offline" << false << -1 << "Offline";
        QTest::newRow("group before its members") << "online" << "" << true << -1 << "Group";
        // The label is passed as "Members" and appears in lower case after the number.
        QTest::newRow("group with members") << "online" << "" << true << 4 << "Group • 4 members";
    }

    void topBarLines()
    {
        QFETCH(QString, online);
        QFETCH(QString, connectionKey);
        QFETCH(bool, isGroup);
        QFETCH(int, members);
        QFETCH(QString, status);
        TopBarState bar;
        bar.setOnlineState(online);
        QCOMPARE(bar.connectionKey(), connectionKey);
        QCOMPARE(bar.statusLine(isGroup, members, QStringLiteral("bob@example.org"), QStringLiteral("Group"),
                                QStringLiteral("Members"), QStringLiteral("Connecting..."), QStringLiteral("Offline")),
                 status);
    }

    void onlineStateNames()
    {
        // These names are the strings that topBarLines_data() feeds to setOnlineState(), so both
        // tables have to change together.
        QCOMPARE(TopBarState::onlineStateName(0), QStringLiteral("offlineMode"));
        QCOMPARE(TopBarState::onlineStateName(1), QStringLiteral("connecting"));
        QCOMPARE(TopBarState::onlineStateName(3), QStringLiteral("authFailure"));
        QCOMPARE(TopBarState::onlineStateName(7), QStringLiteral("online"));
    }

    void topBarBack()
    {
        AppRouter router;
        router.go(QStringLiteral("/settings"));
        // Leaves two pages on the stack, so the first goBack() has one to pop and the second
        // doesn't.
        router.push(QStringLiteral("/settings/about"));
        TopBarState bar;
        bar.setRouter(&router);
        bar.goBack();
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        // Nothing left to pop: back to the splash.
        bar.goBack();
        QCOMPARE(router.location(), QStringLiteral("/splash"));
    }

    // A state follows one catalogue scope at a time: told at once and at
    // each change of the scope it follows, never of one it left, and left
    // with none when that scope goes.
    void emojiPanelCellsAndHeight()
    {
        const QStringList cells = EmojiKeyboardState::entries();
        QCOMPARE(cells.size(), 1658);
        // 1658 cells hold 1361 different emoji, so 297 cells are repeats. A cell can't be
        // identified by its text alone.
        QCOMPARE(QSet<QString>(cells.begin(), cells.end()).size(), 1361);
        QCOMPARE(cells.count(QStringLiteral("\U0001F4CF")), 14);
        // The first and the last eight cells pin the order at both ends. Each of the last eight is
        // a flag made of two code points, hence the sixteen escapes.
        QCOMPARE(cells.mid(0, 8).join(QString()),
                 QStringLiteral("\U0001F600\U0001F603\U0001F604\U0001F601\U0001F606\U0001F605\U0001F923\U0001F602"));
        QCOMPARE(cells.mid(cells.size() - 8).join(QString()),
                 QStringLiteral("\U0001F1FC\U0001F1EB\U0001F1FC\U0001F1F8\U0001F1FD\U0001F1F0\U0001F1FE\U0001F1EA"
                                "\U0001F1FE\U0001F1F9\U0001F1FF\U0001F1E6\U0001F1FF\U0001F1F2\U0001F1FF\U0001F1FC"));
        // At a height of 1000 a width of 600 gives 300 and one of 1600 gives 400, so both
        // dimensions count. In the last call the fifth argument, 152, brings the same 400 down to
        // 152.
        QCOMPARE(EmojiKeyboardState::panelHeight(1600, 1000), 400.0);
        QCOMPARE(EmojiKeyboardState::panelHeight(600, 1000), 300.0);
        QCOMPARE(EmojiKeyboardState::panelHeight(400, 600), 250.0);
        QCOMPARE(EmojiKeyboardState::panelHeight(1600, 200), 150.0);
        QCOMPARE(EmojiKeyboardState::panelHeight(1600, 1000, 0, 0, 152), 152.0);
    }

    void followedScopeHearsOnlyItsOwnScope()
    {
        QObject state;
        int calls = 0;
        auto scope = std::make_unique<LocalizationScope>(AppLocale(QStringLiteral("en")));
        LocalizationScope other(AppLocale(QStringLiteral("de")));
        FollowedLocalizationScope followed;
        const auto count = [&calls] { ++calls; };

        QVERIFY(followed.follow(scope.get(), &state, count));
        QCOMPARE(calls, 1);
        // Following the same scope again returns false and makes no call, so a caller may repeat
        // follow() without causing extra updates.
        QVERIFY(!followed.follow(scope.get(), &state, count));
        QCOMPARE(calls, 1);
        scope->setLocale(AppLocale(QStringLiteral("fr")));
        QCOMPARE(calls, 2);

        QVERIFY(followed.follow(&other, &state, count));
        QCOMPARE(calls, 3);
        // The scope left behind changes its locale, and the count staying at 3 shows that its
        // connection was cut.
        scope->setLocale(AppLocale(QStringLiteral("en")));
        QCOMPARE(calls, 3);
        QCOMPARE(followed.get(), &other);

        // None: no texts.
        QVERIFY(followed.follow(nullptr, &state, count));
        QCOMPARE(followed.get(), nullptr);
        // Leaving a scope for none counts as a change too, so the callback runs and has to cope
        // with get() being null.
        QCOMPARE(calls, 4);

        QVERIFY(followed.follow(scope.get(), &state, count));
        // The scope is destroyed while it is followed; the follower must then report none instead
        // of keeping a dangling pointer.
        scope.reset();
        QVERIFY(!followed);
    }
};

MERVANTA_TEST_MAIN(TestWidgetStates)
#include "tst_widget_states.moc"
