/*
 * Holds one answer, fetched by a coroutine started in the constructor, and derives the media row's
 * permission names from it on demand. Until the answer arrives m_useStorage is false, and a false
 * answer emits no signal.
 */
#include "app/permissions/states/permission_request_list_state.h"

#include "api/async/detached_task.h"
#include "app/permissions/engine/device_permission.h"
#include "app/permissions/engine/permission_pages.h"
#include "app/permissions/engine/permission_stubs.h"

#include <QPointer>

namespace mervanta {

PermissionRequestListState::PermissionRequestListState(QObject* parent)
    : QObject(parent)
{
    DetachedTask::start(askUseStorage());
}

QStringList PermissionRequestListState::mediaPermissions() const
{
    return permissionNames(mediaPermissionsFor(m_useStorage));
}

QCoro::Task<void> PermissionRequestListState::askUseStorage()
{
    QPointer<PermissionRequestListState> self(this);
    const bool useStorage = co_await useStoragePermissionInsteadOfMedia();
    // The list may be gone after the wait, so self is tested before the member.
    if (!self || useStorage == m_useStorage)
        co_return;
    m_useStorage = useStorage;
    emit useStorageChanged();
}

} // namespace mervanta

#include "moc_permission_request_list_state.cpp"
