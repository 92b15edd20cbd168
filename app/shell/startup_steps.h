#pragma once

#include "app/core/launch_at_startup_option.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

class WindowManager;

// The operations the entry point runs, in the order it runs them. The
// application's own implementation reaches the real facilities; tests
// record the order.
class StartupSteps {
public:
    virtual ~StartupSteps() = default;

    virtual QCoro::Task<void> runMailComposeWindow(QString argument) = 0;
    virtual void installSecureKeyboardBinding() = 0;
    virtual void initVideoPlayback() = 0;
    // Removes what a killed run left behind: exports' temporary files and
    // reservations, and the decrypted copies in the staging folder.
    virtual void removeExportLeftovers() = 0;
    virtual QCoro::Task<void> messagingAppInit() = 0;
    virtual void prepareLaunchAtStartup() = 0;
    virtual QCoro::Task<void> coreServiceInit() = 0;
    // Starts crash reporting, which then runs `appRunner`; fails when it
    // cannot start.
    virtual QCoro::Task<void> initCrashReporting(std::function<void()> appRunner) = 0;
    virtual WindowManager& windowManager() = 0;
    virtual LaunchAtStartupOption launchAtStartup() = 0;
    virtual bool autoUpdateAutoCheck() = 0;
    virtual void updateRegistry() = 0;
    virtual QCoro::Task<void> autoInstallUpdate() = 0;
    virtual void registerEnglishWordList() = 0;
    // Starts the root view.
    virtual void startRootView() = 0;
    // Returns once the root view's first frame is on screen, or after a
    // short wait when no frame comes (a window started into the tray).
    virtual QCoro::Task<void> firstFrameShown() = 0;
    // Crash reporting runs: the root view's error hooks report to it.
    virtual void crashReportingRunning() = 0;
    // Start-up stopped at a failed step: says so to the user.
    virtual void showStartupFailure(const QString& error) = 0;
};

} // namespace mervanta
