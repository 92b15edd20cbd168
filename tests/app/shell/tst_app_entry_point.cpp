/*
 * Runs the application's entry point against recorded steps and a fake window, and checks which
 * steps run, in what order, and what happens to the window. Each test sets the failures and
 * options on a RecordingSteps, hands it to an AppEntryPoint, waits for main() with a list of
 * arguments and compares the recorded names. The steps object has to be set up before main() runs
 * and outlive the entry point, which works on it by reference. Window calls are kept apart, in the
 * fake window's own list.
 */
#include "api/errors/state_error.h"
#include "app/platform/fake_window_manager.h"
#include "app/shell/app_entry_point.h"
#include "app/shell/startup_steps.h"
#include "tests/support/shell_events.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// Records every step in order; the failures to inject are chosen per test.
class RecordingSteps : public StartupSteps {
public:
    QStringList steps;
    FakeWindowManager window;
    // True by default, so a test that doesn't change it also shows that startup goes on without
    // crash reporting.
    bool crashReportingFails = true;
    bool coreFails = false;
    LaunchAtStartupOption launch = LaunchAtStartupOption::disabled;
    bool autoCheck = false;

    QCoro::Task<void> runMailComposeWindow(QString argument) override
    {
        steps << QStringLiteral("runMailComposeWindow:") + argument;
        co_return;
    }
    void installSecureKeyboardBinding() override { steps << QStringLiteral("installSecureKeyboardBinding"); }
    void initVideoPlayback() override { steps << QStringLiteral("initVideoPlayback"); }
    void removeExportLeftovers() override { steps << QStringLiteral("removeExportLeftovers"); }
    QCoro::Task<void> messagingAppInit() override
    {
        steps << QStringLiteral("messagingAppInit");
        // Thrown inside a coroutine, so the error reaches the entry point when it awaits the task,
        // not at the call.
        if (coreFails)
            throw StateError(QStringLiteral("core library missing"));
        co_return;
    }
    void prepareLaunchAtStartup() override { steps << QStringLiteral("prepareLaunchAtStartup"); }
    QCoro::Task<void> coreServiceInit() override
    {
        steps << QStringLiteral("coreServiceInit");
        co_return;
    }
    // Calls appRunner only when the start succeeds. On failure the step is still recorded, but the
    // runner never runs.
    QCoro::Task<void> initCrashReporting(std::function<void()> appRunner) override
    {
        steps << QStringLiteral("initCrashReporting");
        if (crashReportingFails)
            throw StateError(QStringLiteral("no endpoint"));
        appRunner();
        co_return;
    }
    // Completes at once, so the steps that wait for the first frame follow without a real window.
    QCoro::Task<void> firstFrameShown() override
    {
        steps << QStringLiteral("firstFrameShown");
        co_return;
    }
    void crashReportingRunning() override { steps << QStringLiteral("crashReportingRunning"); }
    WindowManager& windowManager() override { return window; }
    LaunchAtStartupOption launchAtStartup() override { return launch; }
    bool autoUpdateAutoCheck() override { return autoCheck; }
    void updateRegistry() override { steps << QStringLiteral("updateRegistry"); }
    QCoro::Task<void> autoInstallUpdate() override
    {
        steps << QStringLiteral("autoInstallUpdate");
        co_return;
    }
    void registerEnglishWordList() override { steps << QStringLiteral("registerEnglishWordList"); }
    void startRootView() override { steps << QStringLiteral("startRootView"); }
    void showStartupFailure(const QString& error) override { steps << QStringLiteral("showStartupFailure:") + error; }
};

} // namespace

class TestAppEntryPoint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // The arguments are "multi_window", a window identifier and the JSON text. Whenever the third
    // is absent, "{}" is handed over in its place.
    void popOutEngine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("handedOver");
        QTest::newRow("no JSON") << QStringList{"multi_window", "7"} << "{}";
        QTest::newRow("no window identifier") << QStringList{"multi_window"} << "{}";
        QTest::newRow("JSON unchanged") << QStringList{"multi_window", "7", R"({"type":"mail_compose","channel":"c1"})"}
                                        << R"({"type":"mail_compose","channel":"c1"})";
    }
    void popOutEngine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, handedOver);
        RecordingSteps steps;
        AppEntryPoint entry(steps);
        awaitTask(entry.main(arguments));
        // The compose window is the only step: none of the main window's startup runs, and the
        // fake window gets no call.
        QCOMPARE(steps.steps, QStringList{"runMailComposeWindow:" + handedOver});
        QVERIFY(steps.window.calls.isEmpty());
    }

    void rootViewComesBeforeTheStepsAfterTheFirstFrame()
    {
        CoreEventLog::mark();
        RecordingSteps steps;
        AppEntryPoint entry(steps);
        // "multi_window" anywhere but first selects nothing.
        awaitTask(entry.main({QStringLiteral("7"), QStringLiteral("multi_window")}));
        // Crash reporting fails here, yet updateRegistry still follows it. autoInstallUpdate is
        // absent because autoCheck is false.
        QCOMPARE(steps.steps, (QStringList{"installSecureKeyboardBinding", "initVideoPlayback", "messagingAppInit",
                                           "removeExportLeftovers", "prepareLaunchAtStartup", "coreServiceInit",
                                           "registerEnglishWordList", "startRootView", "firstFrameShown",
                                           "initCrashReporting", "updateRegistry"}));
        QCOMPARE(uiEvents(QStringLiteral("error")),
                 QStringList{R"(crash_reporting_start_failed|unknown|{"error":"no endpoint"})"});
        QVERIFY(!entry.crashReportingStarted());
    }

    void startedCrashReportingReachesTheRootViewsHooks()
    {
        RecordingSteps steps;
        steps.crashReportingFails = false;
        steps.autoCheck = true;
        AppEntryPoint entry(steps);
        awaitTask(entry.main({}));
        // The root view is already up when crash reporting starts, so the runner passed to it must
        // not start a second one.
        QCOMPARE(steps.steps.count(QStringLiteral("startRootView")), 1);
        // Compares only the part from the first frame on. The runner records crashReportingRunning
        // from within initCrashReporting, so it comes before updateRegistry.
        QCOMPARE(steps.steps.mid(steps.steps.indexOf(QStringLiteral("firstFrameShown"))),
                 (QStringList{"firstFrameShown", "initCrashReporting", "crashReportingRunning", "updateRegistry",
                              "autoInstallUpdate"}));
        QVERIFY(entry.crashReportingStarted());
    }

    void failedCoreStartStopsThere()
    {
        RecordingSteps steps;
        steps.coreFails = true;
        AppEntryPoint entry(steps);
        awaitTask(entry.main({}));
        // The text of the error is handed to the failure display, and no later step runs: no
        // services, no root view, no window.
        QCOMPARE(steps.steps, (QStringList{"installSecureKeyboardBinding", "initVideoPlayback", "messagingAppInit",
                                           "showStartupFailure:core library missing"}));
    }

    void showStep_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<LaunchAtStartupOption>("launch");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QStringList>("calls");
        // Whether the window is shown as soon as the root view is in, before
        // it is ready: never for a start into the tray (it would flash).
        QTest::addColumn<bool>("shownAtOnce");
        // Hiding takes three things at once: "startup" among the arguments, the systemTray option
        // and an available tray. The rows further down take away one of them at a time.
        QTest::newRow("startup into the tray") << QStringList{"startup"} << LaunchAtStartupOption::systemTray << true
                                               << false << QStringList{"hide"} << false;
        // Unlike "multi_window", which counts only in first place, "startup" is found anywhere in
        // the list.
        QTest::newRow("startup in any place") << QStringList{"x", "startup"} << LaunchAtStartupOption::systemTray
                                              << true << false << QStringList{"hide"} << false;
        // Without a tray a hidden window would have no icon to bring it back, so it is minimised
        // and stays reachable.
        QTest::newRow("no tray: minimised") << QStringList{"startup"} << LaunchAtStartupOption::systemTray << false
                                            << false << QStringList{"minimize"} << true;
        QTest::newRow("startup, enabled") << QStringList{"startup"} << LaunchAtStartupOption::enabled << true << false
                                          << QStringList{"show", "focus"} << true;
        QTest::newRow("startup, disabled") << QStringList{"startup"} << LaunchAtStartupOption::disabled << true
                                           << false << QStringList{"show", "focus"} << true;
        QTest::newRow("tray option without startup") << QStringList{} << LaunchAtStartupOption::systemTray << true
                                                     << false << QStringList{"show", "focus"} << true;
        // Restoring comes before show and focus.
        QTest::newRow("minimised is restored") << QStringList{} << LaunchAtStartupOption::disabled << true << true
                                               << QStringList{"restore", "show", "focus"} << true;
    }
    void showStep()
    {
        QFETCH(QStringList, arguments);
        QFETCH(LaunchAtStartupOption, launch);
        QFETCH(bool, tray);
        QFETCH(bool, minimized);
        QFETCH(QStringList, calls);
        QFETCH(bool, shownAtOnce);
        RecordingSteps steps;
        steps.launch = launch;
        steps.window.setTrayAvailable(tray);
        // Puts the fake window into the minimised state before the entry point looks at it.
        if (minimized)
            steps.window.minimize();
        AppEntryPoint entry(steps);
        awaitTask(entry.main(arguments));
        QCOMPARE(steps.window.lastOptions.size, QSize(1280, 800));
        QVERIFY(steps.window.lastOptions.center);
        // Checked before becomeReady(), so a "show" found here came from main() itself.
        QCOMPARE(steps.window.calls.contains(QStringLiteral("show")), shownAtOnce);
        // Drops the calls made so far, including the minimize() of the setup, so that the last
        // comparison sees only what the window's readiness sets off. For a plain start that is
        // "show" and "focus", even though "show" was already called once.
        steps.window.calls.clear();
        steps.window.becomeReady();
        QCOMPARE(steps.window.calls, calls);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestAppEntryPoint)
#include "tst_app_entry_point.moc"
