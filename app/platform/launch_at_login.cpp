/*
 * Chooses the login entry's implementation at compile time, so a build includes just the class of
 * its own platform. Both take the same three arguments, which spares callers any platform check.
 */
#include "app/platform/launch_at_login.h"

#ifdef _WIN32
#include "app/platform/win32_launch_at_login.h"
#else
#include "app/platform/xdg_autostart_entry.h"
#endif

namespace mervanta {

std::unique_ptr<LaunchAtLogin> LaunchAtLogin::platformDefault(const QString& appName, const QString& programPath,
                                                              const QStringList& arguments)
{
#ifdef _WIN32
    return std::make_unique<Win32LaunchAtLogin>(appName, programPath, arguments);
#else
    return std::make_unique<XdgAutostartEntry>(appName, programPath, arguments);
#endif
}

} // namespace mervanta
