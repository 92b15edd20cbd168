#include "app/permissions/permission_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addPermissionRoutes(RouteTableBuilder& routes)
{
    // Both routes show the pager; the route's path names the location after it.
    const QString pages = QStringLiteral("Permissions/qml/PermissionRequests.qml");
    routes.add({.path = "/permission-requests-sign-in", .page = pages})
        .add({.path = "/permission-requests-sign-up", .page = pages});
}

} // namespace mervanta
