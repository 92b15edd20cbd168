#pragma once

namespace mervanta {

class RouteTableBuilder;

// The secure keyboard's settings page under the settings branch.
void addInputRoutes(RouteTableBuilder& routes);

} // namespace mervanta
