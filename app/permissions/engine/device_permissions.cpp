/*
 * Chooses between an installed service and the platform's own, which is a function-local static
 * built only when first needed.
 */
#include "app/permissions/engine/device_permissions.h"

#ifdef _WIN32
#include "app/permissions/engine/privacy_settings_permissions.h"
#else
#include "app/permissions/engine/linux_device_permissions.h"
#endif

namespace mervanta {

namespace {

DevicePermissions* g_installed = nullptr;

} // namespace

DevicePermissions& DevicePermissions::current()
{
    // Checked on each call, so installing takes effect at the next one; a reference obtained
    // earlier still names the previous service.
    if (g_installed)
        return *g_installed;
#ifdef _WIN32
    static PrivacySettingsPermissions platform;
#else
    static LinuxDevicePermissions platform;
#endif
    return platform;
}

void DevicePermissions::setCurrentForTest(DevicePermissions* permissions)
{
    g_installed = permissions;
}

} // namespace mervanta
