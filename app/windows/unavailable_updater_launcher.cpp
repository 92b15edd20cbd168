/*
 * Refuses every start by throwing a PlatformError; the argument is ignored.
 */
#include "app/windows/unavailable_updater_launcher.h"

#include "app/windows/platform_error.h"

namespace mervanta {

void UnavailableUpdaterLauncher::start(const QString&)
{
    throw PlatformError(QStringLiteral("not available"));
}

} // namespace mervanta
