/*
 * Translates permissions and statuses between enum values and their names, and decides which
 * statuses count as missing. Permissions are looked up both ways in one table, so a name written
 * is the name read back; statuses are only read from names. The list functions apply the single
 * lookups to each element.
 */
#include "app/permissions/engine/device_permission.h"

#include <array>
#include <utility>

namespace mervanta {

namespace {

// The size is written out, so a new enumerator needs its row and a larger count; without a row its
// name comes out empty and cannot be read back.
constexpr std::array<std::pair<DevicePermission, const char*>, 7> kNames{{
    {DevicePermission::microphone, "microphone"},
    {DevicePermission::notifications, "notifications"},
    {DevicePermission::camera, "camera"},
    {DevicePermission::storage, "storage"},
    {DevicePermission::photos, "photos"},
    {DevicePermission::videos, "videos"},
    {DevicePermission::bluetoothConnect, "bluetoothConnect"},
}};

constexpr std::array<std::pair<DevicePermissionStatus, const char*>, 6> kStatusNames{{
    {DevicePermissionStatus::denied, "denied"},
    {DevicePermissionStatus::granted, "granted"},
    {DevicePermissionStatus::restricted, "restricted"},
    {DevicePermissionStatus::limited, "limited"},
    {DevicePermissionStatus::permanentlyDenied, "permanentlyDenied"},
    {DevicePermissionStatus::provisional, "provisional"},
}};

template <typename T, std::size_t N>
QString nameIn(const std::array<std::pair<T, const char*>, N>& table, T value)
{
    for (const auto& [entry, name] : table) {
        if (entry == value)
            return QString::fromLatin1(name);
    }
    return {};
}

template <typename T, std::size_t N>
std::optional<T> valueIn(const std::array<std::pair<T, const char*>, N>& table, const QString& name)
{
    // The comparison is exact, case included: "camera" is found, "Camera" gives nullopt.
    for (const auto& [entry, text] : table) {
        if (name == QLatin1String(text))
            return entry;
    }
    return std::nullopt;
}

} // namespace

QString permissionName(DevicePermission permission)
{
    return nameIn(kNames, permission);
}

std::optional<DevicePermission> permissionFromName(const QString& name)
{
    return valueIn(kNames, name);
}

QList<DevicePermission> permissionsFromNames(const QStringList& names)
{
    QList<DevicePermission> result;
    // Order and duplicates are kept: "camera", "unknown", "camera" gives camera twice.
    for (const QString& name : names) {
        if (const auto permission = permissionFromName(name))
            result.append(*permission);
    }
    return result;
}

QStringList permissionNames(const QList<DevicePermission>& permissions)
{
    QStringList result;
    for (DevicePermission permission : permissions)
        result.append(permissionName(permission));
    return result;
}

std::optional<DevicePermissionStatus> statusFromName(const QString& name)
{
    return valueIn(kStatusNames, name);
}

bool isMissing(DevicePermissionStatus status)
{
    // Restricted, limited and provisional do not count as missing, although none of them is a
    // plain grant.
    return status == DevicePermissionStatus::denied || status == DevicePermissionStatus::permanentlyDenied;
}

} // namespace mervanta
