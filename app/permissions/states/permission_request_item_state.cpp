/*
 * Turns the statuses of a row's permissions into a label, an enabled state and an action. check()
 * is the one place that fills the statuses; it runs after a new list, when the application becomes
 * active and as part of a press, and a generation number lets only the newest run write. Label,
 * access and settings answers are computed from the stored statuses on demand, so a change of them
 * ends in stateChanged. The coroutines may outlive the object, hence the QPointer tested after a
 * wait.
 */
#include "app/permissions/states/permission_request_item_state.h"

#include "api/async/detached_task.h"
#include "app/permissions/engine/device_permissions.h"

#include <QGuiApplication>
#include <QPointer>

namespace mervanta {

PermissionRequestItemState::PermissionRequestItemState(QObject* parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            DetachedTask::start(check());
    });
}

void PermissionRequestItemState::setPermissions(const QList<DevicePermission>& permissions)
{
    if (permissions == m_permissions)
        return;
    m_permissions = permissions;
    // The old statuses go before the signals, so that a listener reads an unchecked row instead of
    // the former list's answers.
    m_statuses.reset();
    m_requested = false;
    emit permissionsChanged();
    emit stateChanged();
    DetachedTask::start(check());
}

bool PermissionRequestItemState::anyStatus(std::initializer_list<DevicePermissionStatus> wanted) const
{
    if (!m_statuses)
        return false;
    for (DevicePermissionStatus status : *m_statuses) {
        if (std::find(wanted.begin(), wanted.end(), status) != wanted.end())
            return true;
    }
    return false;
}

bool PermissionRequestItemState::isGranted() const
{
    // An empty map would pass the loop below and count as granted, so it is refused here.
    if (!m_statuses || m_statuses->isEmpty())
        return false;
    for (DevicePermissionStatus status : *m_statuses) {
        if (status != DevicePermissionStatus::granted)
            return false;
    }
    return true;
}

bool PermissionRequestItemState::hasAccess() const
{
    return anyStatus({DevicePermissionStatus::granted, DevicePermissionStatus::limited,
                      DevicePermissionStatus::provisional});
}

bool PermissionRequestItemState::useSettings() const
{
    // Partial access leads to the settings too: with photos granted and videos denied, a press
    // opens them instead of requesting videos.
    return hasAccess()
        || anyStatus({DevicePermissionStatus::permanentlyDenied, DevicePermissionStatus::restricted});
}

PermissionRequestItemState::Label PermissionRequestItemState::label() const
{
    // Before the first press a row that is not fully granted reads review, even after a failed
    // check. Microphone denied gives review, then grant once pressed; permanentlyDenied gives
    // openSettings once pressed.
    if (!m_requested && !isGranted())
        return Label::review;
    if (m_checkFailed)
        return Label::retry;
    if (hasAccess())
        return Label::manage;
    if (useSettings())
        return Label::openSettings;
    return Label::grant;
}

QString PermissionRequestItemState::labelName() const
{
    switch (label()) {
    case Label::review: return QStringLiteral("review");
    case Label::retry: return QStringLiteral("retry");
    case Label::manage: return QStringLiteral("manage");
    case Label::openSettings: return QStringLiteral("openSettings");
    case Label::grant: return QStringLiteral("grant");
    }
    return {};
}

bool PermissionRequestItemState::buttonEnabled() const
{
    // A failed check leaves no statuses, so m_checkFailed alone keeps the retry button enabled.
    return hasAction() && !m_busy && (isChecked() || m_checkFailed);
}

void PermissionRequestItemState::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit stateChanged();
}

QCoro::Task<void> PermissionRequestItemState::check()
{
    // Counted up before the empty test, so that emptying the list also overtakes a check still
    // running for the old one.
    const int generation = ++m_checkGeneration;
    if (m_permissions.isEmpty())
        co_return;
    QPointer<PermissionRequestItemState> self(this);
    const QList<DevicePermission> permissions = m_permissions;
    QMap<DevicePermission, DevicePermissionStatus> statuses;
    bool failed = false;
    try {
        DevicePermissions& service = DevicePermissions::current();
        for (DevicePermission permission : permissions) {
            const DevicePermissionStatus status = co_await service.status(permission);
            statuses.insert(permission, status);
        }
    } catch (const PermissionServiceError&) {
        failed = true;
    }
    // self comes first, because reading m_checkGeneration needs a living object.
    if (!self || generation != m_checkGeneration)
        co_return;
    if (failed)
        m_statuses.reset();
    else
        m_statuses = statuses;
    m_checkFailed = failed;
    emit stateChanged();
}

QCoro::Task<void> PermissionRequestItemState::handleAction()
{
    if (m_busy || !hasAction())
        co_return;
    QPointer<PermissionRequestItemState> self(this);
    setBusy(true);
    if (m_checkFailed) {
        co_await check();
        if (self)
            setBusy(false);
        co_return;
    }
    m_requested = true;
    emit stateChanged();
    // C++ allows no co_await inside a catch block, so the failure is noted here and handled after
    // it.
    bool serviceFailed = false;
    try {
        DevicePermissions& service = DevicePermissions::current();
        if (useSettings()) {
            const bool opened = co_await service.openAppSettings();
            if (!opened && self)
                emit actionFailed();
        } else {
            const QList<DevicePermission> permissions = m_permissions;
            co_await service.request(permissions);
        }
        if (self)
            co_await check();
    } catch (const PermissionServiceError&) {
        serviceFailed = true;
    } catch (...) {
        if (self)
            setBusy(false);
        throw;
    }
    if (serviceFailed && self) {
        emit actionFailed();
        co_await check();
    }
    if (self)
        setBusy(false);
}

void PermissionRequestItemState::press()
{
    DetachedTask::start(handleAction());
}

} // namespace mervanta

#include "moc_permission_request_item_state.cpp"
