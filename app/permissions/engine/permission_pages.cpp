/*
 * Defines the pager's pages: their order, their names and the platform permissions behind each.
 * The media page is the only one whose permissions depend on the useStorage choice, which the
 * caller supplies.
 */
#include "app/permissions/engine/permission_pages.h"

namespace mervanta {

const QList<PermissionPage>& allPermissionPages()
{
    // Built once and returned by reference, so callers may keep the reference. A new page must be
    // added here as well as to the switches below.
    static const QList<PermissionPage> pages{PermissionPage::microphone, PermissionPage::notifications,
                                             PermissionPage::background, PermissionPage::camera,
                                             PermissionPage::media,      PermissionPage::bluetooth};
    return pages;
}

QString permissionPageName(PermissionPage page)
{
    switch (page) {
    case PermissionPage::microphone: return QStringLiteral("microphone");
    case PermissionPage::notifications: return QStringLiteral("notifications");
    case PermissionPage::background: return QStringLiteral("background");
    case PermissionPage::camera: return QStringLiteral("camera");
    case PermissionPage::media: return QStringLiteral("media");
    case PermissionPage::bluetooth: return QStringLiteral("bluetooth");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a page left out.
    return {};
}

QList<DevicePermission> mediaPermissionsFor(bool useStorage)
{
    if (useStorage)
        return {DevicePermission::storage};
    return {DevicePermission::photos, DevicePermission::videos};
}

QList<DevicePermission> permissionsOfPage(PermissionPage page, bool useStorage)
{
    switch (page) {
    case PermissionPage::microphone: return {DevicePermission::microphone};
    case PermissionPage::notifications: return {DevicePermission::notifications};
    // An empty list means there is nothing to request, not that the page is unknown.
    case PermissionPage::background: return {};
    case PermissionPage::camera: return {DevicePermission::camera};
    case PermissionPage::media: return mediaPermissionsFor(useStorage);
    case PermissionPage::bluetooth: return {DevicePermission::bluetoothConnect};
    }
    return {};
}

} // namespace mervanta
