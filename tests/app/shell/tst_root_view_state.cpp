/*
 * Drives a RootViewState from its edges: activation and tray messages sent from the host side of
 * the method channels, preference changes, calls, a fake window manager and a clock advanced by
 * hand. Results are read back from the router's pages, the CoreService flags, the messages caught
 * by a handler in the plug-in's place, the recorded exit codes and the event log. CoreService,
 * MailComposeSession and CallingService are shared by the whole process, so init() resets state
 * before it builds the objects, starts the state and leaves the router at /conversations.
 * cleanup() takes the objects down from the state outwards, as each one refers to those built
 * before it.
 */
#include "api/async/uncaught_error_hook.h"
#include "api/errors/state_error.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "app/core/method_channel.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/notification_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_route_observer.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/shell/root_view_state.h"
#include "app/theme/app_themes.h"
#include "app/widgets/engine_context.h"
#include "app_localizations.h"
#include "tests/support/shell_events.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;
using namespace std::chrono_literals;

class TestRootViewState : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    // The context is given raw pointers to the engine and the window manager, and the state a
    // reference to the context. Whoever adds an object here has to fit it into this order in both
    // init() and cleanup().
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<FakeWindowManager> window;
    std::unique_ptr<EngineContext> context;
    std::unique_ptr<RootViewState> state;
    // Codes handed to the context's exitProcess, which init() replaces so that an exit request
    // does not end the test run.
    QList<int> exitCodes;
    // The arguments of the latest "configureTray"; a new message replaces the whole map.
    QVariantMap trayTexts;
    // Every "setLocked" the plug-in was sent, in order.
    QList<bool> lockedSent;

    // These are the application's preferences in full: PIN, lock time-out, language and tray
    // setting go through here as well as the theme mode.
    Preferences& theme() { return CoreService::instance().preferences(); }
    AppRouter& router() { return *context->router(); }

    // Gives the platform's end of a channel. Calls made on it arrive in the application, and a
    // handler set on it receives what the application sends.
    MethodChannel hostChannel(const QString& name)
    {
        return MethodChannel(name, context->messenger(), ChannelMessenger::Side::Host);
    }
    void hostActive(bool active)
    {
        // Waiting for the reply means the application has dealt with the report when this returns,
        // so tests can check flags and pages on the next line.
        awaitTask(hostChannel(QString::fromLatin1(RootViewState::activationChannel)).invokeMethod(QStringLiteral("active"), active));
    }
    QVariant notify(const QString& method, const QVariant& argument = {})
    {
        // An exception raised by the application's handler comes out of this wait; the tests for
        // refused arguments rely on that.
        return awaitTask(hostChannel(QString::fromLatin1(NotificationService::channelName)).invokeMethod(method, argument));
    }
    // Counts the lock pages on the root navigator instead of asking whether there is one, so that
    // a lock pushed twice shows up as 2.
    int lockPages() const
    {
        int n = 0;
        for (RoutePage* page : context->router()->rootNavigator()->pages())
            n += page->isLockPage() ? 1 : 0;
        return n;
    }

private slots:
    // The log is started once for the whole run. Tests that read it call mark() first, which keeps
    // events of earlier tests out of their result.
    void initTestCase() { CoreEventLog::start(); }

    void init()
    {
        CoreService::instance().resetForTest();
        // Popouts delay the move to the background and a focused one prevents it, so neither may
        // be left over from an earlier test.
        MailComposeSession::shared().setHasPopouts(false);
        MailComposeSession::shared().setFocused(false);
        clock = std::make_unique<ManualClock>();
        // Installed before the state is built, so that the lock time-out and the popout delay run
        // on time the tests advance themselves.
        Clock::install(clock.get());
        engine = std::make_unique<QQmlEngine>();
        window = std::make_unique<FakeWindowManager>();
        context = std::make_unique<EngineContext>(engine.get(), window.get());
        // Only test identifiers pass. Anything else gives nullopt, which is how "not-an-id" and
        // "../settings" come to be refused further down.
        context->uidText = [](const QString& text) { return isTestUid(text) ? std::optional<QString>(text) : std::nullopt; };
        exitCodes.clear();
        context->exitProcess = [this](int code) { exitCodes << code; };
        trayTexts.clear();
        lockedSent.clear();
        // The handler is in place before start(), so the first tray texts and the first
        // "setLocked" are caught too; lockedStateReachesThePlugin counts from that first message.
        hostChannel(QString::fromLatin1(NotificationService::channelName))
            .setMethodCallHandler([this](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
                if (method == QLatin1String("configureTray"))
                    trayTexts = arguments.toMap();
                if (method == QLatin1String("setLocked"))
                    lockedSent << arguments.toBool();
                co_return QVariant();
            });
        state = std::make_unique<RootViewState>(*context);
        state->start();
        router().go(QStringLiteral("/conversations"));
    }

    void cleanup()
    {
        // The state goes before the context it refers to, and the context before the engine and
        // window manager it points to.
        state.reset();
        context.reset();
        engine.reset();
        window.reset();
        // The clock object itself lives on until the next init() replaces it. Uninstalling it here
        // keeps that replacement from destroying a clock still in use.
        Clock::install(nullptr);
    }

    // The views' AppThemes.current is the light theme until the root view's
    // state is in place, then the theme of the mode the user chose; a
    // switch restyles the views that show it, before the state's start too.
    void currentThemeFollowsTheDarkSwitch()
    {
        // Dark is chosen before the view exists, so the light theme seen at first comes from the
        // missing application state and not from the preference. That init() has started a state
        // makes no difference, as only setAppState() puts one in place.
        theme().setThemeModeValue(ThemeMode::dark);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Mervanta\nQtObject {\n"
                          "    readonly property bool dark: AppThemes.current.dark\n"
                          "    readonly property color page: AppThemes.current.pageBackground\n"
                          "    readonly property int mode: EngineContext.theme.themeMode\n}\n",
                          QUrl());
        const std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        const QColor light = AppThemes::lightTheme(1.0).pageBackground;
        const QColor dark = AppThemes::darkTheme(1.0).pageBackground;
        // If both themes had the same page colour, the comparisons below would pass whichever
        // theme was current.
        QVERIFY(light != dark);
        QCOMPARE(view->property("mode").toInt(), int(ThemeMode::dark));
        QCOMPARE(view->property("dark").toBool(), false);
        QCOMPARE(view->property("page").value<QColor>(), light);

        // This second state is never started, which shows that the theme depends on the state
        // being in place and not on start().
        RootViewState unstarted(*context);
        context->setAppState(&unstarted);
        QCOMPARE(view->property("dark").toBool(), true);
        QCOMPARE(view->property("page").value<QColor>(), dark);

        theme().setThemeModeValue(ThemeMode::light);
        QCOMPARE(view->property("dark").toBool(), false);
        QCOMPARE(view->property("page").value<QColor>(), light);
        theme().setThemeModeValue(ThemeMode::dark);
        QCOMPARE(view->property("dark").toBool(), true);
        QCOMPARE(view->property("page").value<QColor>(), dark);
        QCOMPARE(view->property("mode").toInt(), int(ThemeMode::dark));

        // The context holds a plain pointer to the local state, so it is cleared before that state
        // goes out of scope. The preference is still dark here, yet the views fall back to the
        // light theme.
        context->setAppState(nullptr);
        QCOMPARE(view->property("dark").toBool(), false);
        theme().setThemeModeValue(ThemeMode::light);
    }

    void startConfiguresWindowAndTray()
    {
        QCOMPARE(window->title, QStringLiteral("Mervanta"));
        // Minimise to tray is on until the preferences say otherwise.
        QVERIFY(window->isPreventClose());
        theme().setMinimizeToTrayValue(false);
        QVERIFY(!window->isPreventClose());
        // The tray texts arrive through the event loop, so the first is waited for. The others
        // come in the same map and can be compared directly.
        QTRY_COMPARE(trayTexts.value(QStringLiteral("tooltip")).toString(), QStringLiteral("Mervanta"));
        // The expected texts are looked up through the same locale resolution as the
        // application's, so the test does not depend on the language of the machine.
        const auto texts = lookupAppLocalizations(RootViewState::resolveSupportedLocale(AppLocale::system(),
                                                                                     AppLocalizations::supportedLocales()));
        QCOMPARE(trayTexts.value(QStringLiteral("open")).toString(), texts->systemTrayOpen());
        QCOMPARE(trayTexts.value(QStringLiteral("exit")).toString(), texts->systemTrayExit());
    }

    void lockOnResumeAfterTheTimeout()
    {
        // A PIN value only has to be set for the lock to apply. No test enters one; they call
        // unlock() on the page instead.
        theme().setPinValue(QStringLiteral("hash"));
        theme().setLockTimeoutValue(TimeoutOptions::thirtySeconds);
        hostActive(false);
        QVERIFY(state->blurShown());
        QVERIFY(CoreService::instance().obscured());
        QVERIFY(CoreService::instance().inBackground());
        // 10 s is short of the 30 s time-out, so coming back only takes away the blur and the
        // flags set on leaving.
        clock->advance(10s);
        hostActive(true);
        QVERIFY(!state->blurShown());
        QVERIFY(!CoreService::instance().obscured());
        QVERIFY(!CoreService::instance().inBackground());
        QCOMPARE(lockPages(), 0);

        hostActive(false);
        // 31 s is past the time-out, so the return brings up the lock page and sets the locked
        // flag.
        clock->advance(31s);
        hostActive(true);
        QCOMPARE(router().location(), QStringLiteral("/pin-lock"));
        QVERIFY(CoreService::instance().locked());
        // The observer knows the page by its route name, while the router reports the path.
        QCOMPARE(router().rootObserver()->currentRouteName(), std::optional<QString>(QStringLiteral("pin_lock")));
    }

    void timeoutBoundary_data()
    {
        QTest::addColumn<TimeoutOptions>("timeout");
        QTest::addColumn<int>("awayMs");
        QTest::addColumn<bool>("locks");
        // The lock applies when the time away is at least the time-out: 59999 ms against 60000
        // does not lock, 60000 does, and with "immediately" an absence of 0 ms is enough.
        QTest::newRow("immediately") << TimeoutOptions::immediately << 0 << true;
        QTest::newRow("one below") << TimeoutOptions::oneMinute << 59999 << false;
        QTest::newRow("exactly") << TimeoutOptions::oneMinute << 60000 << true;
    }
    void timeoutBoundary()
    {
        QFETCH(TimeoutOptions, timeout);
        QFETCH(int, awayMs);
        QFETCH(bool, locks);
        theme().setPinValue(QStringLiteral("hash"));
        theme().setLockTimeoutValue(timeout);
        hostActive(false);
        clock->advance(std::chrono::milliseconds(awayMs));
        hostActive(true);
        QCOMPARE(lockPages(), locks ? 1 : 0);
    }

    void wallClockChangesNeitherSkipNorForceTheLock()
    {
        theme().setPinValue(QStringLiteral("hash"));
        theme().setLockTimeoutValue(TimeoutOptions::thirtySeconds);
        hostActive(false);
        clock->advance(31s);
        // By the wall clock the absence would now be 31 s minus 3600 s, a negative time that would
        // never lock. The lock still comes, because the time away is measured since boot.
        clock->setWallClock(clock->now().addSecs(-3600));
        hostActive(true);
        QCOMPARE(lockPages(), 1);
        // Unlocking takes the first lock page away, so the count at the end belongs to the second
        // absence alone.
        router().rootNavigator()->topPage()->unlock();

        hostActive(false);
        // The opposite case: the wall clock shows 7205 s away, but only 5 s have passed since
        // boot, which is under the 30 s time-out.
        clock->setWallClock(clock->now().addSecs(7200));
        clock->advance(5s);
        hostActive(true);
        QCOMPARE(lockPages(), 0);
    }

    void noPinMarksBackgroundWithoutBlurOrLock()
    {
        hostActive(false);
        QVERIFY(CoreService::instance().inBackground());
        QVERIFY(!state->blurShown());
        QVERIFY(!CoreService::instance().obscured());
        // The background flag follows the window with or without a PIN. Blur, obscured flag and
        // lock depend on the PIN, so even a day away changes nothing for the user.
        clock->advance(24h);
        hostActive(true);
        QCOMPARE(lockPages(), 0);
        QVERIFY(!CoreService::instance().locked());
    }

    void popoutsDelayTheBackground()
    {
        theme().setPinValue(QStringLiteral("hash"));
        MailComposeSession::shared().setHasPopouts(true);
        hostActive(false);
        // With popouts open, the background starts 200 ms after the window is left, as focus may
        // only be moving to a popout. 199 ms is just short of that.
        clock->advance(199ms);
        QVERIFY(!CoreService::instance().inBackground());
        hostActive(true);
        // Coming back has to cancel the pending delay. Were it still running, it would end within
        // this second and mark an active application as in the background.
        clock->advance(1s);
        QVERIFY(!CoreService::instance().inBackground());

        hostActive(false);
        // Taken before the delay runs. The background has to count from the moment the window was
        // left, or the lock time-out would start 200 ms late.
        const std::int64_t deactivatedAt = clock->sinceBootMs();
        clock->advance(200ms);
        QVERIFY(CoreService::instance().inBackground());
        QVERIFY(state->blurShown());
        QCOMPARE(CoreService::instance().backgroundSinceBoot(), std::optional<std::int64_t>(deactivatedAt));
    }

    void focusedPopoutKeepsTheWindowActive()
    {
        MailComposeSession::shared().setHasPopouts(true);
        // While a popout has the focus the application counts as active, so 5 s pass without the
        // 200 ms delay having any effect.
        MailComposeSession::shared().setFocused(true);
        hostActive(false);
        clock->advance(5s);
        QVERIFY(!CoreService::instance().inBackground());
        // Losing the popout's focus starts the delay although the host sends no new report; 200 ms
        // later the background is marked.
        MailComposeSession::shared().setFocused(false);
        clock->advance(200ms);
        QVERIFY(CoreService::instance().inBackground());
    }

    void secondInactiveReportTakesTheLaterTime()
    {
        theme().setPinValue(QStringLiteral("hash"));
        hostActive(false);
        clock->advance(3s);
        // There is no active report in between, so this replaces the earlier start: the time away
        // now counts from 3 s later, and the blur stays.
        hostActive(false);
        QCOMPARE(CoreService::instance().backgroundSinceBoot(), std::optional<std::int64_t>(clock->sinceBootMs()));
        QVERIFY(state->blurShown());
    }

    void resumeWithTheLockPageAlreadyThere()
    {
        theme().setPinValue(QStringLiteral("hash"));
        router().push(QStringLiteral("/pin-lock"));
        hostActive(false);
        // The return finds the lock page already in place. It sets the locked flag and pushes no
        // second page.
        hostActive(true);
        QVERIFY(CoreService::instance().locked());
        QCOMPARE(lockPages(), 1);
    }

    void callStartsWithoutLockWhenNotRequired()
    {
        theme().setPinValue(QStringLiteral("hash"));
        CallingService::instance().setInCall(true);
        // The call page is pushed within setInCall() itself, so no wait is needed before checking
        // the route.
        QVERIFY(router().isOnCallRoute());
        QCOMPARE(lockPages(), 0);
    }

    void callStartsAboveTheLockWhenRequired()
    {
        theme().setPinValue(QStringLiteral("hash"));
        theme().setRequiredForCallsValue(true);
        CallingService::instance().setInCall(true);
        const QList<RoutePage*> pages = router().rootNavigator()->pages();
        // From the bottom: the page that was there before, the lock at index 1 and the call on
        // top. This order leaves the lock in view once the call page goes.
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[1]->isLockPage());
        QVERIFY(router().isOnCallRoute());
        QVERIFY(CoreService::instance().locked());
        // A call already running when the first frame shows: pushed once.
        state->afterFirstFrame();
        QCOMPARE(router().rootNavigator()->pages().size(), 3);
    }

    // The plug-in hears that the application is locked while a PIN is set
    // and the lock page is up, or from the moment the lock time-out has run
    // out in the background (the next show would be the lock page); it
    // hears it once per change.
    void lockedStateReachesThePlugin()
    {
        // The first message reports the unlocked state at start-up. It comes through the event
        // loop, hence the wait.
        QTRY_COMPARE(lockedSent, QList<bool>{false});
        theme().setPinValue(QStringLiteral("hash"));
        theme().setLockTimeoutValue(TimeoutOptions::thirtySeconds);
        hostActive(false);
        clock->advance(29s);
        // Lets a message that was sent too early arrive. Without this the next check would pass
        // even with a wrong one on its way.
        QCoreApplication::processEvents();
        QCOMPARE(lockedSent, QList<bool>{false});
        clock->advance(1s);
        // 29 s plus 1 s reaches the 30 s time-out exactly. The plug-in hears of the lock while the
        // window is still away and no lock page exists yet.
        QTRY_COMPARE(lockedSent, (QList<bool>{false, true}));
        hostActive(true);
        // The return pushes the lock page, but the state was already reported as locked, so no
        // second true follows.
        QCOMPARE(lockPages(), 1);
        // Unlocking ends it; a short absence does not lock.
        router().rootNavigator()->topPage()->unlock();
        QTRY_COMPARE(lockedSent, (QList<bool>{false, true, false}));
        hostActive(false);
        clock->advance(10s);
        hostActive(true);
        QCOMPARE(lockPages(), 0);
        // Immediately: locked as soon as the window is left.
        theme().setLockTimeoutValue(TimeoutOptions::immediately);
        hostActive(false);
        // No time has been advanced since the window was left; with "immediately" leaving is
        // enough.
        QTRY_COMPARE(lockedSent, (QList<bool>{false, true, false, true}));
        hostActive(true);
        router().rootNavigator()->topPage()->unlock();
        // The start-up lock page counts too; without a PIN nothing locks.
        router().push(QStringLiteral("/pin-lock"));
        theme().setPinValue(QString());
        // The last three entries are the unlock (false), the page pushed by hand (true) and the
        // PIN being cleared (false). The lock page is still up at the end, so clearing the PIN
        // alone is what ends the locked state.
        QTRY_COMPARE(lockedSent, (QList<bool>{false, true, false, true, false, true, false}));
        QCOMPARE(lockedSent.size(), 7);
    }

    void trayNavigationOpensTheConversation()
    {
        notify(QStringLiteral("navigateToConversation"), kUidA);
        QCOMPARE(router().location(), QStringLiteral("/conversations/") + kUidA);
        // An e-mail message leaves the main window's route alone, so the conversation opened above
        // stays in view.
        notify(QStringLiteral("navigateToEmail"), QStringLiteral("thread"));
        QCOMPARE(router().location(), QStringLiteral("/conversations/") + kUidA);
    }

    void trayNavigationRefusesWhatIsNoIdentifier_data()
    {
        QTest::addColumn<QVariant>("argument");
        // Text that is no identifier must not reach the router, where it would become part of a
        // path. The other rows cover a value of the wrong type and a missing argument.
        QTest::newRow("another route") << QVariant(QStringLiteral("../settings"));
        QTest::newRow("not text") << QVariant(42);
        QTest::newRow("nothing") << QVariant();
    }
    void trayNavigationRefusesWhatIsNoIdentifier()
    {
        QFETCH(QVariant, argument);
        // The refusal goes back to the host as an exception, and the location is still the one
        // init() set.
        QVERIFY_THROWS_EXCEPTION(std::exception, notify(QStringLiteral("navigateToConversation"), argument));
        QCOMPARE(router().location(), QStringLiteral("/conversations"));
    }

    void trayNavigationWaitsBehindTheStartupLock()
    {
        // The start-up lock leaves the locked flag unset: the page decides.
        router().push(QStringLiteral("/pin-lock"));
        QVERIFY(!CoreService::instance().locked());
        notify(QStringLiteral("navigateToConversation"), kUidA);
        // The lock stays on top and there is still one of it. The conversation comes into view
        // only after unlock().
        QVERIFY(router().rootNavigator()->topPage()->isLockPage());
        QCOMPARE(lockPages(), 1);
        router().rootNavigator()->topPage()->unlock();
        QCOMPARE(router().location(), QStringLiteral("/conversations/") + kUidA);
    }

    void exitAppEndsWithZero()
    {
        notify(QStringLiteral("exitApp"));
        // The request arrives at the replaced exitProcess, and exactly once: a second call would
        // add a second entry.
        QCOMPARE(exitCodes, QList<int>{0});
    }

    void activationNeedsABoolean()
    {
        // The argument is the text "no". QVariant's own conversion would turn that into true, so
        // the handler has to check the type instead of converting.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(hostChannel(QString::fromLatin1(RootViewState::activationChannel))
                                                               .invokeMethod(QStringLiteral("active"), QStringLiteral("no"))));
        QVERIFY(!CoreService::instance().inBackground());
        // Other methods are ignored.
        awaitTask(hostChannel(QString::fromLatin1(RootViewState::activationChannel)).invokeMethod(QStringLiteral("other")));
    }

    void closeFollowsMinimiseToTray_data()
    {
        QTest::addColumn<bool>("minimizeToTray");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("call");
        QTest::newRow("to tray") << true << true << "hide";
        // Without a tray icon the user could not bring a hidden window back, so the window is
        // minimised and stays reachable.
        QTest::newRow("no tray: minimise") << true << false << "minimize";
        QTest::newRow("closes") << false << true << "";
    }
    void closeFollowsMinimiseToTray()
    {
        QFETCH(bool, minimizeToTray);
        QFETCH(bool, tray);
        QFETCH(QString, call);
        theme().setMinimizeToTrayValue(minimizeToTray);
        window->setTrayAvailable(tray);
        window->show();
        // Showing the window may leave entries of its own; clearing the list keeps only what the
        // close request causes.
        window->calls.clear();
        window->requestClose();
        // An empty name stands for no recorded call at all, so it becomes an empty list and not a
        // list holding one empty string.
        const QStringList expected = call.isEmpty() ? QStringList{} : QStringList{call};
        QCOMPARE(window->calls, expected);
    }

    void localeResolution_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        // An exact match of language and region wins, as for zh_TW. Otherwise the language alone
        // decides, so zh_HK gives zh and pt_BR gives pt; a language without a catalogue ends at
        // en.
        QTest::newRow("Hong Kong Chinese") << "zh_HK" << "zh";
        QTest::newRow("Taiwan Chinese") << "zh_TW" << "zh_TW";
        QTest::newRow("Brazilian Portuguese") << "pt_BR" << "pt";
        QTest::newRow("unsupported language") << "sw_KE" << "en";
        // "in" is the former language code for Indonesian, which some systems still report; it has
        // to lead to the "id" catalogue.
        QTest::newRow("old Indonesian code") << "in_ID" << "id";
        QTest::newRow("none") << "" << "en";
    }
    void localeResolution()
    {
        QFETCH(QString, system);
        QFETCH(QString, expected);
        // Having no system locale is a case of its own, passed as nullopt and not as a locale made
        // from an empty name.
        const std::optional<AppLocale> wanted =
            system.isEmpty() ? std::nullopt : std::optional<AppLocale>(AppLocale::fromName(system));
        QCOMPARE(RootViewState::resolveSupportedLocale(wanted, AppLocalizations::supportedLocales()).toString(), expected);
    }

    void languagePreferenceSetsLocaleAndDirection_data()
    {
        QTest::addColumn<AppLanguagePreference>("preference");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("traditional Chinese") << AppLanguagePreference::chineseTraditional << "zh_TW" << false;
        QTest::newRow("Urdu") << AppLanguagePreference::urdu << "ur" << true;
        QTest::newRow("Arabic") << AppLanguagePreference::arabic << "ar" << true;
        QTest::newRow("Farsi") << AppLanguagePreference::farsi << "fa" << true;
        QTest::newRow("German") << AppLanguagePreference::german << "de" << false;
    }
    void languagePreferenceSetsLocaleAndDirection()
    {
        QFETCH(AppLanguagePreference, preference);
        QFETCH(QString, locale);
        QFETCH(bool, rtl);
        theme().setLanguageValue(preference);
        QCOMPARE(state->localeName(), locale);
        QCOMPARE(state->rightToLeft(), rtl);
        // The texts come from the context's localization scope, so it has to change together with
        // the state's own locale name.
        QCOMPARE(context->localizationScope()->localeName(), locale);
        theme().setLanguageValue(AppLanguagePreference::system);
        QVERIFY(!state->rightToLeft());
    }

    // The direction follows the language shown when the preference is
    // `system`. CTest runs this again under several system locales and names
    // the catalogue and direction it expects; the plain run skips it.
    void systemLanguageSetsDirection()
    {
        const QString expected = qEnvironmentVariable("MERVANTA_EXPECTED_LOCALE_NAME");
        if (expected.isEmpty())
            QSKIP("run by CTest under a chosen system locale");
        // Only the value "1" means right to left; an unset variable counts as left to right.
        const bool rtl = qEnvironmentVariable("MERVANTA_EXPECTED_RTL") == QLatin1String("1");
        // The expected names hold only while the language follows the system, so this is checked
        // before anything is compared.
        QCOMPARE(theme().language(), AppLanguagePreference::system);
        QCOMPARE(state->localeName(), expected);
        QCOMPARE(state->rightToLeft(), rtl);
        // A language the user chooses wins over the system's, either way.
        theme().setLanguageValue(AppLanguagePreference::german);
        QVERIFY(!state->rightToLeft());
        theme().setLanguageValue(AppLanguagePreference::arabic);
        QVERIFY(state->rightToLeft());
        theme().setLanguageValue(AppLanguagePreference::system);
        QCOMPARE(state->localeName(), expected);
        QCOMPARE(state->rightToLeft(), rtl);
    }

    void badRouteLogsOneToolkitError()
    {
        CoreEventLog::mark();
        // The identifier is refused by the uidText set in init(), so the route fails and shows an
        // error page instead of a conversation.
        router().go(QStringLiteral("/conversations/not-an-id"));
        const QStringList errors = uiEvents(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // Only the start and the end of the entry are fixed, which leaves the wording of the error
        // itself free to change.
        QVERIFY(errors.first().startsWith(QStringLiteral("toolkit_error|unknown|{\"error\":")));
        QVERIFY(errors.first().endsWith(QStringLiteral(",\"stack\":null}")));
        // The error is kept on the page inside the first branch, not on a root page, so the shell
        // around it stays in place.
        QVERIFY(!router().branchNavigator(0)->topPage()->error().isEmpty());
    }

    void uncaughtErrorsAreLogged()
    {
        CoreEventLog::mark();
        reportUncaught(std::make_exception_ptr(StateError(QStringLiteral("boom"))));
        // The stack is an empty string here, while the toolkit error above logs it as null. The
        // two entries differ and both forms are checked.
        QCOMPARE(uiEvents(QStringLiteral("error")), QStringList{R"(uncaught_error|unknown|{"error":"boom","stack":""})"});
    }

    void lifecycleChangesAreLogged()
    {
        CoreEventLog::mark();
        state->lifecycleChanged(QStringLiteral("inactive"));
        state->lifecycleChanged(QStringLiteral("resumed"));
        // The state names are logged as they were passed in, one event per change and in the order
        // of the calls.
        QCOMPARE(uiEvents(QStringLiteral("lifecycle")),
                 (QStringList{R"(app_lifecycle_change|unknown|{"state":"inactive"})",
                              R"(app_lifecycle_change|unknown|{"state":"resumed"})"}));
    }
};

MERVANTA_TEST_MAIN(TestRootViewState)
#include "tst_root_view_state.moc"
