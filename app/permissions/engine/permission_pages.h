#pragma once

#include "app/permissions/engine/device_permission.h"

#include <QList>
#include <QString>

namespace mervanta {

// The pages of the permission pager, in their order.
enum class PermissionPage { microphone, notifications, background, camera, media, bluetooth };

const QList<PermissionPage>& allPermissionPages();
// "microphone", "notifications", "background", "camera", "media", "bluetooth".
QString permissionPageName(PermissionPage page);
// The media permissions: storage, or photos and videos.
QList<DevicePermission> mediaPermissionsFor(bool useStorage);
// The platform permissions a page asks for; none for background activity.
QList<DevicePermission> permissionsOfPage(PermissionPage page, bool useStorage);

} // namespace mervanta
