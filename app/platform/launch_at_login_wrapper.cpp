/*
 * Offers the platform's login entry as awaitable tasks, though the work itself is done
 * synchronously. An entry must be supplied through setup or setPlatform first. Errors from enable,
 * disable and isEnabled are kept in the task and surface when it is awaited, while
 * syncLaunchAtStartup catches them and logs them.
 */
#include "app/platform/launch_at_login_wrapper.h"

#include "api/errors/state_error.h"
#include "app/core/log_service.h"

#include <QFileInfo>

namespace mervanta {

LaunchAtLoginWrapper& LaunchAtLoginWrapper::instance()
{
    static LaunchAtLoginWrapper wrapper;
    return wrapper;
}

void LaunchAtLoginWrapper::setup(const QString& programPath)
{
    // The path is made absolute because the program is started at login from a working directory
    // that need not be the present one.
    m_platform = LaunchAtLogin::platformDefault(QLatin1String(appName), QFileInfo(programPath).absoluteFilePath(),
                                                {QLatin1String(startupArgument)});
}

LaunchAtLogin& LaunchAtLoginWrapper::platform() const
{
    if (!m_platform)
        throw StateError(QStringLiteral("Launch at login is not set up"));
    return *m_platform;
}

QCoro::Task<void> LaunchAtLoginWrapper::enable()
{
    platform().enable();
    co_return;
}

QCoro::Task<void> LaunchAtLoginWrapper::disable()
{
    platform().disable();
    co_return;
}

QCoro::Task<bool> LaunchAtLoginWrapper::isEnabled()
{
    co_return platform().isEnabled();
}

QCoro::Task<void> LaunchAtLoginWrapper::syncLaunchAtStartup(LaunchAtStartupOption option)
{
    if (option == LaunchAtStartupOption::disabled)
        co_return;
    try {
        // Awaited outside the condition: g++ 12 leaves the awaited task of a
        // co_await inside one undestroyed (or crashes when it suspends).
        const bool enabled = co_await isEnabled();
        // An entry that starts another path, has other arguments or was switched off by the
        // desktop also counts as not enabled, so it is rewritten here.
        if (!enabled)
            co_await enable();
    } catch (...) {
        // Also reached when setup was never called, since the StateError is thrown inside the try.
        LogService::instance().logEvent(QStringLiteral("launch_at_startup_sync_failed"), LogCategory::error,
                                        std::nullopt, {{QStringLiteral("error"), failureText(std::current_exception())}});
    }
}

} // namespace mervanta
