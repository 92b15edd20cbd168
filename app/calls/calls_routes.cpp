/*
 * Registers the /call path with the QML page that shows it.
 */
#include "app/calls/calls_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addCallsRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/call", .page = "Calls/qml/CallScreen.qml"});
}

} // namespace mervanta
