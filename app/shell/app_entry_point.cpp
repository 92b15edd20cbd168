#include "app/shell/app_entry_point.h"

#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "app/core/log_service.h"
#include "app/core/startup_timeline.h"
#include "app/platform/window_manager.h"
#include "app/shell/startup_steps.h"

namespace mervanta {

AppEntryPoint::AppEntryPoint(StartupSteps& steps)
    : m_steps(steps)
{
}

QCoro::Task<void> AppEntryPoint::main(QStringList arguments)
{
    // 1. A pop-out compose window's engine runs that window and nothing else.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("multi_window")) {
        // Chosen before awaiting: g++ 12 evaluates both arms of a conditional
        // inside a co_await, which read past a list of two.
        const QString request = arguments.size() >= 3 ? arguments.at(2) : QStringLiteral("{}");
        co_await m_steps.runMailComposeWindow(request);
        co_return;
    }
    // 2.-3.
    m_steps.installSecureKeyboardBinding();
    m_steps.initVideoPlayback();
    // 4.-6. Start-up stops at a failed core library start or service start,
    // and the user is told instead of seeing nothing.
    try {
        co_await m_steps.messagingAppInit();
        StartupTimeline::instance().mark(StartupTimeline::coreReady);
        // Before any export of this run starts, and once the event log
        // (which the core library keeps) takes what was removed.
        m_steps.removeExportLeftovers();
        m_steps.prepareLaunchAtStartup();
        co_await m_steps.coreServiceInit();
    } catch (const std::exception& error) {
        m_steps.showStartupFailure(failureText(error));
        co_return;
    }
    // The first screen needs only the core and its services: the root view
    // comes right away and the window shows it.
    m_steps.registerEnglishWordList();
    m_steps.startRootView();
    WindowManager& window = m_steps.windowManager();
    const bool startup = arguments.contains(QStringLiteral("startup"));
    // The window shows the root view at once, unless this start goes to
    // the tray: shown first, it would flash up and vanish again.
    if (!startsIntoTray(startup))
        window.show();
    co_await window.ensureInitialized();
    window.waitUntilReadyToShow({QSize(windowWidth, windowHeight), true, false}, [this, startup] { showStep(startup); });
    // What the first frame does not need runs after it.
    co_await m_steps.firstFrameShown();
    try {
        co_await m_steps.initCrashReporting([this] { m_steps.crashReportingRunning(); });
        m_crashReportingStarted = true;
    } catch (const std::exception& error) {
        LogService::instance().logEvent(QStringLiteral("crash_reporting_start_failed"), LogCategory::error,
                                        std::nullopt, {{QStringLiteral("error"), failureText(error)}});
    }
    m_steps.updateRegistry();
    if (m_steps.autoUpdateAutoCheck())
        DetachedTask::start(m_steps.autoInstallUpdate());
}

bool AppEntryPoint::startsIntoTray(bool startup)
{
    // Into the tray only when there is one to bring the window back.
    return startup && m_steps.launchAtStartup() == LaunchAtStartupOption::systemTray &&
           m_steps.windowManager().trayAvailable();
}

void AppEntryPoint::showStep(bool startup)
{
    WindowManager& window = m_steps.windowManager();
    if (startup && m_steps.launchAtStartup() == LaunchAtStartupOption::systemTray) {
        if (window.trayAvailable())
            window.hide();
        else
            window.minimize();
        return;
    }
    if (window.isMinimized())
        window.restore();
    window.show();
    window.focus();
}

} // namespace mervanta
