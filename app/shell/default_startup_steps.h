#pragma once

#include "app/platform/update_service.h"
#include "app/shell/startup_steps.h"

#include <memory>

namespace mervanta {

class EngineContext;
class UnreadBadge;

// The start-up steps of the main window's engine, on the real facilities.
class DefaultStartupSteps : public StartupSteps {
public:
    explicit DefaultStartupSteps(EngineContext& context);
    ~DefaultStartupSteps() override;

    QCoro::Task<void> runMailComposeWindow(QString argument) override;
    void installSecureKeyboardBinding() override;
    void initVideoPlayback() override;
    void removeExportLeftovers() override;
    QCoro::Task<void> messagingAppInit() override;
    void prepareLaunchAtStartup() override;
    QCoro::Task<void> coreServiceInit() override;
    QCoro::Task<void> initCrashReporting(std::function<void()> appRunner) override;
    WindowManager& windowManager() override;
    LaunchAtStartupOption launchAtStartup() override;
    bool autoUpdateAutoCheck() override;
    void updateRegistry() override;
    QCoro::Task<void> autoInstallUpdate() override;
    void registerEnglishWordList() override;
    void startRootView() override;
    QCoro::Task<void> firstFrameShown() override;
    void crashReportingRunning() override;
    void showStartupFailure(const QString& error) override;

    // Where the user finds the log after a failed start.
    static QString logFolder();

    // How long the later start-up steps wait for a first frame.
    static constexpr int firstFrameWaitMs = 3000;

private:
    bool load(const QString& file, const QVariantMap& properties);
    // What the session service's forced sign-out asks of this engine's views.
    void connectSessionToViews();
    QCoro::Task<void> showAuthErrorDialog();
    UpdateService& updater();

    EngineContext& m_context;
    std::unique_ptr<UpdateService> m_updater;
    std::unique_ptr<UnreadBadge> m_badge;
};

} // namespace mervanta
