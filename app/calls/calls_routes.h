#pragma once

namespace mervanta {

class RouteTableBuilder;

// The call route (no call screen yet: the placeholder page).
void addCallsRoutes(RouteTableBuilder& routes);

} // namespace mervanta
