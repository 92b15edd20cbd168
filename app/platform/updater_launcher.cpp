#include "app/platform/updater_launcher.h"

#include "app/platform/detached_updater_launcher.h"
#include "app/platform/unavailable_updater_launcher.h"

namespace mervanta {

std::shared_ptr<UpdaterLauncher> UpdaterLauncher::platformDefault()
{
#ifdef _WIN32
    return std::make_shared<DetachedUpdaterLauncher>();
#else
    return std::make_shared<UnavailableUpdaterLauncher>();
#endif
}

} // namespace mervanta
