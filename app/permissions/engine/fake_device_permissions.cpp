/*
 * Simulates the permission service in memory. The setters script the answers, and the three
 * coroutines log themselves first, then apply the scripted failure or result, so failed calls
 * appear in the log too. A held status call parks on a completer and decides its answer only after
 * release.
 */
#include "app/permissions/engine/fake_device_permissions.h"

namespace mervanta {

FakeDevicePermissions::FakeDevicePermissions(QObject* parent)
    : QObject(parent)
{
}

void FakeDevicePermissions::reset()
{
    m_statuses.clear();
    m_requestGrants = true;
    m_settingsOpen = true;
    m_afterSettings.reset();
    m_statusFails = m_requestFails = m_settingsFail = false;
    m_hold = false;
    // Comes after the flags and statuses are restored, so calls that were held finish with granted
    // instead of an old failure or status, and before the log is cleared.
    releaseStatuses();
    m_calls.clear();
}

void FakeDevicePermissions::setStatus(const QString& permission, const QString& status)
{
    const auto p = permissionFromName(permission);
    const auto s = statusFromName(status);
    // An unknown permission or status name leaves everything as it was.
    if (p && s)
        setStatus(*p, *s);
}

void FakeDevicePermissions::setStatus(DevicePermission permission, DevicePermissionStatus status)
{
    m_statuses.insert(permission, status);
}

DevicePermissionStatus FakeDevicePermissions::statusOf(DevicePermission permission) const
{
    return m_statuses.value(permission, DevicePermissionStatus::granted);
}

void FakeDevicePermissions::releaseStatuses()
{
    // The list is emptied before anyone is woken, so a resumed caller that asks again and is held
    // joins a fresh list, not the one being walked.
    const auto held = std::exchange(m_held, {});
    for (const auto& waiter : held)
        waiter->complete(true);
}

QCoro::Task<DevicePermissionStatus> FakeDevicePermissions::status(DevicePermission permission)
{
    m_calls.append(QStringLiteral("status:") + permissionName(permission));
    if (m_hold) {
        auto waiter = Completer<bool>::create();
        m_held.append(waiter);
        co_await waiter->wait();
    }
    // Read after the wait, so a test can still change the failure flag or the status while the
    // call is held.
    if (m_statusFails)
        throw PermissionServiceError(QStringLiteral("status unavailable"));
    co_return statusOf(permission);
}

QCoro::Task<void> FakeDevicePermissions::request(QList<DevicePermission> permissions)
{
    m_calls.append(QStringLiteral("request:") + permissionNames(permissions).join(QLatin1Char(',')));
    if (m_requestFails)
        throw PermissionServiceError(QStringLiteral("request failed"));
    if (!m_requestGrants)
        co_return;
    for (DevicePermission permission : permissions) {
        // Only denied turns into granted; permanently denied stays, as a request cannot lift it.
        if (statusOf(permission) == DevicePermissionStatus::denied)
            m_statuses.insert(permission, DevicePermissionStatus::granted);
    }
}

QCoro::Task<bool> FakeDevicePermissions::openAppSettings()
{
    m_calls.append(QStringLiteral("openSettings"));
    if (m_settingsFail)
        throw PermissionServiceError(QStringLiteral("settings unavailable"));
    // The scripted status is kept after use, so each later opening applies it again until it is
    // replaced or reset.
    if (m_settingsOpen && m_afterSettings) {
        for (DevicePermission permission : {DevicePermission::microphone, DevicePermission::notifications,
                                            DevicePermission::camera, DevicePermission::storage,
                                            DevicePermission::photos, DevicePermission::videos,
                                            DevicePermission::bluetoothConnect})
            m_statuses.insert(permission, *m_afterSettings);
    }
    co_return m_settingsOpen;
}

} // namespace mervanta

#include "moc_fake_device_permissions.cpp"
