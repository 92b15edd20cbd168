#include "app/platform/detached_updater_launcher.h"

#include "app/platform/platform_error.h"

#include <QDir>
#include <QProcess>

namespace mervanta {

void DetachedUpdaterLauncher::start(const QString& programPath)
{
    if (QDir::isRelativePath(programPath))
        throw PlatformError(QStringLiteral("The updater is started only by its absolute path, not \"%1\"").arg(programPath));
    if (!QProcess::startDetached(programPath, {}))
        throw PlatformError(QStringLiteral("Could not start %1").arg(programPath));
}

} // namespace mervanta
