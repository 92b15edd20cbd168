#include "app/platform/theme_integrations.h"

#include "app/platform/launch_at_login_wrapper.h"
#include "app/platform/update_service.h"
#include "app/utils/directory_helpers.h"

#include <QCoreApplication>

namespace mervanta {

namespace {

// Registers the program to start at login for every option but `disabled`,
// which removes the registration.
QCoro::Task<void> applyLaunchAtLogin(LaunchAtStartupOption option)
{
    LaunchAtLoginWrapper& launch = LaunchAtLoginWrapper::instance();
    if (option == LaunchAtStartupOption::disabled)
        co_await launch.disable();
    else
        co_await launch.enable();
}

QCoro::Task<void> syncLaunchAtLogin(LaunchAtStartupOption option)
{
    return LaunchAtLoginWrapper::instance().syncLaunchAtStartup(option);
}

} // namespace

Preferences::Integrations platformThemeIntegrations(const Preferences& preferences)
{
    const Preferences* source = &preferences;
    Preferences::Integrations integrations;
    integrations.applyLaunchAtStartup = &applyLaunchAtLogin;
    integrations.syncLaunchAtStartup = &syncLaunchAtLogin;
    integrations.updateUpdaterRegistry = [source] {
        UpdateService updater(UpdateService::platformEnvironment(
            QCoreApplication::applicationVersion(), [source] { return source->autoUpdateAutoCheckOnBoot(); }));
        updater.updateRegistry();
    };
    integrations.ensureDirectoryExists = &ensureDirectoryExists;
    return integrations;
}

} // namespace mervanta
