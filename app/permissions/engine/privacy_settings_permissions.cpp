/*
 * Answers permission queries on Windows from the privacy settings, through the win32_permissions
 * functions. Only microphone and camera are looked up; the rest are granted without touching the
 * registry.
 */
#ifdef _WIN32

#include "app/permissions/engine/privacy_settings_permissions.h"

#include "app/permissions/engine/win32_device_permissions.h"

#include <system_error>

namespace mervanta {

namespace {

DevicePermissionStatus consent(const wchar_t* capability)
{
    try {
        return win32_permissions::capabilityAllowed(capability) ? DevicePermissionStatus::granted
                                                                : DevicePermissionStatus::permanentlyDenied;
    } catch (const std::system_error& failure) {
        // Callers are promised PermissionServiceError, so the registry's system_error is converted
        // here; what() is in the local 8-bit encoding.
        throw PermissionServiceError(QString::fromLocal8Bit(failure.what()));
    }
}

} // namespace

QCoro::Task<DevicePermissionStatus> PrivacySettingsPermissions::status(DevicePermission permission)
{
    switch (permission) {
    case DevicePermission::microphone: co_return consent(L"microphone");
    // The consent store calls the camera "webcam", so the permission's own name would not find its
    // entry.
    case DevicePermission::camera: co_return consent(L"webcam");
    default: co_return DevicePermissionStatus::granted;
    }
}

QCoro::Task<void> PrivacySettingsPermissions::request(QList<DevicePermission> permissions)
{
    Q_UNUSED(permissions);
    co_return;
}

QCoro::Task<bool> PrivacySettingsPermissions::openAppSettings()
{
    co_return win32_permissions::openPrivacySettings();
}

} // namespace mervanta

#endif
