/*
 * Answers permission questions on Windows from the system's consent for microphone and webcam, and
 * reports other permissions as granted. A refusal is permanentlyDenied, not denied, so callers
 * that request only plain denials go to the settings, and request() does nothing.
 */
#ifdef _WIN32

#include "app/permissions/windows_device_permissions.h"

#include "app/permissions/win32_device_permissions.h"

#include <system_error>

namespace mervanta {

namespace {

DevicePermissionStatus consent(const wchar_t* capability)
{
    try {
        return win32_permissions::capabilityAllowed(capability) ? DevicePermissionStatus::granted
                                                                : DevicePermissionStatus::permanentlyDenied;
    } catch (const std::system_error& failure) {
        // The permission states catch PermissionServiceError, so a system failure is turned into
        // one here.
        throw PermissionServiceError(QString::fromLocal8Bit(failure.what()));
    }
}

} // namespace

QCoro::Task<DevicePermissionStatus> WindowsDevicePermissions::status(DevicePermission permission)
{
    switch (permission) {
    case DevicePermission::microphone: co_return consent(L"microphone");
    case DevicePermission::camera: co_return consent(L"webcam");
    default: co_return DevicePermissionStatus::granted;
    }
}

QCoro::Task<void> WindowsDevicePermissions::request(QList<DevicePermission> permissions)
{
    Q_UNUSED(permissions);
    co_return;
}

QCoro::Task<bool> WindowsDevicePermissions::openAppSettings()
{
    co_return win32_permissions::openPrivacySettings();
}

} // namespace mervanta

#endif
