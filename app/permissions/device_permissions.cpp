/*
 * Hands out the permission service in use: the one a test installed, or else a single platform
 * object, chosen at compile time, built on first use and kept until the program ends.
 */
#include "app/permissions/device_permissions.h"

#ifdef _WIN32
#include "app/permissions/windows_device_permissions.h"
#else
#include "app/permissions/linux_device_permissions.h"
#endif

namespace mervanta {

namespace {

DevicePermissions* g_installed = nullptr;

} // namespace

DevicePermissions& DevicePermissions::current()
{
    if (g_installed)
        return *g_installed;
#ifdef _WIN32
    static WindowsDevicePermissions platform;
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
