#pragma once

#include "app/permissions/engine/device_permissions.h"

#include <QString>

namespace mervanta {

// Device permissions of a desktop Linux, which has no per-application
// permission for these devices: what limits the application is whether the
// device exists and whether the user may open its device node.
//
// - microphone: an ALSA capture device (/dev/snd/pcmC<n>D<n>c); camera: a
//   video device (/dev/video<n>). Granted when one of them can be opened for
//   reading and writing; permanently denied when they exist but none can be
//   (the user lacks the device group: only the system's administration can
//   change that, no request will); denied when there is none.
// - notifications, storage, photos, videos and Bluetooth connections need no
//   permission here: granted.
// - A request has no system question to show and returns at once.
// - There is no application page in the system settings: opening it yields
//   false.
class LinuxDevicePermissions : public DevicePermissions {
public:
    // `deviceRoot` is the folder holding the device nodes (tests give a
    // folder of their own).
    explicit LinuxDevicePermissions(QString deviceRoot = QStringLiteral("/dev"));

    QCoro::Task<DevicePermissionStatus> status(DevicePermission permission) override;
    QCoro::Task<void> request(QList<DevicePermission> permissions) override;
    QCoro::Task<bool> openAppSettings() override;

    // The status as `status` answers it, without waiting.
    DevicePermissionStatus statusNow(DevicePermission permission) const;

private:
    QString m_deviceRoot;
};

} // namespace mervanta
