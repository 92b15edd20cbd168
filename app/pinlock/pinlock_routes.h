#pragma once

namespace mervanta {

class RouteTableBuilder;

// The lock page, and the PIN lock pages under the settings branch.
void addPinLockRoutes(RouteTableBuilder& routes);

} // namespace mervanta
