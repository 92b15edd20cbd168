/*
 * Adds one route to the builder it is given: the secure keyboard's settings page, with "/settings"
 * as its parent.
 */
#include "app/input/input_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addInputRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "secure-keyboard", .branch = Branch::settings, .parent = "/settings",
                .page = "Input/qml/SecureKeyboardSettings.qml"});
}

} // namespace mervanta
