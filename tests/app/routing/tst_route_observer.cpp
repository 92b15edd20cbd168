/*
 * Checks what the route observers remember and log as pages and dialogs come and go. Navigation
 * goes through an AppRouter, each navigator tells its own observer, and the resulting lines are
 * read back from the core event log. The log is shared by all tests, so each one that compares
 * lines first makes its starting moves, then calls mark(), and only then does what it wants
 * recorded.
 */
#include "app/core/core_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_route_observer.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "tests/support/test_uids.h"
#include "tests/support/shell_events.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// Each line reads event|screen|data, where the data is JSON with the "from" and "to" route names
// and null stands for a route without one.
QStringList lines()
{
    return uiEvents(QStringLiteral("navigation"));
}

} // namespace

class TestRouteObserver : public QObject {
    Q_OBJECT

    std::unique_ptr<AppRouter> router;

private slots:
    // Runs once, before the first init(), so the log is already recording when the first router is
    // built.
    void initTestCase() { CoreEventLog::start(); }

    void init()
    {
        CoreService::instance().resetForTest();
        router = std::make_unique<AppRouter>();
        router->setUidCheck(&isTestUid);
    }

    void lockPageIsNamedPinLock()
    {
        router->go(QStringLiteral("/licensing"));
        CoreEventLog::mark();
        router->push(QStringLiteral("/pin-lock"));
        QCOMPARE(router->rootObserver()->currentRouteName(), std::optional<QString>(QStringLiteral("pin_lock")));
        QCOMPARE(lines(), QStringList{R"(screen_push|pin_lock|{"from":"/licensing","to":"pin_lock"})"});
    }

    void dialogsOverPagesAndDialogs()
    {
        router->go(QStringLiteral("/licensing"));
        CoreEventLog::mark();
        // Plain objects are enough, since the navigator is only told that a dialog opened or
        // closed. They are closed in reverse order, as stacked dialogs would be.
        QObject first;
        QObject second;
        AppNavigator* root = router->rootNavigator();
        root->dialogOpened(&first);
        // A dialog has no route name, so the current name is empty until the last dialog closes.
        // Of the four calls only the outer pair is logged: between two dialogs neither side has a
        // name.
        QCOMPARE(router->rootObserver()->currentRouteName(), std::nullopt);
        root->dialogOpened(&second);
        root->dialogClosed(&second);
        root->dialogClosed(&first);
        QCOMPARE(router->rootObserver()->currentRouteName(), std::optional<QString>(QStringLiteral("/licensing")));
        // The dialog over the page: screen unknown; over the dialog: nothing.
        QCOMPARE(lines(), (QStringList{R"(screen_push|unknown|{"from":"/licensing","to":null})",
                                              R"(screen_pop|/licensing|{"from":null,"to":"/licensing"})"}));
        // Closing dialogs changes no page.
        QCOMPARE(router->location(), QStringLiteral("/licensing"));
    }

    void pushPopReplaceAndRemove()
    {
        router->go(QStringLiteral("/splash"));
        CoreEventLog::mark();
        router->push(QStringLiteral("/call"));
        router->pop();
        // A go is logged as a removal followed by a push. The new page's "from" is null because
        // "/splash" has already left the stack, unlike the push of "/call" above.
        router->go(QStringLiteral("/licensing"));
        QCOMPARE(lines(), (QStringList{R"(screen_push|/call|{"from":"/splash","to":"/call"})",
                                              R"(screen_pop|/splash|{"from":"/call","to":"/splash"})",
                                              R"(screen_remove|/splash|{"from":null,"to":"/splash"})",
                                              R"(screen_push|/licensing|{"from":null,"to":"/licensing"})"}));
        QCOMPARE(router->rootObserver()->currentRouteName(), std::optional<QString>(QStringLiteral("/licensing")));
    }

    // The lock sits at index 1 beneath the call, so unlocking removes a page that is not on top.
    // The observer must not take the name of the page below the removed one.
    void removingBelowTheTopKeepsTheTopsName()
    {
        router->go(QStringLiteral("/conversations"));
        router->push(QStringLiteral("/pin-lock"));
        router->push(QStringLiteral("/call"));
        RoutePage* lock = router->rootNavigator()->pages()[1];
        lock->unlock();
        QCOMPARE(router->rootObserver()->currentRouteName(), std::optional<QString>(QStringLiteral("/call")));
    }

    void branchesHaveTheirOwnObservers()
    {
        router->go(QStringLiteral("/conversations"));
        CoreEventLog::mark();
        router->push(QStringLiteral("/conversations/") + kUidA);
        // The name is the route's pattern part ":uid", not the contact's identifier, so the
        // identifier does not reach the log. The root observer has no name to give while the shell
        // is its top page.
        QCOMPARE(router->branchNavigator(0)->observer()->currentRouteName(), std::optional<QString>(QStringLiteral(":uid")));
        QCOMPARE(router->rootObserver()->currentRouteName(), std::nullopt);
        QCOMPARE(lines(), QStringList{R"(screen_push|:uid|{"from":"/conversations","to":":uid"})"});
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestRouteObserver)
#include "tst_route_observer.moc"
