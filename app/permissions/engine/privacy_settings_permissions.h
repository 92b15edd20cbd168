#pragma once

#ifdef _WIN32

#include "app/permissions/engine/device_permissions.h"

namespace mervanta {

// Device permissions of Windows desktop programs. The microphone and the
// camera follow the privacy settings; a denied one is permanently denied,
// since Windows never asks a desktop program's user and only the settings
// page changes it. The other permissions do not apply to desktop programs
// and are granted. A request shows nothing; the settings page opened is the
// privacy page.
class PrivacySettingsPermissions : public DevicePermissions {
public:
    QCoro::Task<DevicePermissionStatus> status(DevicePermission permission) override;
    QCoro::Task<void> request(QList<DevicePermission> permissions) override;
    QCoro::Task<bool> openAppSettings() override;
};

} // namespace mervanta

#endif
