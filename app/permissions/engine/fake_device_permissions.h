#pragma once

#include "api/async/completer.h"
#include "app/permissions/engine/device_permissions.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

namespace mervanta {

// Device permissions for tests: statuses set by the test (granted until
// set), a request that grants what it asks for (unless told not to), a
// settings page that opens or not, failures on demand, answers held back
// until released, and a log of every call ("status:camera",
// "request:photos,videos", "openSettings"). QML tests reach it through the
// same invokable methods.
class FakeDevicePermissions : public QObject, public DevicePermissions {
    Q_OBJECT

public:
    explicit FakeDevicePermissions(QObject* parent = nullptr);

    QCoro::Task<DevicePermissionStatus> status(DevicePermission permission) override;
    QCoro::Task<void> request(QList<DevicePermission> permissions) override;
    QCoro::Task<bool> openAppSettings() override;

    // Back to everything granted, no failures, nothing held, an empty log.
    Q_INVOKABLE void reset();
    // `permission` and `status` by their names.
    Q_INVOKABLE void setStatus(const QString& permission, const QString& status);
    void setStatus(DevicePermission permission, DevicePermissionStatus status);
    DevicePermissionStatus statusOf(DevicePermission permission) const;
    // Whether a request turns the denied permissions it asks for into granted.
    Q_INVOKABLE void setRequestGrants(bool grants) { m_requestGrants = grants; }
    // What opening the settings page yields; `becomes` sets every permission
    // to that status when it opens (the user changed them there).
    Q_INVOKABLE void setSettingsOpen(bool opens) { m_settingsOpen = opens; }
    void setStatusAfterSettings(std::optional<DevicePermissionStatus> becomes) { m_afterSettings = becomes; }
    // The next calls of these kinds fail with a PermissionServiceError.
    Q_INVOKABLE void setStatusFails(bool fails) { m_statusFails = fails; }
    Q_INVOKABLE void setRequestFails(bool fails) { m_requestFails = fails; }
    Q_INVOKABLE void setSettingsFail(bool fail) { m_settingsFail = fail; }
    // While held, status answers wait until releaseStatuses().
    Q_INVOKABLE void holdStatuses(bool hold) { m_hold = hold; }
    Q_INVOKABLE void releaseStatuses();
    int heldStatuses() const { return int(m_held.size()); }

    Q_INVOKABLE QStringList calls() const { return m_calls; }
    Q_INVOKABLE void clearCalls() { m_calls.clear(); }

private:
    QMap<DevicePermission, DevicePermissionStatus> m_statuses;
    bool m_requestGrants = true;
    bool m_settingsOpen = true;
    std::optional<DevicePermissionStatus> m_afterSettings;
    bool m_statusFails = false;
    bool m_requestFails = false;
    bool m_settingsFail = false;
    bool m_hold = false;
    QList<std::shared_ptr<Completer<bool>>> m_held;
    QStringList m_calls;
};

} // namespace mervanta
