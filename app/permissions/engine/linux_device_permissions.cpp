/*
 * Derives microphone and camera status from the device nodes under the root folder and reports the
 * other permissions as granted. The coroutines finish without suspending, and status only wraps
 * the synchronous check.
 */
#include "app/permissions/engine/linux_device_permissions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace mervanta {

namespace {

// The status of the device nodes in `folder` whose names match `pattern`.
DevicePermissionStatus deviceStatus(const QString& folder, const QRegularExpression& pattern)
{
    // Device nodes are listed only with the System filter; Files also admits the regular files a
    // test folder can hold. A missing folder gives an empty list and so ends as denied.
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    bool found = false;
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        found = true;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        // One usable node is enough: with video0 refused and video1 accessible the answer is
        // granted. access only checks the rights and does not open the device, so a camera in use
        // is not disturbed.
        if (::access(path.constData(), R_OK | W_OK) == 0)
            return DevicePermissionStatus::granted;
    }
    return found ? DevicePermissionStatus::permanentlyDenied : DevicePermissionStatus::denied;
}

} // namespace

LinuxDevicePermissions::LinuxDevicePermissions(QString deviceRoot)
    : m_deviceRoot(std::move(deviceRoot))
{
}

DevicePermissionStatus LinuxDevicePermissions::statusNow(DevicePermission permission) const
{
    // The final c selects capture: pcmC0D0c matches, while the playback node pcmC0D0p does not.
    static const QRegularExpression capture(QStringLiteral("^pcmC\\d+D\\d+c$"));
    static const QRegularExpression video(QStringLiteral("^video\\d+$"));
    switch (permission) {
    case DevicePermission::microphone: return deviceStatus(m_deviceRoot + QStringLiteral("/snd"), capture);
    case DevicePermission::camera: return deviceStatus(m_deviceRoot, video);
    case DevicePermission::notifications:
    case DevicePermission::storage:
    case DevicePermission::photos:
    case DevicePermission::videos:
    case DevicePermission::bluetoothConnect: return DevicePermissionStatus::granted;
    }
    return DevicePermissionStatus::denied;
}

QCoro::Task<DevicePermissionStatus> LinuxDevicePermissions::status(DevicePermission permission)
{
    co_return statusNow(permission);
}

QCoro::Task<void> LinuxDevicePermissions::request(QList<DevicePermission> permissions)
{
    Q_UNUSED(permissions);
    co_return;
}

QCoro::Task<bool> LinuxDevicePermissions::openAppSettings()
{
    co_return false;
}

} // namespace mervanta
