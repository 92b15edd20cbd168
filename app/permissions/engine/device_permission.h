#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

// A device permission that calls and messages need.
enum class DevicePermission {
    microphone,
    notifications,
    camera,
    storage,
    photos,
    videos,
    bluetoothConnect,
};

// What the platform says about one permission.
enum class DevicePermissionStatus {
    denied,
    granted,
    restricted,
    limited,
    permanentlyDenied,
    provisional,
};

// The permission's name as views write it ("microphone", "bluetoothConnect").
QString permissionName(DevicePermission permission);
// The permission of a name; nothing for an unknown name.
std::optional<DevicePermission> permissionFromName(const QString& name);
// Names to permissions, skipping unknown names; permissions to names.
QList<DevicePermission> permissionsFromNames(const QStringList& names);
QStringList permissionNames(const QList<DevicePermission>& permissions);

// The status of a name ("denied", "permanentlyDenied", ...).
std::optional<DevicePermissionStatus> statusFromName(const QString& name);

// Denied or permanently denied: the permission is missing.
bool isMissing(DevicePermissionStatus status);

} // namespace mervanta
