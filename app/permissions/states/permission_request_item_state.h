#pragma once

#include "app/permissions/engine/device_permission.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// The state of one permission row: the statuses of its permissions, whether
// the user has pressed its button since they last changed, and the button's
// label and action. A row without permissions has no button and checks
// nothing. Rows check again when the application becomes active (back from
// the system settings, for instance).
class PermissionRequestItemState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The permissions by name ("microphone", "photos", ...).
    Q_PROPERTY(QStringList permissions READ permissionNameList WRITE setPermissionNames NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY permissionsChanged)
    Q_PROPERTY(bool isChecked READ isChecked NOTIFY stateChanged)
    Q_PROPERTY(bool isGranted READ isGranted NOTIFY stateChanged)
    Q_PROPERTY(bool requested READ requested NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool checkFailed READ checkFailed NOTIFY stateChanged)
    // "review", "retry", "manage", "openSettings" or "grant".
    Q_PROPERTY(QString label READ labelName NOTIFY stateChanged)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY stateChanged)

public:
    enum class Label { review, retry, manage, openSettings, grant };

    explicit PermissionRequestItemState(QObject* parent = nullptr);

    const QList<DevicePermission>& permissions() const { return m_permissions; }
    // A list of other contents forgets the statuses and the press, and checks.
    void setPermissions(const QList<DevicePermission>& permissions);
    QStringList permissionNameList() const { return permissionNames(m_permissions); }
    void setPermissionNames(const QStringList& names) { setPermissions(permissionsFromNames(names)); }

    bool hasAction() const { return !m_permissions.isEmpty(); }
    bool isChecked() const { return m_statuses.has_value(); }
    bool isGranted() const;
    bool hasAccess() const;
    bool useSettings() const;
    bool requested() const { return m_requested; }
    bool busy() const { return m_busy; }
    bool checkFailed() const { return m_checkFailed; }
    const std::optional<QMap<DevicePermission, DevicePermissionStatus>>& statuses() const { return m_statuses; }
    Label label() const;
    QString labelName() const;
    bool buttonEnabled() const;

    // Asks the statuses again; a check that a later one overtakes changes nothing.
    QCoro::Task<void> check();
    // The button: check again after a failed check; otherwise open the system
    // settings or request the permissions, then check again.
    QCoro::Task<void> handleAction();
    Q_INVOKABLE void press();

signals:
    void permissionsChanged();
    void stateChanged();
    // The service failed or the settings did not open: the page shows
    // "Unable to change permissions" when it has a place for messages.
    void actionFailed();

private:
    bool anyStatus(std::initializer_list<DevicePermissionStatus> wanted) const;
    void setBusy(bool on);

    QList<DevicePermission> m_permissions;
    std::optional<QMap<DevicePermission, DevicePermissionStatus>> m_statuses;
    bool m_requested = false;
    bool m_busy = false;
    bool m_checkFailed = false;
    int m_checkGeneration = 0;
};

} // namespace mervanta
