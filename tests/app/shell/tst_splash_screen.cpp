/*
 * Checks where the splash page leads. A ready session goes to the conversations after one second,
 * an open account waits until its services are ready, and a signed-out or corrupted one goes to
 * the terms. A set PIN and a running call put their pages over the shell, lock below call, without
 * repeating pages that are already there. The tests set the core's state first, then put the
 * splash on the router and start it, and advance a manual clock; once the user has left the
 * splash, neither the timer nor a late session may navigate.
 */
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/shell/splash_screen_state.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;
using namespace std::chrono_literals;

namespace {

// Lists the root pages from bottom to top. The shell gets a fixed name, so the expected lists do
// not depend on which page is open inside it.
QStringList rootPages(AppRouter& router)
{
    QStringList out;
    for (const RoutePage* page : router.rootNavigator()->pages())
        out << (page->kind() == RoutePage::Kind::shell ? QStringLiteral("<shell>") : page->location());
    return out;
}

} // namespace

class TestSplashScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<SplashScreenState> splash;
    // Read through the lambda given to the core in init(), so a test can still change it up to the
    // moment the core asks.
    AppState appState = AppState::preSignin;

    CoreService& core() { return CoreService::instance(); }

    void startSplash()
    {
        // The splash state is handed the page on top of the root navigator, so the route has to be
        // in place before start().
        router->go(QStringLiteral("/splash"));
        splash = std::make_unique<SplashScreenState>();
        splash->start(router->rootNavigator()->topPage());
    }

private slots:
    void init()
    {
        core().resetForTest();
        appState = AppState::preSignin;
        core().setCoreAccess({[this] { return appState; }, [] { return true; }});
        clock = std::make_unique<ManualClock>();
        Clock::install(clock.get());
        router = std::make_unique<AppRouter>();
        // There is no engine context in these tests, so the router gets its identifier check
        // directly.
        router->setUidCheck(&isTestUid);
    }

    void cleanup()
    {
        // The splash state was started on a page of this router, so it goes first; the clock is
        // uninstalled after both.
        splash.reset();
        router.reset();
        Clock::install(nullptr);
    }

    void readySessionGoesToConversationsAfterOneSecond()
    {
        core().setServicesReady(true);
        startSplash();
        // The session is ready from the start, yet the splash stays for its full second: at 999 ms
        // it is still there, at 1000 ms it has gone.
        clock->advance(999ms);
        QCOMPARE(router->location(), QStringLiteral("/splash"));
        clock->advance(1ms);
        QCOMPARE(router->location(), QStringLiteral("/conversations"));
    }

    void pinSetPutsTheLockOnTop()
    {
        core().setServicesReady(true);
        core().preferences().setPinValue(QStringLiteral("hash"));
        startSplash();
        clock->advance(1s);
        // The conversations are already in place under the lock, which is why unlocking below
        // needs no further navigation.
        QCOMPARE(rootPages(*router), (QStringList{"<shell>", "/pin-lock"}));
        // The start-up lock does not set the locked flag.
        QVERIFY(!core().locked());
        router->rootNavigator()->topPage()->unlock();
        QCOMPARE(rootPages(*router), QStringList{"<shell>"});
        QCOMPARE(router->location(), QStringLiteral("/conversations"));
    }

    void openAccountWaitsForTheSession()
    {
        appState = AppState::open;
        startSplash();
        // An open account without ready services stays on the splash well past the one second; 60
        // s stand for a slow start.
        clock->advance(60s);
        QCOMPARE(router->location(), QStringLiteral("/splash"));
        core().setServicesReady(true);
        // The clock has not moved since the services became ready. With the second long over, the
        // change itself triggers the navigation.
        QCOMPARE(router->location(), QStringLiteral("/conversations"));
    }

    void signedOutGoesToTheTerms_data()
    {
        QTest::addColumn<AppState>("state");
        // Neither state waits for the services as an open account does; the one second is all that
        // passes before the terms appear.
        QTest::newRow("pre sign-in") << AppState::preSignin;
        QTest::newRow("corrupted database") << AppState::corruptedDatabase;
    }
    void signedOutGoesToTheTerms()
    {
        QFETCH(AppState, state);
        appState = state;
        startSplash();
        clock->advance(1s);
        QCOMPARE(router->location(), QStringLiteral("/licensing"));
    }

    void callAtStartWithPinStillLocks()
    {
        core().setServicesReady(true);
        core().preferences().setPinValue(QStringLiteral("hash"));
        CallingService::instance().setInCall(true);
        startSplash();
        clock->advance(1s);
        // "Required for calls" is not set here, and still the lock lies under the call, so the
        // conversations are not open once the call page goes.
        QCOMPARE(rootPages(*router), (QStringList{"<shell>", "/pin-lock", "/call"}));
    }

    void pagesPushedOverTheSplashStay()
    {
        // The root view's first frame pushed the call screen during a call.
        core().setServicesReady(true);
        core().preferences().setPinValue(QStringLiteral("hash"));
        CallingService::instance().setInCall(true);
        startSplash();
        router->push(QStringLiteral("/call"));
        // Kept to compare the page object itself. The lock has to be slipped in below this page;
        // removing it and pushing a new /call would give the same list of locations.
        RoutePage* call = router->rootNavigator()->topPage();
        clock->advance(1s);
        QCOMPARE(rootPages(*router), (QStringList{"<shell>", "/pin-lock", "/call"}));
        QCOMPARE(router->rootNavigator()->topPage(), call);

        // With "required for calls" the root view pushed lock and call already.
        init();
        core().setServicesReady(true);
        core().preferences().setPinValue(QStringLiteral("hash"));
        CallingService::instance().setInCall(true);
        startSplash();
        router->push(QStringLiteral("/pin-lock"));
        router->push(QStringLiteral("/call"));
        clock->advance(1s);
        // Both pages were there before the splash ended, so only the splash is replaced by the
        // shell and neither page appears twice.
        QCOMPARE(rootPages(*router), (QStringList{"<shell>", "/pin-lock", "/call"}));
    }

    void callWithoutPin()
    {
        core().setServicesReady(true);
        CallingService::instance().setInCall(true);
        startSplash();
        clock->advance(1s);
        // Without a PIN there is nothing to lock, so the call lies directly on the shell.
        QCOMPARE(rootPages(*router), (QStringList{"<shell>", "/call"}));
    }

    void leftBeforeTheSecondEnds()
    {
        core().setServicesReady(true);
        startSplash();
        // The one second is still running when the user leaves. When it ends it must not pull the
        // user on to the conversations, though the session is ready.
        router->go(QStringLiteral("/sign-in"));
        clock->advance(1s);
        QCOMPARE(router->location(), QStringLiteral("/sign-in"));
    }

    void lateSessionAfterLeavingDoesNothing()
    {
        appState = AppState::open;
        startSplash();
        // The second is over and the splash waits for the session alone, so this covers the other
        // trigger: services that become ready after the page was left.
        clock->advance(1s);
        router->go(QStringLiteral("/sign-in"));
        core().setServicesReady(true);
        QCOMPARE(router->location(), QStringLiteral("/sign-in"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
