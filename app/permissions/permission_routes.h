#pragma once

namespace mervanta {

class RouteTableBuilder;

// The permission pages after sign-in and sign-up.
void addPermissionRoutes(RouteTableBuilder& routes);

} // namespace mervanta
