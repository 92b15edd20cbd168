#pragma once

#include "api/errors/mervanta_error.h"
#include "app/permissions/engine/device_permission.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace mervanta {

// The permission service of the platform failed to answer or to act.
class PermissionServiceError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("PermissionServiceError"); }
};

// The platform's device permissions: the status of one permission, a request
// of several at once (the system asks the user; its answer is read by asking
// the statuses again) and opening the application's page in the system
// settings. Failures of the service are raised as PermissionServiceError.
class DevicePermissions {
public:
    virtual ~DevicePermissions() = default;

    virtual QCoro::Task<DevicePermissionStatus> status(DevicePermission permission) = 0;
    virtual QCoro::Task<void> request(QList<DevicePermission> permissions) = 0;
    // True when the settings page opened.
    virtual QCoro::Task<bool> openAppSettings() = 0;

    // The service in use: the platform's, or the one a test installed.
    static DevicePermissions& current();
    // Installs `permissions` (not owned); nullptr goes back to the platform's.
    static void setCurrentForTest(DevicePermissions* permissions);
};

} // namespace mervanta
