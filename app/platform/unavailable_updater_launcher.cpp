#include "app/platform/unavailable_updater_launcher.h"

#include "app/platform/platform_error.h"

namespace mervanta {

void UnavailableUpdaterLauncher::start(const QString&)
{
    throw PlatformError(QStringLiteral("not available"));
}

} // namespace mervanta
