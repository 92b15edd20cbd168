/*
 * Passes launch-at-login requests from Qt code to a Run key entry, whose name and command line are
 * fixed at construction, with each call run through asPlatformError.
 */
#ifdef _WIN32

#include "app/platform/win32_launch_at_login.h"

#include "app/platform/platform_error.h"

#include <QDir>

namespace mervanta {

namespace {

// Program C:/App/a.exe with the argument --hidden gives "C:\App\a.exe" --hidden; the quotes keep a
// path with spaces in one piece.
std::wstring commandLine(const QString& programPath, const QStringList& arguments)
{
    QStringList parts{QLatin1Char('"') + QDir::toNativeSeparators(programPath) + QLatin1Char('"')};
    parts += arguments;
    return parts.join(QLatin1Char(' ')).toStdWString();
}

} // namespace

Win32LaunchAtLogin::Win32LaunchAtLogin(const QString& appName, const QString& programPath, const QStringList& arguments)
    : m_entry(appName.toStdWString(), commandLine(programPath, arguments))
{
}

bool Win32LaunchAtLogin::isEnabled() const
{
    return asPlatformError([this] { return m_entry.isEnabled(); });
}

void Win32LaunchAtLogin::enable()
{
    asPlatformError([this] { m_entry.enable(); });
}

void Win32LaunchAtLogin::disable()
{
    asPlatformError([this] { m_entry.disable(); });
}

} // namespace mervanta

#endif
